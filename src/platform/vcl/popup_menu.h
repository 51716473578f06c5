// Popup menus. Popup(x, y) shows the visible items at a screen point and
// holds the pointer until an item is chosen or the menu is dismissed (a
// click elsewhere, Escape, another window taking the focus); the chosen
// item's click runs after Popup has returned, when the message loop next
// runs, as the class library dispatches it. The menu must stay alive until
// then; deleting it first drops the click.
//
// Captions mark their hot key with "&" ("&&" is a plain "&"). Hot keys are
// only those the captions mark (AutoHotkeys maManual); maAutomatic is kept
// for the class library's sake and adds none either.
#pragma once

#include <functional>

#include "platform/vcl/classes.h"
#include "platform/vcl/menus.h"

enum TMenuAutoFlag { maAutomatic, maManual, maParent };

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner = nullptr);
    ~TPopupMenu() override;

    void Popup(int x, int y);

    TMenuItem* Items;
    TMenuAutoFlag AutoHotkeys = maAutomatic;
    TNotifyEvent OnPopup;
};

namespace platform {

// The menu bar a popup was opened from: which of the bar's menus lies under
// a screen point (-1 for none), how many it has and which one is open.
// While the popup runs, the pointer moved or pressed onto another of the
// bar's menus, or the left or right arrow key, closes it and leaves the
// next menu's index in switch_to.
struct menu_bar_link {
    std::function<int(int x, int y)> index_at;
    int count = 0;
    int open_index = -1;
    int switch_to = -1;
    // Where the chosen item's row ended on the screen, its right edge and
    // top: the submenu of a chosen item opens there, beside it.
    int chosen_right = 0;
    int chosen_top = 0;
};

// Shows the visible items of menu at the screen point and returns the one
// chosen, or null when dismissed. Runs no click. An item with children is
// chosen by a click or by the pointer resting on it.
TMenuItem* track_popup_menu(TMenuItem* menu, int x, int y, menu_bar_link* bar = nullptr);
// The caption as shown (hot-key marks removed) and its hot key (upper case),
// 0 when it has none.
std::string popup_caption_text(const std::string& caption, char* hot_key = nullptr);

}  // namespace platform
