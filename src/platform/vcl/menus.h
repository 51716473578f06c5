// Menu items: a caption, a tag, a click handler and sub-items. An item
// deletes the sub-items it still holds when it goes.
#pragma once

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
