/*
 * Edits UTF-8 text held as one string, with byte offsets for the caret and for the fixed end of
 * the selection. Typing, deleting, pasting and input-method results meet in replace_selection,
 * which applies the read-only and length rules; SetText goes through set_text, which applies
 * neither. Other keys and the mouse become offsets for move_caret, with offset_at and point_of
 * converting between pixels and offsets. Changes to text or caret call keep_caret_visible before
 * Invalidate, so Paint works from current scroll values.
 */
#include "platform/vcl/edit.h"

#include <algorithm>
#include <cstring>

#include "platform/user/clipboard.h"
#include "platform/user/ime.h"

namespace platform {

namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx; a character starts at a byte
// where this is false.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

int utf8_previous(const std::string& text, int offset)
{
    if (offset <= 0)
        return 0;
    // Steps back one byte, then over continuation bytes. In "aé" (3 bytes) offset 3 goes to 2,
    // which is inside "é", and then to 1.
    int i = std::min(offset, int(text.size())) - 1;
    while (i > 0 && continuation(static_cast<unsigned char>(text[std::size_t(i)])))
        --i;
    return i;
}

int utf8_next(const std::string& text, int offset)
{
    const int size = int(text.size());
    if (offset >= size)
        return size;
    // Moves at least one byte so that callers looping over characters make progress, then skips
    // continuation bytes: in "aé" offset 1 gives 3.
    int i = std::max(offset, 0) + 1;
    while (i < size && continuation(static_cast<unsigned char>(text[std::size_t(i)])))
        ++i;
    return i;
}

}  // namespace platform

namespace {

constexpr int frame = 2;   // the sunken border's width
constexpr int inset = 1;   // space between the border and the text

// An offset moved back onto the start of its character.
int on_boundary(const std::string& text, int offset)
{
    // Out-of-range offsets are clamped first. The end of the text counts as a boundary, and offset
    // 2 in "aé" moves back to 1.
    offset = std::clamp(offset, 0, int(text.size()));
    if (offset < int(text.size()))
        while (offset > 0 && (static_cast<unsigned char>(text[std::size_t(offset)]) & 0xC0) == 0x80)
            --offset;
    return offset;
}

}  // namespace

// ---- TCustomEdit ----

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner)
{
    class_name_ = "TCustomEdit";
    width_ = 121;
    height_ = 21;
    color_ = clWindow;
    TabStop = true;
    Cursor = -4;  // the I-beam
}

AnsiString TCustomEdit::SelText() const
{
    return AnsiString(text_.substr(std::size_t(SelStart()), std::size_t(SelLength())));
}

void TCustomEdit::SetText(const AnsiString& text) { set_text(text.str(), false); }

void TCustomEdit::set_text(const std::string& text, bool user)
{
    // Compared before the assignment. Setting an equal text still moves the caret and resets the
    // scroll, but fires no OnChange.
    const bool changed = text != text_;
    text_ = text;
    caret_ = anchor_ = int(text_.size());
    scroll_x_ = 0;
    scroll_line_ = 0;
    keep_caret_visible();
    Invalidate();
    if (changed && (user || code_changes_notify_))
        Change();
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::SetSel(int start, int length)
{
    anchor_ = on_boundary(text_, start);
    // Both ends move back, so a character only partly covered at the end is left out. A negative
    // length puts the caret before the anchor, which SelStart and SelLength allow for.
    caret_ = on_boundary(text_, start + length);
    keep_caret_visible();
    Invalidate();
}

void TCustomEdit::SelectAll() { SetSel(0, int(text_.size())); }

void TCustomEdit::replace_selection(const std::string& typed)
{
    if (ReadOnly)
        return;
    std::string insert = typed;
    if (!multiline_) {
        // One line: a pasted line break ends what is taken.
        const std::size_t end = insert.find_first_of("\r\n");
        // Pasting "ab\r\ncd" into a single-line box inserts "ab".
        if (end != std::string::npos)
            insert.resize(end);
    }
    const int start = SelStart();
    std::string next = text_;
    next.erase(std::size_t(start), std::size_t(SelLength()));
    // The limit is checked with the selection already removed: with MaxLength 5 and two bytes of
    // "hello" selected, there is room for 2. The cut falls on a character boundary, so "é" with
    // room for 1 byte inserts nothing.
    if (MaxLength > 0 && int(next.size() + insert.size()) > MaxLength) {
        int room = std::max(0, MaxLength - int(next.size()));
        insert = insert.substr(0, std::size_t(on_boundary(insert, room)));
    }
    next.insert(std::size_t(start), insert);
    // Nothing removed and nothing inserted, such as BackSpace at the start of the text, must not
    // fire OnChange.
    if (next == text_ && insert.empty() && SelLength() == 0)
        return;
    text_ = next;
    caret_ = anchor_ = start + int(insert.size());
    keep_caret_visible();
    Invalidate();
    Change();
}

void TCustomEdit::CopyToClipboard()
{
    const AnsiString selected = SelText();
    // An empty selection returns before EmptyClipboard, so the clipboard keeps what it held.
    if (selected.IsEmpty() || !OpenClipboard(HandleAllocated() ? Handle() : nullptr))
        return;
    EmptyClipboard();
    // The extra byte holds the terminating zero that CF_TEXT data needs.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::size_t(selected.Length()) + 1);
    if (block) {
        if (void* bytes = GlobalLock(block)) {
            std::memcpy(bytes, selected.c_str(), std::size_t(selected.Length()) + 1);
            GlobalUnlock(block);
            // The clipboard takes over the block here, so it is freed only in the branch where
            // locking failed.
            SetClipboardData(CF_TEXT, block);
        } else {
            GlobalFree(block);
        }
    }
    CloseClipboard();
}

void TCustomEdit::CutToClipboard()
{
    if (ReadOnly || SelLength() == 0)
        return;
    CopyToClipboard();
    replace_selection("");
}

void TCustomEdit::PasteFromClipboard()
{
    if (ReadOnly || !OpenClipboard(HandleAllocated() ? Handle() : nullptr))
        return;
    std::string text;
    if (HGLOBAL block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
        const std::size_t size = GlobalSize(block);
        if (const auto* bytes = static_cast<const char*>(GlobalLock(block))) {
            // The block can be larger than its text, so reading stops at the first zero, and at
            // the block's size when there is none.
            text.assign(bytes, strnlen(bytes, size));
            GlobalUnlock(block);
        }
    }
    // Closed before the insertion, because that runs OnChange handlers, which may want the
    // clipboard themselves.
    CloseClipboard();
    if (!text.empty())
        replace_selection(text);
}

TRect TCustomEdit::text_area() const
{
    // The margin is 3 pixels on each side: the default 121 by 21 box leaves 3 to 118 across and 3
    // to 18 down.
    return TRect(frame + inset, frame + inset, width_ - frame - inset, height_ - frame - inset);
}

int TCustomEdit::line_height()
{
    // The canvas font is set again before each measurement, since Paint and other users of the
    // canvas may have changed it.
    Canvas()->Font()->Assign(*Font());
    // At least 1, because offset_at and keep_caret_visible divide by this height.
    return std::max(1, Canvas()->TextHeight("Ag"));
}

int TCustomEdit::line_start(int offset) const
{
    if (!multiline_)
        return 0;
    // The search begins one byte before the offset, because a break at the offset itself ends this
    // line. In "ab\ncd" offset 2 gives 0 and offset 3 gives 3.
    const std::size_t p = offset > 0 ? text_.rfind('\n', std::size_t(offset - 1)) : std::string::npos;
    return p == std::string::npos ? 0 : int(p) + 1;
}

int TCustomEdit::line_end(int offset) const
{
    if (!multiline_)
        return int(text_.size());
    // Returns the position of the break itself, so the line's text is the bytes from line_start up
    // to but not including it.
    const std::size_t p = text_.find('\n', std::size_t(offset));
    return p == std::string::npos ? int(text_.size()) : int(p);
}

TPoint TCustomEdit::point_of(int offset)
{
    const TRect area = text_area();
    const int start = line_start(offset);
    int line = 0;
    // The line's number is the count of breaks before its start.
    for (int i = 0; i < start; ++i)
        if (text_[std::size_t(i)] == '\n')
            ++line;
    Canvas()->Font()->Assign(*Font());
    const int x = Canvas()->TextWidth(AnsiString(text_.substr(std::size_t(start), std::size_t(offset - start))));
    // Scroll is taken off here, so the point can lie outside the text area; Paint tests for that
    // before it draws the caret.
    return TPoint(area.Left + x - scroll_x_, area.Top + (line - scroll_line_) * line_height());
}

int TCustomEdit::offset_at(int x, int y)
{
    const TRect area = text_area();
    // Adding scroll_line_ before the clamp lets a point above the area reach lines scrolled out at
    // the top. A line past the end stops at the last one in the loop below.
    int line = multiline_ ? std::max(0, (y - area.Top) / line_height() + scroll_line_) : 0;
    int start = 0;
    while (line > 0) {
        const std::size_t p = text_.find('\n', std::size_t(start));
        if (p == std::string::npos)
            break;
        start = int(p) + 1;
        --line;
    }
    const int end = line_end(start);
    Canvas()->Font()->Assign(*Font());
    const int target = x - area.Left + scroll_x_;
    int best = start, previous_width = 0;
    for (int i = start; i < end;) {
        const int next = platform::utf8_next(text_, i);
        const int w = Canvas()->TextWidth(AnsiString(text_.substr(std::size_t(start), std::size_t(next - start))));
        // The middle of a character decides its side: for one spanning 10 to 20, a target of 14
        // gives the offset before it and 15 the offset after.
        if (target < (previous_width + w) / 2)
            return i;
        best = next;
        previous_width = w;
        i = next;
    }
    return best;
}

void TCustomEdit::keep_caret_visible()
{
    const TRect area = text_area();
    // With no width to show text in, the scroll stays as it is.
    if (area.Width() <= 0)
        return;
    Canvas()->Font()->Assign(*Font());
    const int start = line_start(caret_);
    const int x = Canvas()->TextWidth(AnsiString(text_.substr(std::size_t(start), std::size_t(caret_ - start))));
    // The last pixel column is kept for the caret. With a width of 115 and x = 200 the scroll
    // becomes 86, which puts the caret at 114.
    if (x - scroll_x_ > area.Width() - 1)
        scroll_x_ = x - area.Width() + 1;
    if (x < scroll_x_)
        scroll_x_ = x;
    if (multiline_) {
        int line = 0;
        for (int i = 0; i < start; ++i)
            if (text_[std::size_t(i)] == '\n')
                ++line;
        const int visible = std::max(1, area.Height() / line_height());
        if (line < scroll_line_)
            scroll_line_ = line;
        if (line >= scroll_line_ + visible)
            scroll_line_ = line - visible + 1;
    }
}

void TCustomEdit::move_caret(int offset, bool extend)
{
    caret_ = on_boundary(text_, offset);
    // When extending, the anchor stays put and the selection runs from it to the new caret.
    if (!extend)
        anchor_ = caret_;
    keep_caret_visible();
    Invalidate();
}

void TCustomEdit::KeyDown(WORD& key, TShiftState shift)
{
    // The base class goes first and gets key by reference, so the switch acts on whatever value it
    // leaves there.
    TCustomControl::KeyDown(key, shift);
    const bool extend = shift.Contains(ssShift);
    const bool ctrl = shift.Contains(ssCtrl);
    switch (key) {
    case VK_LEFT:
        // Without Shift, Left on a selection only collapses it to its start; Right does the same
        // towards its end.
        move_caret(!extend && SelLength() ? SelStart() : platform::utf8_previous(text_, caret_), extend);
        break;
    case VK_RIGHT:
        move_caret(!extend && SelLength() ? SelStart() + SelLength() : platform::utf8_next(text_, caret_), extend);
        break;
    case VK_HOME:
        move_caret(ctrl ? 0 : line_start(caret_), extend);
        break;
    case VK_END:
        move_caret(ctrl ? int(text_.size()) : line_end(caret_), extend);
        break;
    case VK_UP:
    case VK_DOWN: {
        // Returning skips the key = 0 below, so a single-line box leaves Up and Down unhandled for
        // the caller.
        if (!multiline_)
            return;
        const TPoint p = point_of(caret_);
        const int dy = key == VK_UP ? -line_height() : line_height();
        // On the first line Up moves nothing but still counts as handled, as does Down on the last
        // line.
        if (key == VK_UP && line_start(caret_) == 0)
            break;
        if (key == VK_DOWN && line_end(caret_) == int(text_.size()))
            break;
        // The column is kept in pixels, not characters, by looking up the same x one line height
        // away.
        move_caret(offset_at(p.x, p.y + dy), extend);
        break;
    }
    case VK_BACK:
        if (SelLength() == 0)
            anchor_ = platform::utf8_previous(text_, caret_);
        replace_selection("");
        break;
    case VK_DELETE:
        if (SelLength() == 0)
            anchor_ = platform::utf8_next(text_, caret_);
        replace_selection("");
        break;
    case VK_RETURN:
        if (!multiline_)
            return;
        replace_selection("\n");
        break;
    default:
        if (!ctrl)
            return;
        if (key == 'A')
            SelectAll();
        else if (key == 'C')
            CopyToClipboard();
        else if (key == 'X')
            CutToClipboard();
        else if (key == 'V')
            PasteFromClipboard();
        else
            return;
    }
    // Zero tells the caller that the key was used. Keys not handled here return earlier with their
    // value intact.
    key = 0;
}

void TCustomEdit::KeyPress(char& key)
{
    TCustomControl::KeyPress(key);
    // Control characters come as keys (Enter, BackSpace, Tab): KeyDown
    // handles those it takes.
    if (static_cast<unsigned char>(key) < 0x20 || key == 0x7F)
        return;
    replace_selection(std::string(1, key));
    key = 0;
}

void TCustomEdit::WndProc(TMessage& m)
{
    if (m.Msg == WM_IME_COMPOSITION && (m.LParam & GCS_RESULTSTR)) {
        // The input method's result lands whole.
        replace_selection(platform::ime_result_text(Handle()));
        return;
    }
    TCustomControl::WndProc(m);
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (CanFocus() && !Focused())
        SetFocus();
    // A click with Shift keeps the anchor and so extends the selection to the clicked point.
    move_caret(offset_at(x, y), shift.Contains(ssShift));
    selecting_ = true;
    // Capture keeps the moves coming when the pointer leaves the box, so a selection can be
    // dragged past its edges.
    SetCapture(Handle());
}

void TCustomEdit::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (selecting_)
        move_caret(offset_at(x, y), true);
}

void TCustomEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && selecting_) {
        selecting_ = false;
        // Released only if this control still holds it, as another window may have taken the
        // capture meanwhile.
        if (GetCapture() == Handle())
            ReleaseCapture();
    }
}

void TCustomEdit::DoEnter()
{
    TCustomControl::DoEnter();
    Invalidate();
}

void TCustomEdit::DoExit()
{
    TCustomControl::DoExit();
    // Without this, moves after the focus has gone would go on changing the selection.
    selecting_ = false;
    Invalidate();
}

void TCustomEdit::Paint()
{
    TCanvas* c = Canvas();
    const TRect all = ClientRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(enabled_ ? color_ : TColor(clBtnFace));
    c->FillRect(all);
    // The sunken border: shadow and dark outside, light and face inside.
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(0, height_ - 1);
    c->LineTo(0, 0);
    c->LineTo(width_ - 1, 0);
    c->Pen()->SetColor(clBtnHighlight);
    c->LineTo(width_ - 1, height_ - 1);
    c->LineTo(0, height_ - 1);
    c->Pen()->SetColor(clBlack);
    c->MoveTo(1, height_ - 2);
    c->LineTo(1, 1);
    c->LineTo(width_ - 2, 1);
    c->Pen()->SetColor(clBtnFace);
    c->LineTo(width_ - 2, height_ - 2);
    c->LineTo(1, height_ - 2);

    const TRect area = text_area();
    c->Font()->Assign(*Font());
    const int lh = line_height();
    const int sel_from = SelStart(), sel_to = SelStart() + SelLength();
    const bool focused = Focused();
    int line = 0;
    // The loop ends at the first line below the area or after the last line. An empty text still
    // passes once, and a text ending in a break gets its empty last line.
    for (int start = 0;; ++line) {
        const int end = line_end(start);
        if (line >= scroll_line_) {
            const int y = area.Top + (line - scroll_line_) * lh;
            if (y >= area.Bottom)
                break;
            int x = area.Left - scroll_x_;
            for (int i = start; i < end;) {
                const int next = platform::utf8_next(text_, i);
                const AnsiString ch(text_.substr(std::size_t(i), std::size_t(next - i)));
                const int w = c->TextWidth(ch);
                // The selection shows only while the box has the focus, though its offsets are
                // kept without it.
                const bool selected = focused && i >= sel_from && i < sel_to;
                // Characters outside the area are not drawn, but x still advances by their width
                // so that the later ones land correctly.
                if (x + w > area.Left && x < area.Right) {
                    if (selected) {
                        c->Brush()->SetStyle(bsSolid);
                        c->Brush()->SetColor(clHighlight);
                        c->FillRect(TRect(std::max(x, area.Left), y, std::min(x + w, area.Right), y + lh));
                    }
                    // A clear brush keeps the text from painting its own background over the
                    // highlight.
                    c->Brush()->SetStyle(bsClear);
                    c->Font()->SetColor(!enabled_ ? TColor(clGrayText) : selected ? TColor(clHighlightText)
                                                                                   : TColor(clWindowText));
                    c->TextRect(area, x, y, ch);
                }
                x += w;
                i = next;
            }
        }
        if (end >= int(text_.size()))
            break;
        start = end + 1;
    }
    if (focused && enabled_) {
        const TPoint p = point_of(caret_);
        // The caret is drawn only when its top left lies within the area, and its line is cut at
        // the area's bottom.
        if (p.x >= area.Left && p.x <= area.Right && p.y >= area.Top && p.y < area.Bottom) {
            c->Pen()->SetColor(clWindowText);
            c->MoveTo(p.x, p.y);
            c->LineTo(p.x, std::min(p.y + lh, int(area.Bottom)));
        }
    }
}

// ---- TEdit, TMemo ----

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) { class_name_ = "TEdit"; }

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner)
{
    class_name_ = "TMemo";
    multiline_ = true;
    width_ = 185;
    height_ = 89;
}

void TMemo::append_line(const AnsiString& line)
{
    std::string text = text_;
    if (!text.empty())
        text += '\n';
    text.append(line.c_str(), std::size_t(line.Length()));
    // SetText puts the caret at the end, which scrolls the new line into view, and fires OnChange
    // as for any text set from code.
    SetText(AnsiString(text));
}

void TMemo::KeyDown(WORD& key, TShiftState shift)
{
    if (key == VK_TAB && WantTabs && !ReadOnly && !shift.Contains(ssCtrl)) {
        // Calls the grandparent's handler directly, since TCustomEdit::KeyDown has no use for Tab
        // and would leave it unhandled. Ctrl+Tab and read-only memos take the normal path below.
        TCustomControl::KeyDown(key, shift);
        replace_selection("\t");
        key = 0;
        return;
    }
    TCustomEdit::KeyDown(key, shift);
}

// Breaks plus one, so an empty memo counts as one line and "a\n" as two.
int TMemo::LineCount() const { return int(std::count(text_.begin(), text_.end(), '\n')) + 1; }

AnsiString TMemo::Line(int index) const
{
    int start = 0;
    // Skips one break per line: in "a\nb" index 1 starts at offset 2 and gives "b". An index past
    // the last line gives an empty string, and a negative one gives the first line.
    for (int i = 0; i < index; ++i) {
        const std::size_t p = text_.find('\n', std::size_t(start));
        if (p == std::string::npos)
            return AnsiString();
        start = int(p) + 1;
    }
    const std::size_t end = text_.find('\n', std::size_t(start));
    return AnsiString(text_.substr(std::size_t(start), end == std::string::npos ? std::string::npos : end - std::size_t(start)));
}
