// Four small panel objects of the tool windows (keywords "ruler", "page",
// "keys" and "text_"; the page panel only in notebook mode):
//   - TRulerCtrlObject: the ruler type, the ruler of the active picture on
//     or off, the perspective grid's divisions and its custom-grid dialog;
//   - TPageCtrlObject: notebook pages, the note list, the size of new pages
//     and the scale of their web copies;
//   - TKeyCtrlObject: the temporary tool that a click with Ctrl, Alt,
//     Alt+Space or Muhenkan held gives, kept in fp.cfg;
//   - TTextCtrlObject: the letter brush's font, text, italic and repeat.
// Each is its generated layout with the root's bevels removed.
#pragma once

#include <cstddef>

#include "panels/panel_layouts.h"

class TRulerCtrlObject : public TRulerCtrlObjectBase {
public:
    TRulerCtrlObject();

private:
    void on_control(TObject* sender);
};

class TPageCtrlObject : public TPageCtrlObjectBase {
public:
    TPageCtrlObject();
};

class TKeyCtrlObject : public TKeyCtrlObjectBase {
public:
    TKeyCtrlObject();
    // Lends the list's tool through the tool data's binding of its keys
    // (tool 0, sub-mode 0) when there is one, and writes the list's key.
    void apply_click_key(sgui::TMenuList* list);
};

class TTextCtrlObject : public TTextCtrlObjectBase {
public:
    TTextCtrlObject();
};

namespace paint {

// How many times the text panels listed the font families (once a run).
std::size_t text_panel_font_enumerations();
// Registers the four kinds with the tool windows' hosted panels.
void register_small_panel_objects();

}  // namespace paint
