// A brush manager for one test, with a listener that records every notice.
#pragma once

#include <utility>
#include <vector>

#include "brush/brush_mgr.h"

namespace paint::test_support {

class recording_listener : public c_brush_ui {
public:
    void on_current_brush_changed(c_brush* new_brush, c_brush* old_brush) override
    {
        current_changes.emplace_back(new_brush, old_brush);
    }
    void on_param_changed(c_brush* brush, int code) override
    {
        (void)brush;
        codes.push_back(code);
    }

    std::vector<std::pair<c_brush*, c_brush*>> current_changes;
    std::vector<int> codes;
};

// A started manager with a recording listener registered.
struct manager_fixture {
    manager_fixture()
    {
        manager.init();
        manager.add_listener(&listener);
    }
    ~manager_fixture() { manager.remove_listener(&listener); }

    c_brush_mgr manager;
    recording_listener listener;
};

}  // namespace paint::test_support
