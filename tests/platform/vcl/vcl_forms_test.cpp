// The class library on the headless screen: modal loops with idle and
// timers, scripted modal answers, the application loop, panels, speed
// buttons with BMP glyphs, graphic children and menu items.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/gdi/bmp_file.h"
#include "platform/gdi/text.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/panel.h"
#include "platform/vcl/timer.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/message_box.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace {

// Runs forms, the application loop, panels, speed buttons, menu items and canvases against a
// headless screen with a virtual clock. Modal forms and message boxes need an expectation
// registered beforehand, and one that matches none raises a failure. Input is injected into the
// screen and takes effect when the pending work or a modal loop handles it; the tests then check
// handler counts, bounds or pixels read back from the window. The bitmap and canvas tests draw in
// memory and need no screen.
class VclTest : public ::testing::Test {
protected:
    test::ui_harness ui;
};

TEST_F(VclTest, ModalForm_IdleKeepsRunningAndTimersFireOnTheVirtualClock)
{
    TForm* form = new TForm(&ui.app());
    form->SetCaption("Progress");
    TTimer* timer = new TTimer(form);
    timer->SetInterval(100);
    int ticks = 0, idles = 0;
    // Ticks are measured from here, so the test does not depend on where the clock stands at the
    // start.
    std::uint32_t start = ui.screen().time();
    std::vector<std::uint32_t> tick_times;
    timer->OnTimer = [&](TObject*) {
        tick_times.push_back(ui.screen().time() - start);
        if (++ticks == 3)
            form->ModalResult = mrOk;
    };
    ui.app().OnIdle = [&](TObject*, bool& done) {
        ++idles;
        // Reports that there is no more idle work, which lets the loop wait for the next event.
        done = true;
    };
    ui.screen().expect_modal_run("Progress");
    EXPECT_EQ(form->ShowModal(), mrOk);
    // The clock is virtual, so the times can be compared exactly. The number of idle calls is only
    // bounded from below.
    EXPECT_EQ(tick_times, (std::vector<std::uint32_t>{100, 200, 300}));
    EXPECT_GE(idles, 3);
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(ui.screen().expectations_left(), 0u);
}

TEST_F(VclTest, ModalForm_DisablesOtherWindowsWhileItRuns)
{
    TForm* main = new TForm(&ui.app());
    main->Show();
    TForm* dialog = new TForm(&ui.app());
    dialog->SetCaption("Dialog");
    // Starts with the wrong answer, so a callback that never ran would fail the check below.
    bool main_enabled_inside = true;
    ui.screen().expect_modal_run("Dialog", [&] {
        ui.screen().after(10, [&] {
            main_enabled_inside = IsWindowEnabled(main->Handle());
            // Closing a modal form without setting a result ends ShowModal with mrCancel.
            dialog->Close();
        });
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_FALSE(main_enabled_inside);
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
}

TEST_F(VclTest, ModalAnswers_AreTakenInOrderAndSurprisesFail)
{
    TForm* form = new TForm(&ui.app());
    form->SetCaption("Canvas size");
    ui.screen().expect_modal("Canvas size", mrOk);
    // The expected text need only be part of the message: this word occurs inside the longer
    // question asked below.
    ui.screen().expect_message_box("保存", IDNO);
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(ui.app().MessageBox("変更を保存しますか", "FuboPaint", MB_YESNO), IDNO);
    try {
        // Both expectations are used up by now, so this box has none to match. The failure has to
        // name its text and its caption.
        ui.app().MessageBox("Unknown Error", "FuboPaint", MB_OK);
        FAIL() << "an unexpected message box must fail";
    } catch (const platform::headless_failure& e) {
        EXPECT_NE(std::string(e.what()).find("Unknown Error"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("FuboPaint"), std::string::npos);
    }
    // An expectation is waiting, but for another caption than "Canvas size", so showing the form
    // fails as well.
    ui.screen().expect_modal("Other", mrOk);
    EXPECT_THROW(form->ShowModal(), platform::headless_failure);
}

TEST_F(VclTest, Application_RunsUntilTerminated)
{
    struct main_form : TForm {
        explicit main_form(TComponent* owner) : TForm(owner)
        {
            // Set in the constructor, so the handler is in place when CreateForm raises the event
            // after construction.
            OnCreate = [this](TObject*) { created = true; };
        }
        bool created = false;
    };
    main_form* main;
    // Writes the new form into main, which has no value before this call. The first form created
    // this way becomes the application's main form.
    ui.app().CreateForm(main);
    ASSERT_EQ(ui.app().MainForm, main);
    EXPECT_TRUE(main->created);
    TTimer* timer = new TTimer(main);
    timer->SetInterval(50);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) {
        if (++ticks == 2)
            main->Close();  // closing the main form ends the program
    };
    ui.app().Run();
    EXPECT_TRUE(ui.app().Terminated);
    EXPECT_EQ(ticks, 2);
}

TEST_F(VclTest, Panel_PaintsItsBevelsAndChildrenAlign)
{
    TForm* form = new TForm(&ui.app());
    form->SetBounds(0, 0, 100, 80);
    TPanel* top = new TPanel(form);
    top->SetHeight(20);
    top->SetAlign(alTop);
    top->SetParent(form);
    TPanel* rest = new TPanel(form);
    rest->SetAlign(alClient);
    rest->SetBevelOuter(bvLowered);
    rest->SetParent(form);
    form->Show();
    ui.run_pending();
    EXPECT_EQ(top->BoundsRect(), TRect(0, 0, 100, 20));
    // The top panel keeps its height of 20 and takes the full width; the client panel gets what is
    // left, 100 × 60.
    EXPECT_EQ(rest->BoundsRect(), TRect(0, 20, 100, 80));
    HWND h = rest->Handle();
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW),
             face = GetSysColor(COLOR_BTNFACE);
    // Lowered: dark on the top and left, light on the bottom and right.
    EXPECT_EQ(test::ui_harness::grid(h, RECT{0, 0, 4, 3}, {{light, 'L'}, {dark, 'D'}, {face, '.'}}),
              "DDDD\n"
              "D...\n"
              "D...\n");
    // The last pixel of the 100 × 60 panel, in its bottom right corner.
    EXPECT_EQ(platform::read_window_pixel(h, 99, 59), light);
    form->SetBounds(0, 0, 120, 90);
    // Changing the form's size aligns the children at once, without running pending work.
    EXPECT_EQ(rest->BoundsRect(), TRect(0, 20, 120, 90));
}

// A small 24-bit BMP: a 4 × 2 glyph with a green transparent background and
// one red pixel at (1, 0).
std::vector<unsigned char> glyph_bmp()
{
    // Rows are padded to a multiple of 4 bytes. Four pixels of 3 bytes make 12 already, so no
    // padding is needed, and the whole file has 54 + 2 × 12 = 78 bytes.
    const int w = 4, h = 2, stride = 12;
    std::vector<unsigned char> d(54 + stride * h, 0);
    // Writes the lowest byte first, as the format wants it: 54 becomes 36 00 00 00 in hex.
    auto put32 = [&](int at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            d[std::size_t(at + i)] = (unsigned char)(v >> (8 * i));
    };
    d[0] = 'B';
    d[1] = 'M';
    put32(2, unsigned(d.size()));
    // The pixels start after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    d[26] = 1;
    d[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &d[std::size_t(54 + y * stride + x * 3)];
            // Bytes are stored as blue, green, red, so 0, 255, 0 is pure green.
            p[0] = 0;
            p[1] = 255;
            p[2] = 0;
        }
    // Bottom-up: file row 1 is the top row.
    unsigned char* red = &d[std::size_t(54 + 1 * stride + 1 * 3)];
    // Offset 54 + 12 + 3 = 69 is the second pixel of the top row; the last of its three bytes is
    // the red one.
    red[0] = 0;
    red[1] = 0;
    red[2] = 255;
    return d;
}

TEST_F(VclTest, SpeedButton_DrawsItsBmpGlyphTransparentlyAndClicks)
{
    test::temp_dir dir;
    std::string path = dir.file("glyph.bmp");
    {
        std::vector<unsigned char> bytes = glyph_bmp();
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before LoadFromFile reads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    TForm* form = new TForm(&ui.app());
    form->SetBounds(0, 0, 60, 40);
    TSpeedButton* button = new TSpeedButton(form);
    button->SetBounds(10, 10, 24, 22);
    button->SetParent(form);
    button->Glyph()->LoadFromFile(path.c_str());
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    ui.run_pending();
    HWND h = form->Handle();
    // The glyph sits in the middle: (24 - 4) / 2 = 10, (22 - 2) / 2 = 10.
    int gx = 10 + 10, gy = 10 + 10;
    EXPECT_EQ(platform::read_window_pixel(h, gx + 1, gy), RGB(255, 0, 0));
    // The glyph's own corner pixel is green in the file; seeing the button's face here proves the
    // background was left out.
    EXPECT_EQ(platform::read_window_pixel(h, gx, gy), GetSysColor(COLOR_BTNFACE));
    ui.down(button, 5, 5);
    ui.move(button, 40, 5);   // out and back in: still one click on release inside
    ui.move(button, 6, 6);
    ui.up(button, 6, 6);
    ui.run_pending();
    EXPECT_EQ(clicks, 1);
    ui.down(button, 5, 5);
    // (50, 50) is outside the 24 × 22 button, so this release does not count as a click.
    ui.up(button, 50, 50);
    ui.run_pending();
    EXPECT_EQ(clicks, 1);
}

TEST(BmpFile, DamagedFilesGiveAnErrorNotACrash)
{
    std::vector<unsigned char> good = glyph_bmp();
    std::string error;
    // The undamaged file has to load first, otherwise the failures below would prove nothing about
    // the damage.
    HBITMAP ok = platform::read_bmp(good, &error);
    ASSERT_NE(ok, nullptr) << error;
    DeleteObject(ok);
    struct damage {
        const char* name;
        std::size_t at;
        unsigned char value;
        std::size_t truncate;
    };
    // Bytes 21 and 13 are the highest bytes of the width and the pixel offset, so one changed byte
    // makes either value enormous. The truncating cases write back the B that is there already and
    // only cut the 78 bytes: at 60 the pixels break off, at 20 the header does.
    const damage cases[] = {
        {"wrong magic", 0, 'X', 0},
        {"huge width", 21, 0x7F, 0},
        {"pixel offset past the end", 13, 0x10, 0},
        {"unsupported depth", 28, 7, 0},
        {"truncated pixels", 0, 'B', 60},
        {"truncated header", 0, 'B', 20},
    };
    for (const damage& d : cases) {
        std::vector<unsigned char> bad = good;
        bad[d.at] = d.value;
        if (d.truncate)
            bad.resize(d.truncate);
        // Cleared each time so that a message from the previous case cannot pass for this one.
        error.clear();
        EXPECT_EQ(platform::read_bmp(bad, &error), nullptr) << d.name;
        EXPECT_FALSE(error.empty()) << d.name;
    }
    TBitmap bitmap;
    // A bitmap object reports a failed load by throwing, while read_bmp returns null and fills in
    // the error.
    EXPECT_THROW(bitmap.LoadFromFile("/nonexistent/glyph.bmp"), Exception);
}

TEST_F(VclTest, GraphicChild_GetsEveryMouseMessageUntilTheButtonComesUp)
{
    struct probe : TGraphicControl {
        using TGraphicControl::TGraphicControl;
        // Records the events in the order they arrive, with positions relative to the control
        // itself.
        std::vector<std::string> seen;
        void MouseDown(TMouseButton, TShiftState, int x, int y) override { seen.push_back("down " + pos(x, y)); }
        void MouseMove(TShiftState, int x, int y) override { seen.push_back("move " + pos(x, y)); }
        void MouseUp(TMouseButton, TShiftState, int x, int y) override { seen.push_back("up " + pos(x, y)); }
        static std::string pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    };
    TForm* form = new TForm(&ui.app());
    form->SetBounds(0, 0, 100, 100);
    probe* p = new probe(form);
    p->SetBounds(20, 20, 30, 30);
    p->SetParent(form);
    form->Show();
    ui.run_pending();
    ui.move(form, 25, 25);       // a hover reaches the child too
    ui.run_pending();
    ui.move(form, 5, 5);         // outside: nothing for the child
    ui.down(form, 30, 30);
    ui.move(form, 90, 2);        // still the child's, in its coordinates
    ui.up(form, 90, 2);
    ui.move(form, 90, 3);        // released: not the child's any more
    ui.run_pending();
    // The child sits at (20, 20), so the form's (25, 25) is its (5, 5) and (90, 2) becomes (70,
    // -18). The moves to (5, 5) and (90, 3) leave no entry, since the button is not held and they
    // are outside.
    EXPECT_EQ(p->seen, (std::vector<std::string>{"move 5,5", "down 10,10", "move 70,-18", "up 70,-18"}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(MenuItem, ClickRunsTheHandlerOnlyWhenEnabled)
{
    TMenuItem root(nullptr);
    int clicks = 0;
    auto* item = new TMenuItem(&root);
    item->Caption = "Open";
    item->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, item);
        ++clicks;
    };
    root.Add(item);
    EXPECT_EQ(root.Count(), 1);
    EXPECT_EQ(item->Parent(), &root);
    root.Items(0)->Click();
    item->Enabled = false;
    // Calling Click directly does not get round the disabled state, so the count stays at 1.
    item->Click();
    EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

TEST_F(VclTest, MessageBoxForm_RunsWhenTheTestLetsItAndAnswersKeys)
{
    struct key_case {
        UINT flags;
        unsigned vk;
        int expected;
    };
    // A Yes/No box has no Cancel button, and Escape answers No there.
    for (const key_case& c : {key_case{MB_OKCANCEL, VK_RETURN, IDOK}, key_case{MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
                              key_case{MB_YESNO, VK_ESCAPE, IDNO}}) {
        // Both lambdas refer to the loop variable, which works because they run inside
        // run_message_box, before this iteration ends.
        ui.screen().expect_modal_run("Question", [&] { ui.screen().after(5, [&] { ui.screen().key_down(c.vk); }); });
        EXPECT_EQ(platform::run_message_box("Save the picture?\nIt was changed.", "Question", c.flags), c.expected);
    }
}

}  // namespace

namespace {

TEST_F(VclTest, Application_ActivationEventsAndTheMessageHook)
{
    int activations = 0, deactivations = 0, swallowed = 0;
    ui.app().OnActivate = [&](TObject*) { ++activations; };
    ui.app().OnDeactivate = [&](TObject*) { ++deactivations; };
    TForm* form = new TForm(&ui.app());
    form->Show();
    ui.run_pending();
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(ui.app().Active());
    platform::surface_id s = platform::window_surface_id(form->Handle());
    ui.screen().activate(s, false);
    ui.run_pending();
    EXPECT_EQ(deactivations, 1);
    EXPECT_FALSE(ui.app().Active());
    ui.screen().activate(s, true);
    ui.run_pending();
    EXPECT_EQ(activations, 2);

    // The message hook sees queued messages first and may keep them.
    int clicks = 0;
    form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++clicks; };
    ui.app().OnMessage = [&](MSG& msg, bool& handled) {
        // Alt on its own arrives as a system key message. Setting handled keeps it from being
        // dispatched, while the mouse messages pass through to the form.
        if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_MENU) {
            handled = true;
            ++swallowed;
        }
    };
    ui.screen().key_down(VK_MENU);
    ui.down(form, 5, 5);
    ui.up(form, 5, 5);
    // Three calls for the three injected events: the key, the press and the release.
    ui.app().HandleMessage();
    ui.app().HandleMessage();
    ui.app().HandleMessage();
    EXPECT_EQ(swallowed, 1);
    EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

TEST_F(VclTest, ControlCanvas_MeasuresWithTheDefaultFontWithOrWithoutAWindow)
{
    // The reference: the class library's default font on a plain memory context.
    TFont font;
    HDC reference = CreateCompatibleDC(nullptr);
    // The previous font is kept so that it can be selected again at the end; a font must not be
    // deleted while a context still uses it.
    HGDIOBJ old = SelectObject(reference, font.Handle());
    const auto measure = [&](const char* text) {
        SIZE size{};
        GetTextExtentPoint32A(reference, text, int(std::strlen(text)), &size);
        return int(size.cx);
    };
    const char* const texts[] = {"start", "(名前はまだない。 1) w=800 h=800 72dpi", "W"};

    TForm* form = new TForm(&ui.app());
    // Without a parent the control has no window, so its canvas has to measure text without one.
    auto* control = new TCustomControl(form);  // no window yet
    for (const char* text : texts) {
        EXPECT_GT(measure(text), 0) << text;
        EXPECT_EQ(control->Canvas()->TextWidth(text), measure(text)) << text;
    }
    control->SetParent(form);
    form->Show();
    // Makes sure the second round really measures with a window, and does not just repeat the
    // first.
    ASSERT_TRUE(control->HandleAllocated());
    for (const char* text : texts)
        EXPECT_EQ(control->Canvas()->TextWidth(text), measure(text)) << text;
    EXPECT_LT(control->Canvas()->TextWidth("start"), control->Canvas()->TextWidth("start start"));
    SelectObject(reference, old);
    DeleteDC(reference);
}

TEST(Canvas, MergePenNotWithTheBlackPenDrawnTwiceRestores)
{
    TBitmap bitmap;
    bitmap.SetSize(12, 8);
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(clYellow);
    c->FillRect(TRect(0, 0, 12, 8));
    c->Brush()->SetColor(clNavy);
    // Two backgrounds, navy on the left and yellow on the right, so the figure has to restore
    // different colours.
    c->FillRect(TRect(0, 0, 6, 8));
    auto snapshot = [&] {
        std::vector<TColor> px;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                px.push_back(c->Pixel(x, y));
        return px;
    };
    std::vector<TColor> before = snapshot();
    c->Pen()->SetColor(clBlack);
    // This mode combines the pen with the inverted background. Black adds no bits, so each stroke
    // simply inverts what is there, and a second stroke inverts it back.
    c->Pen()->SetMode(pmMergePenNot);
    // A filled rectangle would paint over the inside, and drawing it again could not bring that
    // back.
    c->Brush()->SetStyle(bsClear);
    auto figure = [&] {
        c->Rectangle(2, 1, 10, 7);
        c->MoveTo(0, 0);
        c->LineTo(11, 7);
        TPoint tri[3] = {TPoint(3, 3), TPoint(8, 3), TPoint(5, 6)};
        // The last argument is the index of the final point, so 2 covers all three.
        c->Polyline(tri, 2);
    };
    figure();
    // (2, 5) is on the rectangle's left edge and on no other line, so it is inverted once: navy
    // 0x800000 becomes 0x7FFFFF.
    EXPECT_EQ(c->Pixel(2, 5), TColor(ColorToRGB(clNavy) ^ 0xFFFFFF));
    EXPECT_NE(snapshot(), before);
    figure();
    // Pixels where lines cross are inverted more than once per figure, but over two identical
    // figures the number is even everywhere.
    EXPECT_EQ(snapshot(), before);
}

TEST(Canvas, PenAndBrushGoingBackAndForthKeepTheirHandlesAndDrawEachColour)
{
    // A button's edges and a row's background switch between two colours
    // on every paint: each colour draws as itself, also after a third
    // colour took the place of the older, and the two handles of a back
    // and forth are made once.
    TBitmap bitmap;
    bitmap.SetSize(10, 6);
    TCanvas* c = bitmap.Canvas();
    TPen* pen = c->Pen();
    TBrush* brush = c->Brush();
    struct step {
        TColor pen_colour, brush_colour;
    };
    // Steps 0 to 3 go back and forth between two looks, step 4 brings in a third, and steps 5 and
    // 6 share a pen colour while the brush changes.
    const step steps[] = {{clRed, clWhite}, {clBlue, clNavy}, {clRed, clWhite}, {clBlue, clNavy},
                          {clGreen, clYellow}, {clRed, clWhite}, {clRed, clNavy}};
    std::vector<HPEN> pens;
    std::vector<HBRUSH> brushes;
    for (const step& s : steps) {
        brush->SetColor(s.brush_colour);
        c->FillRect(TRect(0, 0, 10, 6));
        pen->SetColor(s.pen_colour);
        c->MoveTo(0, 2);
        c->LineTo(10, 2);
        c->MoveTo(4, 0);
        c->LineTo(4, 6);
        // (1, 2) is on the horizontal line, (4, 5) on the vertical one, and (8, 4) on neither, so
        // it shows the background.
        EXPECT_EQ(c->Pixel(1, 2), TColor(ColorToRGB(s.pen_colour)));
        EXPECT_EQ(c->Pixel(4, 5), TColor(ColorToRGB(s.pen_colour)));
        EXPECT_EQ(c->Pixel(8, 4), TColor(ColorToRGB(s.brush_colour)));
        pens.push_back(pen->Handle());
        brushes.push_back(brush->Handle());
        EXPECT_TRUE(pen->Keeps(pens.back()));
        EXPECT_TRUE(brush->Keeps(brushes.back()));
    }
    // Red was used in steps 0 and 2 with blue between them, so an equal handle means the red pen
    // survived the switch.
    EXPECT_EQ(pens[2], pens[0]);
    EXPECT_EQ(pens[3], pens[1]);
    EXPECT_EQ(brushes[2], brushes[0]);
    EXPECT_EQ(brushes[3], brushes[1]);
    // The same look again keeps its handle after a third one came.
    EXPECT_EQ(pens[6], pens[5]);
    // Width is part of a pen's look.
    pen->SetWidth(3);
    HPEN wide = pen->Handle();
    EXPECT_NE(wide, pens[6]);
    // The thin and the wide pen are both held now, so going back to width 1 finds the old handle
    // and the wide one is still kept.
    EXPECT_TRUE(pen->Keeps(pens[6]));
    pen->SetWidth(1);
    EXPECT_EQ(pen->Handle(), pens[6]);
    EXPECT_TRUE(pen->Keeps(wide));
}

}  // namespace
