// The menu bar of a form: a strip along the form's top that shows the
// visible top-level items of a main menu. A press on a caption opens that
// menu as a popup below it (running the menu's OnClick first, so it can
// refresh its items); a chosen item with children opens as the next popup,
// a chosen leaf runs its click once the popups are gone. Escape or a click
// elsewhere closes them without running anything. Keys never open the bar.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"

class TMenuBar : public TCustomControl {
public:
    // The bar docks to the top of owner (a form); menu stays the caller's.
    TMenuBar(TWinControl* owner, TMainMenu* menu);

    // The visible top-level items, in bar order, and where each caption
    // lies in the bar's client coordinates.
    int item_count() const;
    TMenuItem* item(int index) const;
    TRect item_rect(int index);
    // Opens the menu at index as a press on its caption does.
    void open(int index);

    static constexpr int bar_height = 22;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TMainMenu* menu_;
};
