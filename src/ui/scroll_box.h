// The list panels' own scroll box. Its children are toolkit controls placed
// by their content bounds: the box moves each one to its content position
// minus the scroll offsets and parks those out of view at (-100, -100) with
// no size, so long lists cost the window system only the rows on screen.
// A body holds the children; a vertical and an optional horizontal bar,
// 15 pixels thick, each carry two arrow buttons and a thumb.
//
// Holding an arrow steps 20 pixels at once, again after 600 ms, then every
// 40 ms; holding the track pages half a view at once, after 400 ms, then
// every 80 ms until the thumb reaches the pointer.
#pragma once

#include <memory>

#include "foundation/ptrvector.h"
#include "platform/vcl/bitmap.h"
#include "platform/vcl/timer.h"
#include "ui/control_bases.h"

namespace sgui {

class TFPScrollBox;
class TFPScrollBar;

constexpr int scroll_bar_thickness = 15;
// Pixels an arrow scrolls per step.
constexpr int scroll_arrow_step = 20;
// Repeat timing of a held arrow and of the held track: the first wait, then
// the interval between repeats.
constexpr unsigned arrow_first_wait_ms = 600, arrow_repeat_ms = 40;
constexpr unsigned page_first_wait_ms = 400, page_repeat_ms = 80;

class TFPScrollButton : public TGraphicControl2 {
public:
    explicit TFPScrollButton(TComponent* owner);
    ~TFPScrollButton() override;

    // Scrolls the box 20 pixels along the bar, away from the bar's start for
    // the forward button.
    void step();
    bool forward() const;

    void on_left_down(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;
    void on_paint() override;

    std::unique_ptr<TTimer> repeat_timer;
    TFPScrollBar* bar = nullptr;
    bool pressed = false;

private:
    void on_tick();
    void stop();
};

class TFPScrollThumb : public TGraphicControl2 {
public:
    explicit TFPScrollThumb(TComponent* owner) : TGraphicControl2(owner) {}

    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_paint() override;

    TFPScrollBar* bar = nullptr;
    int press_x = 0, press_y = 0;
    int press_position = 0;
};

class TFPScrollBar : public TWinControl2 {
public:
    explicit TFPScrollBar(TComponent* owner);
    ~TFPScrollBar() override;

    // Places the buttons and the thumb for extent, page and position.
    void update_bar();
    // Scrolls the box to v along this bar's direction.
    void scroll_box_to(int v);
    // The bar's length along its direction, and a point's coordinate along it.
    int length() const { return vertical ? Height() : Width(); }
    int along(int x, int y) const { return vertical ? y : x; }
    int thumb_start() const;
    int thumb_end() const;

    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;
    void on_resized() override;

    int page_dir = 0;
    std::unique_ptr<TTimer> page_timer;
    int press_x = 0, press_y = 0;
    TFPScrollButton* forward_button;
    TFPScrollButton* back_button;
    TFPScrollThumb* thumb;
    bool vertical = true;
    TFPScrollBox* box = nullptr;
    int extent = 100;
    int position = 0;
    int page = 101;

private:
    void page_step();
    void on_page_tick();
    void stop_paging();
};

class TFPScrollBody : public TWinControl2 {
public:
    explicit TFPScrollBody(TComponent* owner);
    ~TFPScrollBody() override;

    void on_resized() override;
    void on_paint() override;

    TFPScrollBox* box = nullptr;
    TBitmap* bitmap;
};

class TFPScrollBox : public TWinControl2 {
public:
    explicit TFPScrollBox(TComponent* owner);
    ~TFPScrollBox() override;

    // Lays out the body and the bars in the client area, then places the
    // children and updates the extent.
    virtual void arrange();
    void scroll_to_y(int v);
    void scroll_to_x(int v);
    // Scrolls vertically just enough to show the whole child.
    void scroll_into_view(TWinControl2* child);
    // Moves every child to its content position minus the offsets; those
    // wholly out of view are parked. Only changed bounds are set. A box
    // whose children stand for only the part in view (a pool of rows)
    // binds them here first.
    virtual void place_children();
    // The content size (measure_content), and the bars from it.
    void update_extent();
    // The content size from the visible children; a box with a pool of
    // children measures what the pool stands for.
    virtual void measure_content();

    void on_paint() override;
    void on_resized() override;

    TFPScrollBar* vbar;
    TFPScrollBar* hbar;
    TFPScrollBody* body;
    ptrvector<TWinControl2> children;
    int content_width = 0, content_height = 0;
    int scroll_x = 0, scroll_y = 0;
    bool no_hbar = false;

private:
    void scroll_to(int& offset, int v);
};

}  // namespace sgui
