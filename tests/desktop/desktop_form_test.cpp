// A form of the class library with one custom control on the real desktop:
// X pointer and key input sent with xdotool reaches the control's slots in
// its own client coordinates, and what it paints is on the X screen.
#include "desktop/desktop_support.h"

#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "ui/control_bases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace desktop_test {
namespace {

using namespace platform;

// Paints itself in two colours and writes down every slot call.
class probe_control : public sgui::TWinControl2 {
public:
    explicit probe_control(TComponent* owner) : sgui::TWinControl2(owner) {}

    void on_paint() override
    {
        Canvas()->Brush()->SetColor(clBlue);
        Canvas()->FillRect(TRect(0, 0, Width(), Height()));
        Canvas()->Brush()->SetColor(clYellow);
        Canvas()->FillRect(TRect(10, 10, 30, 20));
        painted = true;
    }
    void on_left_down(int x, int y, int) override { log("down", x, y); }
    void on_left_drag(int x, int y, int) override { log("drag", x, y); }
    void on_left_up(int x, int y, int) override { log("up", x, y); }
    void on_right_down(int x, int y, int) override { log("rdown", x, y); }
    void on_pen_proximity(int lparam) override { calls.push_back("pen " + std::to_string(lparam & 0xffff)); }
    void on_key_down(int vk) override { calls.push_back("key " + std::to_string(vk)); }
    void on_char(char c) override { calls.push_back(std::string("char ") + c); }
    void on_text_input(AnsiString text) override { calls.push_back("text " + std::string(text.c_str())); }

    void log(const char* what, int x, int y)
    {
        calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string> calls;
    bool painted = false;

    bool called(const std::string& call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

// Runs the window system's messages (which pump the desktop) until done()
// holds or the time passes.
bool run_messages_until(const std::function<bool()>& done, int timeout_ms = patient_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT)
                DispatchMessageA(&msg);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        desktop()->pump(platform::input_sink(), 10);
    }
}

std::string calls_of(const probe_control& c)
{
    std::string s;
    for (const auto& call : c.calls)
        s += call + "; ";
    return s;
}

TEST(DesktopForm, CustomControlGetsRealInputAndItsPaintingIsOnTheScreen)
{
    ASSERT_TRUE(desktop());
    reset_message_queue();
    {
        TApplication app;
        auto* form = new TForm(&app);
        form->BorderStyle = bsNone;
        form->SetBounds(200, 150, 300, 200);
        form->SetCaption("fp form");
        auto* control = new probe_control(form);
        control->SetParent(form);
        control->SetBounds(40, 30, 120, 80);
        form->Show();

        // The control painted, and its pixels are on the X screen at the
        // form's client origin plus the control's place.
        screen_shot shot;
        bool shown = run_messages_until([&] {
            if (!control->painted || !take_screen_shot(shot))
                return false;
            return shot.at(200 + 40 + 5, 150 + 30 + 5) == 0x0000ff && shot.at(200 + 40 + 15, 150 + 30 + 15) == 0xffff00;
        }, 5000);
        EXPECT_TRUE(shown) << "blue " << std::hex << shot.at(245, 185) << " yellow " << shot.at(255, 195);
        EXPECT_NE(shot.at(200 + 20, 150 + 20), 0x0000ffu);  // the form around it is not the control

        auto screen = [](int x, int y) { return std::to_string(200 + 40 + x) + " " + std::to_string(150 + 30 + y); };

        // A click, then a drag that leaves the control to the left and above.
        xdo("mousemove --sync " + screen(12, 34) + " click 1");
        run_messages_until([&] { return control->called("up 12,34"); });
        EXPECT_TRUE(control->called("down 12,34")) << calls_of(*control);
        EXPECT_TRUE(control->called("up 12,34")) << calls_of(*control);

        control->calls.clear();
        xdo("mousemove --sync " + screen(20, 20) + " mousedown 1 mousemove --sync " + screen(70, 50));
        run_messages_until([&] { return control->called("drag 70,50"); });
        xdo("mousemove --sync " + screen(-10, -5) + " mouseup 1");
        run_messages_until([&] { return control->called("up -10,-5"); });
        EXPECT_TRUE(control->called("down 20,20")) << calls_of(*control);
        EXPECT_TRUE(control->called("drag 70,50")) << calls_of(*control);
        EXPECT_TRUE(control->called("drag -10,-5")) << calls_of(*control);
        EXPECT_TRUE(control->called("up -10,-5")) << calls_of(*control);

        // The click gave the control the focus: keys go to it.
        control->calls.clear();
        xdo("key b F2");
        run_messages_until([&] { return control->called("key 113"); });
        EXPECT_TRUE(control->called("key 66")) << calls_of(*control);
        EXPECT_TRUE(control->called("char b")) << calls_of(*control);
        EXPECT_TRUE(control->called("key 113")) << calls_of(*control);

        // A pen coming near over the control, then the mouse taking over.
        control->calls.clear();
        ASSERT_TRUE(put_pen_motion(window_by_title("fp form"), 40 + 50, 30 + 40, false));
        run_messages_until([&] { return control->called("pen 1"); });
        xdo("mousemove --sync " + screen(60, 45));
        run_messages_until([&] { return control->called("pen 0"); });
        EXPECT_TRUE(control->called("pen 1")) << calls_of(*control);
        EXPECT_TRUE(control->called("pen 0")) << calls_of(*control);

        // Composed text that is not one plain character arrives as the
        // input method's result.
        keyboard_layout_switch international("-layout us -variant intl");
        ASSERT_TRUE(international.ok());
        run_messages_until([] { return false; }, 100);
        control->calls.clear();
        xdo("key dead_acute e");
        run_messages_until([&] { return control->called("text \u00e9"); });
        EXPECT_TRUE(control->called("text \u00e9")) << calls_of(*control);
    }
    reset_message_queue();
}

}  // namespace
}  // namespace desktop_test
