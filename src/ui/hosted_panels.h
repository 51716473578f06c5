// The objects a tool window hosts (layer, colour, brush panels, pickers,
// navigators and so on) are made by the folders above through a registry
// of creators by kind. A tool window asks for a kind by its keyword; a kind
// nobody registered yet gives null, and the window keeps an empty tab.
#pragma once

#include <functional>

#include "platform/core/ansi_string.h"

class TWinControl;
class TControl;

namespace paint {

class c_config_file;
class CPicture;

// What a tool window calls on one hosted object.
class i_hosted_panel {
public:
    virtual ~i_hosted_panel() = default;
    // The control that fills the tab or window (owned by the object).
    virtual TControl* root_control() = 0;
    // The size the object wants for its window's client area.
    virtual int preferred_width() { return 0; }
    virtual int preferred_height() { return 0; }
    // Its own layout keys, under the owning window's name.
    virtual void save_layout(c_config_file* /*file*/, const AnsiString& /*owner*/) {}
    virtual void load_layout(c_config_file* /*file*/, const AnsiString& /*owner*/) {}
    // Run on every idle pass while the window exists.
    virtual void idle_update() {}
    // The application's named notifications ("swatch changed",
    // "brush_set changed", ...).
    virtual void on_notify(const AnsiString& /*text*/, void* /*data*/, int /*value*/) {}
    virtual void set_picture(CPicture* /*picture*/) {}
    virtual void sync_from_view() {}
    // Panels made of sections (the simple panel: 0 colour, 1 brush 1,
    // 2 brush 2) show or hide one.
    virtual bool section_visible(int /*section*/) { return false; }
    virtual void set_section_visible(int /*section*/, bool /*visible*/) {}
};

// Makes the object of a kind, parented to the given control and named by
// its owning window.
using hosted_panel_creator = std::function<i_hosted_panel*(TWinControl* parent, const AnsiString& owner)>;

// Registers (or, with an empty function, removes) the creator of a kind.
void register_hosted_panel(const AnsiString& kind, hosted_panel_creator creator);
// The object of the kind, or null when nobody makes that kind.
i_hosted_panel* create_hosted_panel(const AnsiString& kind, TWinControl* parent, const AnsiString& owner);

}  // namespace paint
