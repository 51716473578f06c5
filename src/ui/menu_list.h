// A drop-down list whose choices live in a popup menu, and a button that
// opens a popup menu beside itself. The list's setters mirror a model into
// it without calling back; only a choice made by the user does.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/ptrvector.h"
#include "platform/vcl/popup_menu.h"
#include "ui/control_bases.h"

namespace sgui {

class TMenuList : public TWinControl2 {
public:
    explicit TMenuList(TComponent* owner);
    ~TMenuList() override;

    // A new choice, its tag the value; the menu owns it.
    TMenuItem* add_item(const AnsiString& caption, int value);
    // Replaces the menu by an empty one; text and value stay. Safe from
    // within on_change and on_select.
    void clear_items();
    // The value of the last item with that caption (kept when none has it).
    void set_text(const AnsiString& new_text);
    // The caption of the first item with that value (kept when none has it).
    void set_value(int new_value);

    virtual void on_select() {}
    virtual void before_popup() {}

    void on_paint() override;
    void on_left_down(int x, int y, int keys) override;

    int value = 0;
    AnsiString text;
    std::unique_ptr<TPopupMenu> menu;
    std::function<void(TMenuList*)> on_change;
    ptrvector<TMenuItem> items;
    TColor font_color = clBlack;
    int font_size;
    AnsiString font_name;

private:
    void choose(const AnsiString& caption, int tag);
    void repaint_now();
    // Menus replaced while one of their items was being chosen: kept until
    // the choice has run, since the item's click is still on the stack.
    std::vector<std::unique_ptr<TPopupMenu>> retired_;
    int choosing_ = 0;
};

class TPopupButton : public TWinControl2 {
public:
    explicit TPopupButton(TComponent* owner);

    void on_paint() override;
    void on_left_down(int x, int y, int keys) override;

    TPopupMenu* menu = nullptr;  // not owned
};

}  // namespace sgui
