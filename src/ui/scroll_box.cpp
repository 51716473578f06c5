/*
 * Scrolls by moving child controls inside a body. Arrows, thumb, track and scroll_into_view all
 * lead to the box's scroll_to, which stores the new offset, places the children and hands extent,
 * page and position to both bars, which then set their thumbs. The bars' figures are copies; the
 * box holds the real offsets. Held arrows and tracks repeat through timers dropped on release. A
 * child's content bounds say where it belongs, since its actual bounds may be the parked ones.
 */
#include "ui/scroll_box.h"

#include <algorithm>

#include "platform/core/ui_colors.h"
#include "platform/user/window.h"
#include "ui/gdi_utils.h"

namespace sgui {

void TWinControl2::set_layout_size(TFPScrollBox*, TWinControl2* control, int left, int top, int width, int height)
{
    // The size takes effect at once but the position is only recorded: the control stays where it
    // is until place_children next runs.
    control->content_left = left;
    control->content_top = top;
    control->content_width = width;
    control->content_height = height;
    control->SetBounds(control->Left(), control->Top(), width, height);
}

// ---- arrow buttons ----

TFPScrollButton::TFPScrollButton(TComponent* owner) : TGraphicControl2(owner) {}

TFPScrollButton::~TFPScrollButton() = default;

bool TFPScrollButton::forward() const { return bar && bar->forward_button == this; }

void TFPScrollButton::step()
{
    if (!bar) return;
    // No limit is needed here because the box clamps: a back step from 10 asks for -10 and gets 0.
    bar->scroll_box_to(bar->position + (forward() ? scroll_arrow_step : -scroll_arrow_step));
}

void TFPScrollButton::on_left_down(int, int, int)
{
    // A fresh timer for each press brings back the long first wait after an earlier press had
    // shortened it.
    repeat_timer = std::make_unique<TTimer>(nullptr);
    repeat_timer->SetInterval(arrow_first_wait_ms);
    repeat_timer->OnTimer = [this](TObject*) { on_tick(); };
    pressed = true;
    // The step at once leaves the first wait as it is; only repeats speed up.
    step();
    Invalidate();
}

void TFPScrollButton::on_tick()
{
    // A press whose button-up never comes (the capture went elsewhere) must
    // not keep scrolling.
    if (!left_down) {
        stop();
        return;
    }
    step();
    set_timer_interval(repeat_timer.get(), arrow_repeat_ms);
}

void TFPScrollButton::stop()
{
    repeat_timer.reset();
    pressed = false;
    Invalidate();
}

void TFPScrollButton::on_left_up(int, int, int) { stop(); }

void TFPScrollButton::on_paint()
{
    TCanvas* canvas = Canvas();
    // While pressed, p moves the arrow one pixel right and down.
    const int w = Width(), h = Height(), p = pressed ? 1 : 0;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, w, h));
    const TColor ink = Enabled() ? clBlack : TColor(RGB(192, 192, 192));
    canvas->Pen()->SetColor(ink);
    canvas->Brush()->SetColor(ink);
    TPoint corners[3];
    // A button without a bar counts as vertical and not forward, so it shows an up arrow. At 15 by
    // 15, unpressed, the down arrow has corners (3,4), (11,4) and (7,10).
    const bool vertical = !bar || bar->vertical;
    if (vertical && forward()) {
        corners[0] = TPoint(p + 3, p + 4);
        corners[1] = TPoint(p + w - 4, p + 4);
        corners[2] = TPoint(p + w / 2, p + h - 5);
    } else if (vertical) {
        corners[0] = TPoint(p + 3, p + h - 6);
        corners[1] = TPoint(p + w - 4, p + h - 6);
        corners[2] = TPoint(p + w / 2, p + 3);
    } else if (forward()) {
        corners[0] = TPoint(p + 4, p + 3);
        corners[1] = TPoint(p + 4, p + h - 4);
        corners[2] = TPoint(p + w - 5, p + h / 2);
    } else {
        corners[0] = TPoint(p + w - 6, p + 3);
        corners[1] = TPoint(p + w - 6, p + h - 4);
        corners[2] = TPoint(p + 3, p + h / 2);
    }
    draw_polygon(canvas, corners, 2);
    if (pressed)
        draw_sunken_frame(canvas, 0, 0, w, h);
    else
        draw_raised_frame(canvas, 0, 0, w, h);
}

// ---- thumb ----

void TFPScrollThumb::on_left_down(int x, int y, int)
{
    // The press is kept in the bar's coordinates, because the thumb moves under the pointer during
    // the drag and its own coordinates move with it.
    press_x = x + Left();
    press_y = y + Top();
    press_position = bar ? bar->position : 0;
}

void TFPScrollThumb::on_left_drag(int x, int y, int)
{
    if (!bar) return;
    if (bar->vertical) {
        // The same track length as in update_bar: for a bar of 200 the arrows leave 185 - 15, less
        // 5, which is 165 or 200 - 35.
        const int track = bar->forward_button->Top() - (bar->back_button->Top() + bar->back_button->Height()) - 5;
        // Measured from the press, not from the last move, so rounding does not add up. With
        // extent 1000 and track 165, a drag of 33 pixels adds 200 to the position held at the
        // press.
        if (track > 0) bar->scroll_box_to(bar->extent * (y + Top() - press_y) / track + press_position);
    } else {
        const int track = bar->forward_button->Left() - (bar->back_button->Left() + bar->back_button->Width()) - 5;
        if (track > 0) bar->scroll_box_to(bar->extent * (x + Left() - press_x) / track + press_position);
    }
}

void TFPScrollThumb::on_paint() { draw_raised_frame(Canvas(), 0, 0, Width(), Height()); }

// ---- bar ----

TFPScrollBar::TFPScrollBar(TComponent* owner) : TWinControl2(owner)
{
    focus_on_click = false;
    back_button = new TFPScrollButton(this);
    back_button->bar = this;
    back_button->SetParent(this);
    forward_button = new TFPScrollButton(this);
    forward_button->bar = this;
    forward_button->SetParent(this);
    thumb = new TFPScrollThumb(this);
    thumb->bar = this;
    thumb->SetParent(this);
}

TFPScrollBar::~TFPScrollBar() = default;

int TFPScrollBar::thumb_start() const { return vertical ? thumb->Top() : thumb->Left(); }

int TFPScrollBar::thumb_end() const { return thumb_start() + (vertical ? thumb->Height() : thumb->Width()); }

void TFPScrollBar::update_bar()
{
    const int n = scroll_bar_thickness;
    const int L = length();
    // The arrows sit at the ends even while there is nothing to scroll.
    set_bounds_if_changed(back_button, 0, 0, n, n);
    if (vertical)
        set_bounds_if_changed(forward_button, 0, L - n, n, n);
    else
        set_bounds_if_changed(forward_button, L - n, 0, n, n);
    // The starting extent of 100 and page of 101 keep the thumb hidden until the box supplies real
    // figures.
    thumb->SetVisible(extent >= page);
    // An empty content would make the divisions below divide by zero.
    if (extent == 0) return;
    // The 35 is two arrows of 15 plus the 5 pixels added to the thumb so that it never shrinks to
    // nothing. With length 200, extent 1000, page 200 and position 400, the track is 165, the size
    // 38 and the start 81. At the last position, 800, the thumb runs from 147 to 185 and just
    // meets the forward arrow.
    const int track = L - 35;
    const int size = track * page / extent + 5;
    const int start = n + track * position / extent;
    if (vertical)
        set_bounds_if_changed(thumb, 0, start, n, size);
    else
        set_bounds_if_changed(thumb, start, 0, size, n);
}

void TFPScrollBar::scroll_box_to(int v)
{
    if (!box) return;
    if (vertical)
        box->scroll_to_y(v);
    else
        box->scroll_to_x(v);
}

void TFPScrollBar::on_left_down(int x, int y, int)
{
    const int at = along(x, y);
    if (at < scroll_bar_thickness || at >= length() - scroll_bar_thickness) return;
    // The direction is fixed for the whole press, so the thumb does not turn back once it has
    // reached the pointer.
    page_dir = at < thumb_start() ? -1 : 1;
    press_x = x;
    press_y = y;
    page_step();
    page_timer = std::make_unique<TTimer>(nullptr);
    page_timer->SetInterval(page_first_wait_ms);
    page_timer->OnTimer = [this](TObject*) { on_page_tick(); };
}

void TFPScrollBar::page_step()
{
    const int at = along(press_x, press_y);
    // The thumb has arrived when its leading edge is at or past the pointer. The timer still runs
    // then, so paging resumes if the pointer is dragged farther on.
    const bool reached = page_dir > 0 ? thumb_end() >= at : at >= thumb_start();
    if (!reached) scroll_box_to(position + page / 2 * page_dir);
}

void TFPScrollBar::on_page_tick()
{
    // The press ended without its button-up reaching the bar.
    if (!left_down) {
        stop_paging();
        Invalidate();
        return;
    }
    page_step();
    set_timer_interval(page_timer.get(), page_repeat_ms);
}

void TFPScrollBar::stop_paging() { page_timer.reset(); }

void TFPScrollBar::on_left_drag(int x, int y, int)
{
    // Moves the target that page_step aims at.
    press_x = x;
    press_y = y;
}

void TFPScrollBar::on_left_up(int, int, int) { stop_paging(); }

void TFPScrollBar::on_resized() { update_bar(); }

// ---- body ----

TFPScrollBody::TFPScrollBody(TComponent* owner) : TWinControl2(owner), bitmap(new TBitmap)
{
    // Painting covers the whole area from a bitmap, so erasing first would only add flicker.
    erase_background = false;
    focus_on_click = false;
}

TFPScrollBody::~TFPScrollBody() { delete bitmap; }

void TFPScrollBody::on_resized() { set_bitmap_size(bitmap, Width(), Height()); }

void TFPScrollBody::on_paint()
{
    const int h = Height();
    if (bitmap->Width() != Width() || bitmap->Height() != h) bitmap->SetSize(Width(), h);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, Width(), h));
    if (box) {
        // Children are drawn off screen in list order, a later one over an earlier one, and reach
        // the window in a single copy.
        for (TWinControl2* child : box->children) {
            if (!child->Visible()) continue;
            const int top = child->Top(), bottom = top + child->Height();
            // Parked children, at -100 with no height, fail both tests and are skipped.
            if ((top >= 0 && top < h) || (bottom >= 0 && bottom < h)) child->paint_to(canvas, child->Left(), top);
        }
    }
    Canvas()->Draw(0, 0, bitmap);
}

// ---- box ----

TFPScrollBox::TFPScrollBox(TComponent* owner) : TWinControl2(owner)
{
    erase_background = false;
    focus_on_click = false;
    vbar = new TFPScrollBar(this);
    vbar->vertical = true;
    vbar->box = this;
    vbar->SetParent(this);
    hbar = new TFPScrollBar(this);
    hbar->vertical = false;
    hbar->box = this;
    hbar->SetParent(this);
    body = new TFPScrollBody(this);
    body->box = this;
    body->SetParent(this);
}

TFPScrollBox::~TFPScrollBox() = default;

void TFPScrollBox::arrange()
{
    const int w = ClientWidth(), h = ClientHeight();
    const int n = scroll_bar_thickness;
    if (no_hbar) {
        hbar->SetVisible(false);
        // The 17 is one bar of 15 plus a frame pixel on each side. At a width of 200 the body
        // covers 1 to 184 and the bar 184 to 199, leaving the last pixel to the frame.
        set_bounds_if_changed(body, 1, 1, w - 17, h - 2);
        set_bounds_if_changed(vbar, w - 16, 1, n, h - 2);
    } else {
        hbar->SetVisible(true);
        set_bounds_if_changed(body, 1, 1, w - 17, h - 17);
        set_bounds_if_changed(vbar, w - 16, 1, n, h - 17);
        set_bounds_if_changed(hbar, 1, h - 16, w - 17, n);
    }
    // The body's bounds must be set by now, as both calls read its size.
    place_children();
    update_extent();
    Invalidate();
}

void TFPScrollBox::on_resized() { arrange(); }

void TFPScrollBox::place_children()
{
    // Holds back drawing while the children move. Windows locks one window at a time and the call
    // can fail, so only a lock obtained here is released below.
    const bool locked = HandleAllocated() && LockWindowUpdate(Handle());
    const int bw = body->Width(), bh = body->Height();
    for (TWinControl2* child : children) {
        const int dx = child->content_left - scroll_x, dy = child->content_top - scroll_y;
        const int w = child->content_width, h = child->content_height;
        auto in = [](int v, int size) { return v >= 0 && v <= size - 1; };
        // With a view 100 high, a child at 250 of height 20 lands at 50 under an offset of 200 and
        // is shown. Under an offset of 400 it would span -150 to -130, so it is parked.
        const bool outside = !(in(dx, bw) || in(dx + w, bw)) || !(in(dy, bh) || in(dy + h, bh));
        // A body that has no size yet would put every child outside, so nothing is parked then.
        if (bw != 0 && bh != 0 && outside)
            set_bounds_if_changed(child, -100, -100, 0, 0);
        else
            set_bounds_if_changed(child, dx, dy, w, h);
    }
    if (locked) {
        LockWindowUpdate(nullptr);
        Update();
    }
}

void TFPScrollBox::measure_content()
{
    // Content bounds are used because parked children have no size of their own. With no visible
    // child both results are 0, which update_bar accepts.
    int right = 0, bottom = 0;
    for (TWinControl2* child : children) {
        if (!child->Visible()) continue;
        right = std::max(right, child->content_left + child->content_width);
        bottom = std::max(bottom, child->content_top + child->content_height);
    }
    content_width = right;
    content_height = bottom;
}

void TFPScrollBox::update_extent()
{
    measure_content();
    if (content_width < body->Width()) scroll_x = 0;
    if (content_height < body->Height()) scroll_y = 0;
    // The bars calculate from these copies, so update_bar has to come after all three are set.
    hbar->extent = content_width;
    hbar->page = body->Width();
    hbar->position = scroll_x;
    hbar->update_bar();
    vbar->extent = content_height;
    vbar->page = body->Height();
    vbar->position = scroll_y;
    vbar->update_bar();
}

namespace {

// An offset kept within the content; 0 while the content fits the view.
int clamp_offset(int v, int content, int view)
{
    // For content 500 and view 200, a wish of 450 gives 300 and -20 gives 0. If the content is
    // smaller than the view this goes negative, and the next line turns it into 0.
    v = std::min(content - view, std::max(0, v));
    return content < view ? 0 : v;
}

}  // namespace

void TFPScrollBox::scroll_to(int& offset, int v)
{
    // An unchanged offset costs nothing, as when an arrow is held at the end of the content.
    if (v == offset) return;
    // The reference is to scroll_x or scroll_y itself, so place_children already sees the new
    // value.
    offset = v;
    place_children();
    update_extent();
}

void TFPScrollBox::scroll_to_y(int v) { scroll_to(scroll_y, clamp_offset(v, content_height, body->ClientHeight())); }

void TFPScrollBox::scroll_to_x(int v) { scroll_to(scroll_x, clamp_offset(v, content_width, body->ClientWidth())); }

void TFPScrollBox::scroll_into_view(TWinControl2* child)
{
    const int view = body->Height();
    // A child above the view is aligned to its top, one below to its bottom: with view 200 and
    // offset 50, a child at 300 of height 20 ends at 320, past 250, so the offset becomes 120.
    if (child->content_top < scroll_y)
        scroll_to_y(child->content_top);
    else if (child->content_top + child->content_height > scroll_y + view)
        scroll_to_y(child->content_top + child->content_height - view);
}

void TFPScrollBox::on_paint()
{
    TCanvas* canvas = Canvas();
    draw_sunken_frame(canvas, 0, 0, Width(), Height());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    // Fills the bottom right corner, where the two bars meet and neither reaches.
    canvas->FillRect(TRect(Width() - 17, Height() - 17, Width(), Height()));
}

}  // namespace sgui
