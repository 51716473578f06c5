// The application with fake document views: every opened or new picture
// gets a fake_view that becomes the active view, so the commands and the
// document operations run without the canvas.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "app/documents.h"
#include "app/file_dialogs.h"
#include "app_fixture.h"
#include "image/document/pic.h"

namespace app_test {

// Opening a view makes a fake one and activates it at once. Tool selection first passes through an
// optional hook, through which tests watch a running command or make it fail.
class view_app : public paint::c_paint_app {
public:
    paint::i_document_view* open_view(paint::CPicture* picture, int) override
    {
        auto* view = new fake_view(picture);
        open_views.push_back(view);
        set_active_view(view);
        return view;
    }
    void select_tool(short tool) override
    {
        // An empty std::function would throw when called. A hook that throws keeps the base
        // selection from running.
        if (on_select_tool)
            on_select_tool(tool);
        c_paint_app::select_tool(tool);
    }
    std::function<void(short)> on_select_tool;
};

// Does not start the application: each test calls start() itself, after SetUp has put the factory
// in place.
class document_fixture : public app_fixture {
protected:
    void SetUp() override
    {
        paint::application_factory = [] { return new view_app(); };
        // Zero sizes mean that no preset is chosen yet, so the preset command reports a zero width
        // until a test sets one.
        paint::preset_image_width = 0;
        paint::preset_image_height = 0;
        paint::preset_image_resolution = 72;
    }
    void TearDown() override
    {
        // The base teardown comes first, then the globals are cleared so that the next test does
        // not inherit them. The chooser holds this fixture's address and must not outlive it.
        app_fixture::TearDown();
        paint::application_factory = nullptr;
        paint::file_chooser = nullptr;
        paint::command_line_files.clear();
    }
    // The unchecked cast relies on the factory set in SetUp.
    view_app* vapp() { return static_cast<view_app*>(paint::get_app()); }
    paint::Pic* new_picture(int width = 64, int height = 64)
    {
        // Null when the size is refused.
        return dynamic_cast<paint::Pic*>(app()->new_image(width, height, 72, ""));
    }
    fake_view* active() { return dynamic_cast<fake_view*>(paint::active_view); }
    // The file dialogs answer with these paths in order ("" cancels).
    void answer_dialogs(std::vector<std::string> answers)
    {
        dialog_answers = std::move(answers);
        paint::file_chooser = [this](paint::file_dialog_request& request) {
            // A dialog that no test answer was queued for is an error, not a cancel.
            if (dialog_answers.empty())
                throw std::logic_error("unexpected file dialog");
            // Copied, because the erase below destroys the string at the front.
            const std::string answer = dialog_answers.front();
            dialog_answers.erase(dialog_answers.begin());
            if (answer.empty())
                return false;
            request.file_name = answer.c_str();
            return true;
        };
    }
    std::vector<std::string> recent()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < app()->recent_files->Count(); ++i)
            lines.emplace_back(app()->recent_files->Strings(i).c_str());
        return lines;
    }
    platform::headless_backend& screen() { return harness.screen(); }

    std::vector<std::string> dialog_answers;
};

}  // namespace app_test
