// Starts and stops the real application in a temporary program folder on
// the headless screen, and fake views for the view bookkeeping.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "app/sounds.h"
#include "foundation/key_state.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "support/file_text.h"
#include "support/program_folder_scope.h"
#include "support/ui_harness.h"
#include "ui/tab_set.h"

namespace app_test {

// A view with a canvas that records what the application tells it.
class fake_view : public paint::i_document_view, public paint::i_view_canvas {
public:
    explicit fake_view(paint::CPicture* picture = nullptr) : picture_(picture) {}
    TControl* canvas_control() override { return nullptr; }
    paint::CPicture* picture() override { return picture_; }
    void set_tool(short tool) override { tool_ = tool; }
    short tool() const override { return tool_; }
    paint::i_document_view* linked_view() override { return linked_; }
    void set_linked_view(paint::i_document_view* view) override { linked_ = view; }
    void set_cursor(int cursor) override { cursor_ = cursor; }
    bool fast_draw() const override { return fast_; }
    int height() const override { return height_; }
    int& ants_row() override { return ants_row_; }
    void wheel(int delta) override { wheel_deltas.push_back(delta); }
    void key_down(int key, unsigned) override { keys.push_back(key); }
    void key_up(int key, unsigned) override { keys.push_back(-key); }
    bool pen_in_proximity() const override { return near_; }
    void set_pen_in_proximity(bool near) override { near_ = near; }
    AnsiString status_text() const override { return status; }
    AnsiString mode_hint() const override { return hint; }
    bool left_held() const override { return left_held_; }

    paint::CPicture* picture_;
    short tool_ = -1;
    paint::i_document_view* linked_ = nullptr;
    int cursor_ = -100;
    bool fast_ = false;
    int height_ = 100;
    int ants_row_ = 0;
    std::vector<int> wheel_deltas;
    std::vector<int> keys;  // pressed keys, released ones negated
    bool near_ = false;
    AnsiString status, hint;
    bool left_held_ = false;
};

// The program on the headless screen: start() makes the root form (and so
// the application), stop() deletes it (teardown).
class app_fixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        stop();
        paint::sound_output = nullptr;
        paint::startup_failure_step = 0;
    }
    void start()
    {
        // No modifier is held at the start, whatever an earlier test left.
        std::fill(std::begin(key_state), std::end(key_state), 0);
        Application->ShowMainForm = false;
        Application->CreateForm(form);
    }
    void stop()
    {
        delete form;
        form = nullptr;
    }
    paint::c_paint_app* app() { return paint::get_app(); }
    // The waiting messages handled and an idle pass run, up to 50 times,
    // until a pass finds nothing left to do.
    void idle()
    {
        bool done = true;
        for (int i = 0; i < 50; ++i) {
            harness.run_pending();
            app()->idle(done);
            if (done)
                break;
        }
    }
    std::string config_text(const std::string& name) { return test::read_file(folder.config(name)); }

    test::program_folder_scope folder;
    test::ui_harness harness;
    paint::TMainForm* form = nullptr;
};

// The program with one picture of one layer open in an active fake view.
class picture_app_fixture : public app_fixture {
protected:
    void SetUp() override
    {
        start();
        picture = new paint::Pic(paint::get_tile_mgr(), 128, 64);
        layer = picture->new_layer(0, "レイヤー1");
        picture->set_current_layer(layer);
        view = new fake_view(picture);
        app()->open_pictures.push_back(picture);
        app()->open_views.push_back(view);
        app()->set_active_view(view);
    }
    void TearDown() override
    {
        // The teardown deletes the open views and pictures itself.
        app_fixture::TearDown();
    }
    std::uint32_t now() { return harness.screen().time(); }
    void advance(std::uint32_t ms) { harness.screen().advance(ms); }
    bool idle_pass()
    {
        bool done = true;
        app()->idle(done);
        return done;
    }

    paint::Pic* picture = nullptr;
    paint::Layer* layer = nullptr;
    fake_view* view = nullptr;
};

}  // namespace app_test
