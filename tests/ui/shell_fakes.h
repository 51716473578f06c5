// Fakes of the application for the window shell's tests: document views
// made of a plain control and a picture, and services that queue messages,
// keep idle handlers and the open views, and run an idle pass.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/services.h"
#include "support/test_services.h"
#include "image/document/pic.h"
#include "image/tiles/tile_mgr.h"
#include "ui/control_bases.h"
#include "ui/tab_set.h"
#include "ui/window_manager.h"

namespace test {

struct fake_view : paint::i_document_view {
    TControl* control;
    paint::Pic* pic;
    fake_view(paint::Pic* pic) : control(new sgui::TWinControl2(nullptr)), pic(pic) {}
    TControl* canvas_control() override { return control; }
    paint::CPicture* picture() override { return pic; }
};

// The application as the tab set sees it: a message queue, idle handlers,
// the open views and the current one.
struct shell_services : test::test_services {
    paint::TileMgr mgr;
    paint::ScTileMgr sc_mgr;
    std::vector<paint::c_app_message*> messages;
    std::vector<paint::c_idle_handler*> idle_handlers;
    std::vector<std::unique_ptr<fake_view>> views;
    paint::i_document_view* current = nullptr;
    std::vector<std::string> closed;
    std::vector<int> modal_states;  // what set_modal_state heard
    std::map<int, c_dib24*> icons;  // not owned

    void set_modal_state(int state) override { modal_states.push_back(state); }
    c_dib24* get_ui_icon(int id) override
    {
        auto it = icons.find(id);
        return it == icons.end() ? nullptr : it->second;
    }

    paint::TileMgr* get_tile_mgr() override { return &mgr; }
    paint::ScTileMgr* get_sc_tile_mgr() override { return &sc_mgr; }
    void post_app_message(paint::c_app_message* m) override { messages.push_back(m); }
    void add_idle_handler(paint::c_idle_handler* h) override { idle_handlers.push_back(h); }
    void remove_idle_handler(paint::c_idle_handler* h) override { std::erase(idle_handlers, h); }
    paint::i_document_view* current_view() override { return current; }
    void set_active_view(paint::i_document_view* v) override { current = v; }
    int untitled_serial(paint::CPicture*) override { return 1; }
    int open_picture_count() override { return int(pictures().size()); }
    paint::CPicture* open_picture(int i) override { return pictures()[i]; }
    // The pictures of the open views, each once, in opening order.
    std::vector<paint::CPicture*> pictures()
    {
        std::vector<paint::CPicture*> out;
        for (auto& v : views)
            if (std::find(out.begin(), out.end(), v->pic) == out.end()) out.push_back(v->pic);
        return out;
    }
    int count_views_of_picture(paint::CPicture* p) override
    {
        return int(std::count_if(views.begin(), views.end(), [&](auto& v) { return v->pic == p; }));
    }
    void close_view(paint::i_document_view* v) override
    {
        auto it = std::find_if(views.begin(), views.end(), [&](auto& u) { return u.get() == v; });
        closed.push_back(paint::get_picture_title(v->picture(), false).str());
        delete v->canvas_control();
        views.erase(it);
    }
    // Queued messages, idle handlers, then the deferred deletions.
    void idle_pass()
    {
        std::vector<paint::c_app_message*> due;
        due.swap(messages);
        for (paint::c_app_message* m : due) {
            m->execute();
            delete m;
        }
        for (paint::c_idle_handler* h : std::vector(idle_handlers))
            if (h->kind == 3) h->on_idle();
        if (paint::ui_mgr)
            paint::ui_mgr->delete_pending();
        else
            paint::detached_controls().delete_pending();
    }
};

}  // namespace test
