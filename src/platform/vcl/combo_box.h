// Combo boxes: a text box with a list of items that drops down in our own
// popup under the box.
//
// csDropDown takes typing like an edit; csDropDownList shows the chosen
// item only (the arrow keys step through the items). OnChange fires on the
// user's typing and choices only, never when code sets Text or ItemIndex.
#pragma once

#include "platform/core/string_list.h"
#include "platform/vcl/edit.h"

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TComboBox : public TCustomEdit {
public:
    explicit TComboBox(TComponent* owner);

    TStringList* Items() { return &items_; }
    // The lines of the text become the items.
    void SetItemsText(const AnsiString& text);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    // The index of the item the text equals, or -1.
    int ItemIndex() const;
    // Shows item index (-1: an empty text); no OnChange.
    void SetItemIndex(int index);
    // Runs the list and applies the user's choice; false when dismissed.
    bool DropDown();

    int DropDownCount = 8;
    // Runs as the list is about to open, before its items are read.
    TNotifyEvent OnDropDown;

protected:
    TRect text_area() const override;
    void Paint() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    // The user picked item index.
    void choose(int index);
    TStringList items_;
    TComboBoxStyle style_ = csDropDown;
};
