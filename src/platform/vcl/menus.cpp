/*
 * Keeps the tree of menu items, in which a parent lists its children and a child points back, and
 * supplies the caption and click helpers used by the bar. Delete and Remove only detach an item
 * and leave it to the caller, while Clear and the destructor delete the children still held.
 */
#include "platform/vcl/menus.h"

#include <algorithm>

#include "platform/core/exception.h"

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem()
{
    destroying_ = true;
    Clear();
    // Leaves the parent's list, which would otherwise keep a pointer to a deleted item.
    if (parent_)
        parent_->Remove(this);
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item)
        return;
    // An item under two parents would be deleted twice; it has to be removed from the first one
    // before it moves.
    if (item->parent_)
        throw Exception("Menu inserted twice");
    if (index < 0 || index > Count())
        throw Exception("Menu index out of range");
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw Exception("Menu index out of range");
    items_[std::size_t(index)]->parent_ = nullptr;
    items_.erase(items_.begin() + index);
}

void TMenuItem::Remove(TMenuItem* item)
{
    int i = IndexOf(item);
    if (i >= 0)
        Delete(i);
}

void TMenuItem::Clear()
{
    while (!items_.empty()) {
        TMenuItem* item = items_.back();
        // Unlinked before the delete, so the child's destructor finds no parent and does not
        // change this list in mid-loop.
        items_.pop_back();
        item->parent_ = nullptr;
        delete item;
    }
}

int TMenuItem::IndexOf(TMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void TMenuItem::Click()
{
    if (Enabled && OnClick)
        OnClick(this);
}

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), Items(new TMenuItem(nullptr)) {}

TMainMenu::~TMainMenu() { delete Items; }

namespace platform {

std::function<std::string(int shortcut)> menu_shortcut_namer;

std::string menu_caption_text(const std::string& caption)
{
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Skips the mark and takes the next character as it is: "&File" gives "File", "A&&B" gives
        // "A&B", and a lone "&" at the end stays.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

TMenuItem* find_menu_item(TMenuItem* parent, const std::string& caption)
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (item->Visible && menu_caption_text(item->Caption.c_str()) == caption)
            return item;
    }
    return nullptr;
}

void open_menu_item(TMenuItem* item)
{
    // Calls the handler directly, since Click would do nothing for a disabled item.
    if (item && item->OnClick)
        item->OnClick(item);
}

void click_menu_item(TMenuItem* item)
{
    if (item && item->Visible)
        item->Click();
}

}  // namespace platform
