// The application's listener interface: objects that follow what the
// application does register one with add_app_listener (services.h). Every
// notification is empty by default.
#pragma once

namespace paint {

class CPicture;

class AppListener {
public:
    // The active view was set again (its picture, or null for none); sent
    // even when the active view stays the same.
    virtual void on_active_picture_changed(CPicture* picture) { (void)picture; }
    // Two further notifications of the application, followed by its windows.
    virtual void on_app_notify_2() {}
    virtual void on_app_notify_3() {}
    // The application selected a tool (tool number, tool_kinds.h).
    virtual void on_tool_selected(int tool) { (void)tool; }
    // A tool's state changed (tool id, what changed).
    virtual void on_tool_state_changed(int tool_id, int what)
    {
        (void)tool_id;
        (void)what;
    }

protected:
    // Listeners are not deleted through this interface.
    ~AppListener() = default;
};

}  // namespace paint
