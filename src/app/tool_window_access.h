// What the dialogs ask of the floating tool windows, by window name:
// "brush", "brush_set", "color", "layer", "navi", "tool_option", "panel1",
// "panel2" and the custom windows "custom1" to "custom4". The tool windows
// install the implementation; without one every window reads as missing
// and nothing is changed.
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {

class i_tool_window_access {
public:
    virtual ~i_tool_window_access() = default;
    virtual bool window_exists(const AnsiString& name) = 0;
    // Creates the window (hidden or shown as the windows decide) when it
    // does not exist yet.
    virtual void create_window_if_missing(const AnsiString& name) = 0;
    // The window's auto-fold flag; false for a missing window.
    virtual bool auto_fold(const AnsiString& name) = 0;
    // Sets an existing window's auto-fold flag.
    virtual void set_auto_fold(const AnsiString& name, bool fold) = 0;
    // The keyword list of a custom window (its panels, each followed by one
    // space); empty for a missing window.
    virtual AnsiString panel_keywords(const AnsiString& name) = 0;
    // Replaces custom window slot 1 to 4: the window there closes, and a
    // new one is built from the keywords unless they are empty (the slot
    // then stays empty).
    virtual void replace_custom_window(int slot, const AnsiString& keywords) = 0;
};

// The installed access, or null; set_tool_window_access returns the one it
// replaces.
i_tool_window_access* tool_window_access();
i_tool_window_access* set_tool_window_access(i_tool_window_access* access);

}  // namespace paint
