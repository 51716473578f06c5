// The list panels' scroll box: layout, bars, placing children, scrolling,
// the repeat timers on the virtual clock and what it paints.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gdi/raster.h"
#include "platform/user/window.h"
#include "support/ui_harness.h"
#include "ui/scroll_box.h"

namespace {

// A list row: counts its bound changes and paints itself in its colour.
struct sb_row : sgui::TWinControl2 {
    explicit sb_row(TComponent* owner, TColor colour = clRed) : sgui::TWinControl2(owner), colour(colour) {}
    // Comparing the count around a second place_children shows whether unchanged bounds were set
    // again, which the bounds alone could not tell.
    void on_resized() override { ++bound_changes; }
    void paint_to(TCanvas* canvas, int x, int y) override
    {
        ++paints;
        canvas->Brush()->SetColor(colour);
        // The caller's x and y place the row, not Left and Top. A row at 10 with the view at 15 is
        // painted at y -5, and the canvas clips what sticks out.
        canvas->FillRect(TRect(x, y, x + Width(), y + Height()));
    }
    TColor colour;
    int bound_changes = 0;
    int paints = 0;
};

// Gives each test a shown form with one default box, and helpers that add boxes and rows and step
// the clock. The form owns the boxes, so the tests keep raw pointers and free nothing themselves.
class ScrollBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm(&ui.app());
        form->SetBounds(0, 0, 400, 300);
        form->Show();
        box = make_box(200, 150, false);
    }
    void TearDown() override { delete form; }

    // Adds a box at (10, 10), on top of any already there. no_hbar and the size have to be set
    // before arrange, which lays out the body and bars from them. The fixture's box member is not
    // changed.
    sgui::TFPScrollBox* make_box(int w, int h, bool no_hbar)
    {
        auto* b = new sgui::TFPScrollBox(form);
        b->no_hbar = no_hbar;
        b->SetParent(form);
        b->SetBounds(10, 10, w, h);
        b->arrange();
        return b;
    }
    // Adds a row at a place given in content coordinates. place_children turns that place into
    // real bounds for the present scroll offset, and update_extent brings the content size, which
    // scrolling is clamped to, up to date.
    sb_row* add_row(sgui::TFPScrollBox* b, int left, int top, int w, int h, TColor colour = clRed)
    {
        auto* r = new sb_row(b->body, colour);
        r->SetParent(b->body);
        sgui::TWinControl2::set_layout_size(b, r, left, top, w, h);
        b->children.push_back(r);
        b->place_children();
        b->update_extent();
        return r;
    }
    // n rows of 20 pixels, as wide as the body.
    void add_rows(int n)
    {
        for (int i = 0; i < n; ++i) add_row(box, 0, 20 * i, 183, 20);
    }
    static std::vector<int> bounds(TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }
    // Advances the clock a millisecond at a time and notes when scroll_y moved.
    std::vector<int> scroll_times(int ms)
    {
        std::vector<int> times;
        int last = box->scroll_y;
        // Stepping one millisecond and then running the queue ties each scroll to its tick. The
        // times count from the call, and the box watched is the fixture's member, so a test with
        // another box has to assign it first.
        for (int t = 1; t <= ms; ++t) {
            ui.screen().advance(1);
            ui.run_pending();
            if (box->scroll_y != last) times.push_back(t);
            last = box->scroll_y;
        }
        return times;
    }

    test::ui_harness ui;
    TForm* form = nullptr;
    sgui::TFPScrollBox* box = nullptr;
};

TEST_F(ScrollBox, ArrangeLaysOutBodyAndBars)
{
    struct Case {
        bool no_hbar;
        std::vector<int> body, vbar, hbar;
    };
    // The frame takes 1 pixel a side and a bar 15, so 200 x 150 leaves a body of 200 - 2 - 15 =
    // 183 by 150 - 2 - 15 = 133. Without the horizontal bar the height is 150 - 2 = 148.
    for (const Case& c : {Case{false, {1, 1, 183, 133}, {184, 1, 15, 133}, {1, 134, 183, 15}},
                          Case{true, {1, 1, 183, 148}, {184, 1, 15, 148}, {}}}) {
        sgui::TFPScrollBox* b = make_box(200, 150, c.no_hbar);
        EXPECT_EQ(bounds(b->body), c.body) << c.no_hbar;
        EXPECT_EQ(bounds(b->vbar), c.vbar) << c.no_hbar;
        EXPECT_EQ(b->hbar->Visible(), !c.no_hbar);
        if (!c.no_hbar) {
            EXPECT_EQ(bounds(b->hbar), c.hbar);
        }
    }
}

TEST_F(ScrollBox, UpdateBarPlacesTheThumb)
{
    struct Case {
        int length, extent, page, position;
        bool shown;
        int start, size;
    };
    // The numbers fit a track of length - 35. For 200 that is 165: the thumb is 165 * 200 / 1000 +
    // 5 = 38 and starts at 15 + 165 * 400 / 1000 = 81. For 115 the track is 80 and fractions are
    // dropped: 26.7 + 5 gives 31, and 15 + 53.3 gives 68. In the last case the page exceeds the
    // extent, so the thumb hides.
    for (const Case& c : {Case{200, 1000, 200, 400, true, 81, 38}, Case{115, 300, 100, 200, true, 68, 31},
                          Case{200, 100, 200, 0, false, 0, 0}}) {
        sgui::TFPScrollBar* bar = box->vbar;
        bar->SetBounds(0, 0, 15, c.length);
        bar->extent = c.extent;
        bar->page = c.page;
        bar->position = c.position;
        bar->update_bar();
        EXPECT_EQ(bar->thumb->Visible(), c.shown) << c.length;
        if (!c.shown) continue;
        EXPECT_EQ(bar->thumb_start(), c.start) << c.length;
        EXPECT_EQ(bar->thumb->Height(), c.size) << c.length;
        EXPECT_EQ(bounds(bar->forward_button), (std::vector<int>{0, c.length - 15, 15, 15}));
    }
}

TEST_F(ScrollBox, PlaceChildrenShowsWhatIsInViewAndParksTheRest)
{
    // The body is 183 x 133; the view is scrolled to y = 100.
    add_row(box, 0, 2000, 10, 10);  // content 2010 high
    // The tall content has to be there first, or the clamp would hold the offset at 0. The view
    // now covers 100..233, so a row at 150 lands at 50 and one at 90 lands at -10.
    box->scroll_to_y(100);
    struct Case {
        int left, top, w, h;
        std::vector<int> placed;
    };
    const std::vector<int> parked{-100, -100, 0, 0};
    for (const Case& c : {Case{5, 150, 50, 20, {5, 50, 50, 20}},     // inside
                          Case{0, 90, 50, 20, {0, -10, 50, 20}},      // bottom edge in view
                          Case{0, 225, 50, 20, {0, 125, 50, 20}},     // top edge in view
                          Case{0, 60, 50, 20, parked},                // above
                          Case{0, 240, 50, 20, parked},               // below
                          Case{0, 50, 50, 300, parked},               // taller than the view, spanning it
                          Case{190, 150, 50, 20, parked}}) {          // right of the view
        sb_row* r = add_row(box, c.left, c.top, c.w, c.h);
        EXPECT_EQ(bounds(r), c.placed) << c.top;
        const int changes = r->bound_changes;
        box->place_children();
        EXPECT_EQ(r->bound_changes, changes) << "nothing changed, nothing set";
    }
}

TEST_F(ScrollBox, ScrollingClampsToTheContent)
{
    add_rows(50);  // content 1000 in a 133-pixel body
    box->scroll_to_y(900);
    // The furthest offset puts the end of the content on the bottom of the body: 900 is cut back
    // to 867, and the -5 below is raised to 0.
    EXPECT_EQ(box->scroll_y, 1000 - 133);
    box->scroll_to_y(-5);
    EXPECT_EQ(box->scroll_y, 0);

    sgui::TFPScrollBox* b = make_box(200, 217, false);  // a 200-pixel body
    add_row(b, 0, 0, 100, 1000);
    b->scroll_to_y(900);
    EXPECT_EQ(b->scroll_y, 800);
    EXPECT_EQ(b->vbar->position, 800);

    // Content smaller than the body: offsets stay 0, the thumb hides.
    sgui::TFPScrollBox* small = make_box(200, 150, false);
    add_row(small, 0, 0, 100, 100);
    small->scroll_to_y(50);
    small->scroll_to_x(50);
    EXPECT_EQ(small->scroll_y, 0);
    EXPECT_EQ(small->scroll_x, 0);
    EXPECT_FALSE(small->vbar->thumb->Visible());
}

TEST_F(ScrollBox, ScrollIntoViewPutsALowChildOnTheBottom)
{
    add_rows(50);
    auto* low = static_cast<sgui::TWinControl2*>(box->children[20]);  // 400..420
    // Scrolls just far enough to bring the bottom edge in: 420 - 133 = 287 puts the row at 400 -
    // 287 = 113, and 113 + 20 is the body's 133. A row above the view, like row 0 below, is
    // brought to the top instead.
    box->scroll_into_view(low);
    EXPECT_EQ(box->scroll_y, 420 - 133);
    EXPECT_EQ(low->Top() + low->Height(), box->body->Height());
    box->scroll_into_view(box->children[0]);
    EXPECT_EQ(box->scroll_y, 0);
}

TEST_F(ScrollBox, DraggingTheThumbScrollsByExtentOverTrack)
{
    sgui::TFPScrollBox* b = make_box(200, 217, false);  // a 200-pixel bar, track 165
    add_row(b, 0, 0, 100, 1000);
    sgui::TFPScrollThumb* thumb = b->vbar->thumb;
    ui.down(thumb, 7, 5);
    ui.run_pending();
    // The pointer moves 38 - 5 = 33 pixels, and a pixel of track is worth extent / track of
    // content: 33 * 1000 / 165 = 200.
    ui.move(thumb, 7, 38);
    ui.run_pending();
    EXPECT_EQ(b->scroll_y, 200);
    ui.up(thumb, 7, 38);
    ui.run_pending();
}

TEST_F(ScrollBox, HeldArrowRepeatsAfter600ThenEvery40)
{
    add_rows(50);
    ui.down(box->vbar->forward_button, 7, 7);
    ui.run_pending();
    EXPECT_EQ(box->scroll_y, 20);  // the step at once
    EXPECT_TRUE(box->vbar->forward_button->pressed);
    // The next repeat would come at 720, outside the 700 watched. Three repeats and the step made
    // by the press itself give 4 * 20 = 80.
    EXPECT_EQ(scroll_times(700), (std::vector<int>{600, 640, 680}));
    EXPECT_EQ(box->scroll_y, 80);
    ui.up(box->vbar->forward_button, 7, 7);
    ui.run_pending();
    EXPECT_EQ(box->vbar->forward_button->repeat_timer, nullptr);
    EXPECT_FALSE(box->vbar->forward_button->pressed);
    EXPECT_TRUE(scroll_times(200).empty());
}

TEST_F(ScrollBox, HeldTrackPagesHalfAViewUntilTheThumbReachesThePointer)
{
    sgui::TFPScrollBox* b = make_box(200, 217, false);  // bar 200, page 200
    add_row(b, 0, 0, 100, 1000);
    box = b;
    // The thumb starts at 15..53; each half page moves it 16 or 17 pixels.
    ui.down(b->vbar, 7, 100);
    ui.run_pending();
    // Each step is half the page of 200. The thumb's end moves from 53 to 69 on the press, to 86
    // at 400 ms and to 102 at 480 ms. That is past the pointer at 100, so paging stops with the
    // button still down and content left to scroll.
    EXPECT_EQ(b->scroll_y, 100);
    EXPECT_EQ(scroll_times(700), (std::vector<int>{400, 480}));
    EXPECT_EQ(b->scroll_y, 300);
    EXPECT_GE(b->vbar->thumb_end(), 100);
    ui.up(b->vbar, 7, 100);
    ui.run_pending();
    EXPECT_EQ(b->vbar->page_timer, nullptr);
}

TEST_F(ScrollBox, RepeatStopsWhenThePressIsLost)
{
    add_rows(50);
    sb_row* thief = new sb_row(form);
    thief->SetParent(form);
    thief->SetBounds(300, 0, 20, 20);
    // One pass for each kind of press: the bar's track, then, for null, the arrow button. Going
    // back to 0 leaves content to scroll, so a stop can't be mistaken for the end of the content.
    for (sgui::TWinControl2* pressed : std::vector<sgui::TWinControl2*>{box->vbar, nullptr}) {
        box->scroll_to_y(0);
        if (pressed)
            ui.down(box->vbar, 7, 120);  // the track below the thumb
        else
            ui.down(box->vbar->forward_button, 7, 7);
        ui.run_pending();
        const int at = box->scroll_y;
        // Windows notifies the window that loses the capture, and the repeat has to end on that
        // notice. The 1000 ms watched below outlast both first delays, 400 for the track and 600
        // for the arrow.
        SetCapture(thief->Handle());  // the button-up will never come
        ui.run_pending();
        EXPECT_TRUE(scroll_times(1000).empty());
        EXPECT_EQ(box->scroll_y, at);
        EXPECT_EQ(box->vbar->page_timer, nullptr);
        EXPECT_EQ(box->vbar->forward_button->repeat_timer, nullptr);
        EXPECT_FALSE(box->vbar->forward_button->pressed);
        ReleaseCapture();
        ui.run_pending();
    }
}

class ScrollBoxPixels : public ScrollBox {
protected:
    // r is relative to the control. c has to be a direct child of the form, since its Left and Top
    // count from its parent and are added once.
    std::string grid_of(TControl* c, const RECT& r)
    {
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        return test::ui_harness::grid(form->Handle(), RECT{c->Left() + r.left, c->Top() + r.top, c->Left() + r.right, c->Top() + r.bottom},
                                      {{0, '#'}, {face, '.'}, {RGB(20, 20, 20), 'd'}, {RGB(240, 240, 240), 'l'},
                                       {RGB(192, 192, 192), 's'}, {RGB(255, 255, 255), 'w'}});
    }
    // Sets the state directly, so no mouse press starts a timer or scrolls the box. Both fields
    // are written on each call, which keeps a case independent of the one before it.
    std::string button_grid(sgui::TFPScrollButton* b, bool pressed, bool enabled)
    {
        b->pressed = pressed;
        b->SetEnabled(enabled);
        ui.run_pending();
        b->paint_now();
        // In form coordinates: the button's bar sits inside the box.
        TPoint at = b->Parent()->ClientToScreen(TPoint(b->Left(), b->Top()));
        TPoint origin = form->ClientToScreen(TPoint(0, 0));
        const int x = at.x - origin.x, y = at.y - origin.y;
        return test::ui_harness::grid(form->Handle(), RECT{x, y, x + 15, y + 15},
                                      {{0, '#'}, {GetSysColor(COLOR_BTNFACE), '.'}, {RGB(20, 20, 20), 'd'},
                                       {RGB(240, 240, 240), 'l'}, {RGB(192, 192, 192), 's'}});
    }
};

// The face colour hides the frames' light edges: only the dark ones show.
TEST_F(ScrollBoxPixels, ArrowTriangles)
{
    add_rows(50);
    add_row(box, 0, 0, 1000, 20);
    struct Case {
        const char* name;
        sgui::TFPScrollButton* button;
        bool pressed, enabled;
        const char* grid;
    };
    // Pressing moves the triangle one pixel right and down, for the down arrow from rows 4..10 to
    // 5..11, and swaps the dark edges to the left and top. Disabling keeps the shape and place and
    // turns black into the 192 grey.
    const Case cases[] = {
        Case{"down", box->vbar->forward_button, false, true,
         "..............d\n"
         "..............d\n"
         "..............d\n"
         "..............d\n"
         "...#########..d\n"
         "....#######...d\n"
         "....#######...d\n"
         ".....#####....d\n"
         "......###.....d\n"
         "......###.....d\n"
         ".......#......d\n"
         "..............d\n"
         "..............d\n"
         "..............d\n"
         ".dddddddddddddd\n"},
        Case{"down pressed", box->vbar->forward_button, true, true,
         "dddddddddddddd.\n"
         "d..............\n"
         "d..............\n"
         "d..............\n"
         "d..............\n"
         "d...#########..\n"
         "d....#######...\n"
         "d....#######...\n"
         "d.....#####....\n"
         "d......###.....\n"
         "d......###.....\n"
         "d.......#......\n"
         "d..............\n"
         "d..............\n"
         "d..............\n"},
        Case{"up", box->vbar->back_button, false, true,
         "..............d\n"
         "..............d\n"
         "..............d\n"
         ".......#......d\n"
         "......###.....d\n"
         "......###.....d\n"
         ".....#####....d\n"
         "....#######...d\n"
         "....#######...d\n"
         "...#########..d\n"
         "..............d\n"
         "..............d\n"
         "..............d\n"
         "..............d\n"
         ".dddddddddddddd\n"},
        Case{"right", box->hbar->forward_button, false, true,
         "..............d\n"
         "..............d\n"
         "..............d\n"
         "....#.........d\n"
         "....###.......d\n"
         "....####......d\n"
         "....######....d\n"
         "....#######...d\n"
         "....######....d\n"
         "....####......d\n"
         "....###.......d\n"
         "....#.........d\n"
         "..............d\n"
         "..............d\n"
         ".dddddddddddddd\n"},
        Case{"left pressed", box->hbar->back_button, true, true,
         "dddddddddddddd.\n"
         "d..............\n"
         "d..............\n"
         "d..............\n"
         "d.........#....\n"
         "d.......###....\n"
         "d......####....\n"
         "d....######....\n"
         "d...#######....\n"
         "d....######....\n"
         "d......####....\n"
         "d.......###....\n"
         "d.........#....\n"
         "d..............\n"
         "d..............\n"},
        Case{"down disabled", box->vbar->forward_button, false, false,
         "..............d\n"
         "..............d\n"
         "..............d\n"
         "..............d\n"
         "...sssssssss..d\n"
         "....sssssss...d\n"
         "....sssssss...d\n"
         ".....sssss....d\n"
         "......sss.....d\n"
         "......sss.....d\n"
         ".......s......d\n"
         "..............d\n"
         "..............d\n"
         "..............d\n"
         ".dddddddddddddd\n"}};
    for (const Case& c : cases) EXPECT_EQ(button_grid(c.button, c.pressed, c.enabled), c.grid) << c.name;
}

TEST_F(ScrollBoxPixels, CornerSquareIsWhite)
{
    box->Repaint();
    ui.run_pending();
    // The square runs from (183, 133) to the corner; the bars cover its top
    // row and left column but one pixel, and it covers the frame's corner.
    std::string expected = ".....\n.....\n";
    // The horizontal bar covers x up to 183 on its rows 134..148, so white starts at 184 there. On
    // row 149, below the bar, it starts at 183.
    for (int y = 134; y < 149; ++y) expected += "...ww\n";
    expected += "..www\n";
    EXPECT_EQ(grid_of(box, RECT{181, 132, 186, 150}), expected);
    EXPECT_EQ(grid_of(box, RECT{197, 147, 200, 150}), "www\nwww\nwww\n");
}

TEST_F(ScrollBoxPixels, BodyPaintsOnlyTheChildrenInView)
{
    sgui::TFPScrollBox* b = make_box(30, 30, true);  // body 13 x 28
    const TColor colours[] = {clRed, clBlue, TColor(RGB(0, 255, 0))};
    std::vector<sb_row*> rows;
    for (int i = 0; i < 6; ++i) rows.push_back(add_row(b, 0, 10 * i, 13, 10, colours[i % 3]));
    // The view covers 15..43: the lower 5 pixels of row 1, all 10 of rows 2 and 3 and the upper 3
    // of row 4, which together fill the 28.
    b->scroll_to_y(15);  // rows 1 (partly), 2, 3 and 4 (partly) in view
    // Adding and scrolling may have painted rows already, so the counts restart before the single
    // direct on_paint.
    for (sb_row* r : rows) r->paints = 0;
    b->body->on_paint();
    std::vector<int> paints;
    for (sb_row* r : rows) paints.push_back(r->paints);
    EXPECT_EQ(paints, (std::vector<int>{0, 1, 1, 1, 1, 0}));
    auto lines = [](const char* row, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += std::string(row) + "\n";
        return out;
    };
    EXPECT_EQ(test::ui_harness::grid(b->body->bitmap->Canvas()->Handle(), RECT{0, 0, 4, 28},
                                     {{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}, {RGB(0, 255, 0), 'g'},
                                      {GetSysColor(COLOR_BTNFACE), '.'}}),
              lines("bbbb", 5) + lines("gggg", 10) + lines("rrrr", 10) + lines("bbbb", 3));
}

}  // namespace
