// Menu items: a caption, a tag, a click handler and sub-items. An item
// deletes the sub-items it still holds when it goes. A main menu is the
// root item of a window's menu bar.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/classes.h"

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Delete(int index);
    void Remove(TMenuItem* item);
    void Clear();
    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(std::size_t(index)); }
    int IndexOf(TMenuItem* item) const;
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const { return parent_ ? parent_->IndexOf(const_cast<TMenuItem*>(this)) : -1; }
    // Runs OnClick when the item is enabled.
    virtual void Click();

    AnsiString Caption;
    AnsiString Hint;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
    bool RadioItem = false;
    int GroupIndex = 0;
    int ShortCut = 0;
    TNotifyEvent OnClick;

private:
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

// The modifier bits of TMenuItem::ShortCut above the virtual key.
constexpr int scShift = 0x2000;
constexpr int scCtrl = 0x4000;
constexpr int scAlt = 0x8000;

// A window's menu bar: the visible children of Items are the bar's menus.
// The owning component deletes it, and it deletes its items.
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    TMainMenu(const TMainMenu&) = delete;
    TMainMenu& operator=(const TMainMenu&) = delete;

    TMenuItem* Items;
};

namespace platform {

// The caption with its "&" marks taken out ("&&" stays one "&").
std::string menu_caption_text(const std::string& caption);
// The visible child of parent whose shown caption is caption, or null.
TMenuItem* find_menu_item(TMenuItem* parent, const std::string& caption);
// Opens a menu or submenu as the bar does: runs its OnClick (menus refresh
// their items there), whether or not it is a leaf.
void open_menu_item(TMenuItem* item);
// Chooses an item as a click does: nothing for a disabled or hidden item.
void click_menu_item(TMenuItem* item);
// Names a ShortCut for the popups ("Ctrl+Z"); the program sets it, since
// the key names are its own. Without it no shortcut is shown.
extern std::function<std::string(int shortcut)> menu_shortcut_namer;

}  // namespace platform
