// The menu bar of a form: a strip along the form's top that shows the
// visible top-level items of a main menu. A press on a caption opens that
// menu as a popup below it (running the menu's OnClick first, so it can
// refresh its items); a chosen item with children opens as the next popup,
// a chosen leaf runs its click once the popups are gone. Moving the pointer
// along the bar while a menu is open switches to the menu under it, as the
// left and right arrow keys switch to the neighbouring menus. Escape
// or a click elsewhere closes them without running anything. Keys never
// open the bar.
#pragma once

#include <string>

#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"

class TMenuBar : public TCustomControl {
public:
    // The bar lies along the top of owner (a form), above its client, as a
    // system menu bar does: it counts in the form's Height, not in its
    // ClientHeight. menu stays the caller's.
    TMenuBar(TWinControl* owner, TMainMenu* menu);
    ~TMenuBar() override;

    // The visible top-level items, in bar order, and where each caption
    // lies in the bar's client coordinates.
    int item_count() const;
    TMenuItem* item(int index) const;
    TRect item_rect(int index);
    // Opens the menu at index as a press on its caption does, and the next
    // one while the pointer moves along the bar.
    void open(int index);
    // The index of the caption under a screen point, or -1.
    int index_at_screen(int x, int y);

    static constexpr int bar_height = 22;

protected:
    void VisibleChanged() override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    // Runs the menu at index and its submenus; the index of the menu the
    // pointer moved to, or -1 when the menus closed.
    int run_menu(int index);
    // Writes where the captions lie to the debug output when it changed.
    void report_layout();

    TMainMenu* menu_;
    std::string reported_layout_;
};
