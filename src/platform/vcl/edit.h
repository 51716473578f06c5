// Text boxes: TEdit (one line) and TMemo (several lines), on one base.
//
// The text is UTF-8; the caret and the selection are byte offsets that
// always stand on character boundaries. Keys: the arrows (with Shift to
// select), Home and End, BackSpace and Delete, Ctrl+A, Ctrl+C, Ctrl+X and
// Ctrl+V on the clipboard's text; typed characters and input-method results
// replace the selection. The mouse places the caret and drags a selection.
// In a memo Enter inserts a line break and Up and Down change lines.
//
// OnChange fires on every change of the text, by the user or by code
// (SetText), except where a subclass turns the code part off (TComboBox).
#pragma once

#include <string>

#include "platform/vcl/controls.h"

class TCustomEdit : public TCustomControl {
public:
    explicit TCustomEdit(TComponent* owner);

    AnsiString Text() const { return AnsiString(text_); }
    // Replaces the text, puts the caret at its end and clears the selection.
    void SetText(const AnsiString& text);
    int SelStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    int SelLength() const { return caret_ < anchor_ ? anchor_ - caret_ : caret_ - anchor_; }
    AnsiString SelText() const;
    // Selects bytes [start, start + length), moved to character boundaries.
    void SetSel(int start, int length);
    void SelectAll();
    // Replaces the selection with text, as typing does (the change is the
    // user's).
    void replace_selection(const std::string& text);
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    bool ReadOnly = false;
    int MaxLength = 0;  // bytes; 0: no limit
    TNotifyEvent OnChange;

protected:
    virtual void Change();
    // Whether SetText from code fires OnChange.
    bool code_changes_notify_ = true;
    bool multiline_ = false;
    // The text area inside the frame (a combo box keeps its button apart).
    virtual TRect text_area() const;

    void Paint() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void WndProc(TMessage& message) override;
    void DoEnter() override;
    void DoExit() override;

    // Sets the text; user says whose change it is.
    void set_text(const std::string& text, bool user);
    std::string text_;
    int caret_ = 0;
    int anchor_ = 0;

private:
    int line_height();
    // The byte offset nearest to a client point.
    int offset_at(int x, int y);
    // Client position of an offset's top left.
    TPoint point_of(int offset);
    void move_caret(int offset, bool extend);
    int line_start(int offset) const;
    int line_end(int offset) const;
    void keep_caret_visible();
    int scroll_x_ = 0;
    int scroll_line_ = 0;
    bool selecting_ = false;
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* owner);
};

class TMemo : public TCustomEdit {
public:
    explicit TMemo(TComponent* owner);
    // The lines as the text holds them (no line break after the last).
    int LineCount() const;
    AnsiString Line(int index) const;
    // Appends the text as a new last line (the first line of an empty memo)
    // and shows the end; the caret goes there.
    void append_line(const AnsiString& line);

    // Tab types a tab character instead of moving the focus.
    bool WantTabs = false;

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
};

namespace platform {

// Byte offset of the character boundary before / after an offset in UTF-8
// text (0 and text.size() at the ends).
int utf8_previous(const std::string& text, int offset);
int utf8_next(const std::string& text, int offset);

}  // namespace platform
