// Pointer and key details of the desktop that need no window: the pen state
// of an event and the key symbols the key mapping names.
#include "platform/backend/gtk/gtk_input.h"
#include "platform/backend/keymap.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <cmath>

namespace platform::gtk {
namespace {

// Checks plain conversions with made-up values, without opening a window: device axes to a pen
// state, GDK state bits to modifiers, scroll events to wheel steps, and key names to the symbols
// of the key mapping. The tests are independent of each other and mostly run through a table or a
// few direct calls. The one value carried between calls is the scroll remainder, which the caller
// owns and passes in again.
TEST(GtkInput, PenStateIsKeptPerEventFromTheDeviceAxes)
{
    // Stands for an axis the device does not have. Pressure then counts as full, 1, and tilt as
    // upright, 0, so a simple pen still draws.
    const double none = std::nan("");
    // The expected state lists present, eraser, in proximity, pressure and the two tilts. A mouse
    // or touch screen gives the empty state even with a pressure of 0.5, and either the device
    // kind or the tool can make an eraser. Pressure 1.7 is cut to 1, and tilts of -3 and 2 to -1
    // and 1.
    struct {
        const char* what;
        device_kind kind;
        bool eraser_tool;
        double pressure, tilt_x, tilt_y;
        pen_state expected;
    } cases[] = {
        {"mouse", device_kind::mouse, false, 0.5, 0.1, 0.1, {}},
        {"touch screen", device_kind::other, false, 0.5, 0, 0, {}},
        {"pen", device_kind::pen, false, 0.25, -0.5, 0.75, {true, false, true, 0.25, -0.5, 0.75}},
        {"eraser end", device_kind::eraser, false, 0.6, 0, 0, {true, true, true, 0.6, 0, 0}},
        {"eraser tool on a pen device", device_kind::pen, true, 0.6, 0, 0, {true, true, true, 0.6, 0, 0}},
        {"out of range values are clamped", device_kind::pen, false, 1.7, -3, 2, {true, false, true, 1, -1, 1}},
        {"pen without pressure or tilt axes", device_kind::pen, false, none, none, none, {true, false, true, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        pen_state p = pen_from_axes(c.kind, c.eraser_tool, c.pressure, c.tilt_x, c.tilt_y);
        EXPECT_EQ(p.present, c.expected.present) << c.what;
        EXPECT_EQ(p.eraser, c.expected.eraser) << c.what;
        EXPECT_EQ(p.in_proximity, c.expected.in_proximity) << c.what;
        EXPECT_DOUBLE_EQ(p.pressure, c.expected.pressure) << c.what;
        EXPECT_DOUBLE_EQ(p.tilt_x, c.expected.tilt_x) << c.what;
        EXPECT_DOUBLE_EQ(p.tilt_y, c.expected.tilt_y) << c.what;
    }
}

TEST(GtkInput, ModifierBitsFollowTheGdkState)
{
    EXPECT_EQ(modifiers_from_state(0), 0u);
    // MOD1 is Alt, and X numbers the right button 3 and the middle one 2.
    EXPECT_EQ(modifiers_from_state(GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_BUTTON3_MASK),
              unsigned(mod_shift | mod_alt | mod_rbutton));
    // Caps Lock is set in the input but has no bit in the result, so shortcuts compare the same
    // with it on or off.
    EXPECT_EQ(modifiers_from_state(GDK_CONTROL_MASK | GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_LOCK_MASK),
              unsigned(mod_ctrl | mod_lbutton | mod_mbutton));
}

TEST(GtkInput, SmoothScrollingAddsUpToWholeNotches)
{
    // Starts from all zeros, so only the fields set below matter.
    GdkEventScroll e{};
    e.direction = GDK_SCROLL_SMOOTH;
    // Belongs to the caller and is handed to each call, so a fraction left over from one event can
    // count towards the next.
    double rest = 0;
    e.delta_y = -0.25;  // a quarter notch away from the user
    // GDK's delta is positive towards the user and the wheel's is negative there: -0.25 times -120
    // is 30, and 1.0 gives -120.
    EXPECT_EQ(wheel_delta(&e, rest), 30);
    e.delta_y = 1.0;
    EXPECT_EQ(wheel_delta(&e, rest), -120);
    // Sideways scrolling gives no wheel step, although delta_y still holds 1.0 from the step
    // before.
    e.direction = GDK_SCROLL_LEFT;
    EXPECT_EQ(wheel_delta(&e, rest), 0);
}

TEST(GtkInput, KeySymbolsOfTheKeyMapAreTheDesktopsOwn)
{
    // GDK's name for each key beside the constant the key mapping uses. Henkan and Henkan_Mode are
    // two names of one symbol. KP_9 as kp_0 + 9 and F24 as f1 + 23 check that these ranges run
    // without gaps, so a digit or function key can be found by adding to the first.
    struct {
        const char* name;
        std::uint32_t sym;
    } names[] = {
        {"BackSpace", keysym::backspace}, {"Tab", keysym::tab}, {"Return", keysym::return_key},
        {"Pause", keysym::pause}, {"Escape", keysym::escape}, {"Delete", keysym::delete_key},
        {"Kanji", keysym::kanji}, {"Muhenkan", keysym::muhenkan}, {"Henkan", keysym::henkan},
        {"Henkan_Mode", keysym::henkan}, {"Romaji", keysym::romaji}, {"Hiragana", keysym::hiragana},
        {"Katakana", keysym::katakana}, {"Hiragana_Katakana", keysym::hiragana_katakana},
        {"Zenkaku", keysym::zenkaku}, {"Hankaku", keysym::hankaku}, {"Zenkaku_Hankaku", keysym::zenkaku_hankaku},
        {"Kana_Lock", keysym::kana_lock}, {"Kana_Shift", keysym::kana_shift}, {"Eisu_Shift", keysym::eisu_shift},
        {"Eisu_toggle", keysym::eisu_toggle}, {"Home", keysym::home}, {"Left", keysym::left}, {"Up", keysym::up},
        {"Right", keysym::right}, {"Down", keysym::down}, {"Prior", keysym::prior}, {"Next", keysym::next},
        {"End", keysym::end}, {"Begin", keysym::begin}, {"Select", keysym::select}, {"Print", keysym::print},
        {"Execute", keysym::execute}, {"Insert", keysym::insert}, {"Menu", keysym::menu},
        {"Cancel", keysym::cancel}, {"Help", keysym::help}, {"Break", keysym::break_key},
        {"Mode_switch", keysym::mode_switch}, {"Num_Lock", keysym::num_lock}, {"Scroll_Lock", keysym::scroll_lock},
        {"Sys_Req", keysym::sys_req}, {"Clear", keysym::clear}, {"KP_Space", keysym::kp_space},
        {"KP_Tab", keysym::kp_tab}, {"KP_Enter", keysym::kp_enter}, {"KP_Home", keysym::kp_home},
        {"KP_Left", keysym::kp_left}, {"KP_Up", keysym::kp_up}, {"KP_Right", keysym::kp_right},
        {"KP_Down", keysym::kp_down}, {"KP_Prior", keysym::kp_prior}, {"KP_Next", keysym::kp_next},
        {"KP_End", keysym::kp_end}, {"KP_Begin", keysym::kp_begin}, {"KP_Insert", keysym::kp_insert},
        {"KP_Delete", keysym::kp_delete}, {"KP_Multiply", keysym::kp_multiply}, {"KP_Add", keysym::kp_add},
        {"KP_Separator", keysym::kp_separator}, {"KP_Subtract", keysym::kp_subtract},
        {"KP_Decimal", keysym::kp_decimal}, {"KP_Divide", keysym::kp_divide}, {"KP_0", keysym::kp_0},
        {"KP_9", keysym::kp_0 + 9}, {"KP_Equal", keysym::kp_equal}, {"F1", keysym::f1}, {"F24", keysym::f1 + 23},
        {"Shift_L", keysym::shift_l}, {"Shift_R", keysym::shift_r}, {"Control_L", keysym::control_l},
        {"Control_R", keysym::control_r}, {"Caps_Lock", keysym::caps_lock}, {"Shift_Lock", keysym::shift_lock},
        {"Meta_L", keysym::meta_l}, {"Meta_R", keysym::meta_r}, {"Alt_L", keysym::alt_l}, {"Alt_R", keysym::alt_r},
        {"Super_L", keysym::super_l}, {"Super_R", keysym::super_r}, {"ISO_Level3_Shift", keysym::level3_shift},
        {"ISO_Left_Tab", keysym::left_tab}, {"yen", keysym::yen},
    };
    // For a name it does not know GDK returns its void symbol, which equals none of these
    // constants, so a misspelt name fails and is printed.
    for (const auto& n : names)
        EXPECT_EQ(gdk_keyval_from_name(n.name), n.sym) << n.name;
}

}  // namespace
}  // namespace platform::gtk
