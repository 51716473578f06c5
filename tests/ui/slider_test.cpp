// Sliders: the shown number, steps, dragging with and without the fine
// mode, typed entry with Enter and Esc, the bound setting and the
// exponential travel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/app_globals.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/settings_registry.h"
#include "foundation/settings/setting_values.h"
#include "platform/user/messages.h"
#include "support/program_folder_scope.h"
#include "support/test_services.h"
#include "support/ui_harness.h"
#include "ui/slider.h"

namespace {

// Sliders are placed on a shown form and driven by queued mouse messages, which take effect in
// ui.run_pending, or by direct calls to handlers such as on_key. A replaced service object keeps
// the slider that last asked for the keys in key_receiver, and the fixture's changes vector
// collects the value at each on_change. The services must be installed before a slider exists and
// stay installed until the form is deleted, because a slider being deleted gives up the keys
// through them.
struct slider_services : test::test_services {
    paint::i_key_entry* key_receiver = nullptr;
    void set_key_entry_slider(paint::i_key_entry* s) override { key_receiver = s; }
    // Clears the receiver only when it is the caller, so deleting one slider cannot end another
    // slider's typing.
    void forget_key_entry(paint::i_key_entry* s) override
    {
        if (key_receiver == s)
            key_receiver = nullptr;
    }
};

class Sliders : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = paint::install_services(&app);
        form = new TForm(&ui.app());
        form->SetBounds(0, 0, 300, 100);
        form->Show();
    }
    void TearDown() override
    {
        delete form;
        // key_state is global, so a Shift left set here would slow the drags of later tests.
        key_state[key_state_shift] = 0;
        paint::install_services(previous);
    }
    // A slider 210 wide: its travel runs from x = 5 to 205.
    template <class Slider = sgui::TFPSlider>
    Slider* slider()
    {
        auto* s = new Slider(form);
        s->SetParent(form);
        s->SetBounds(10, 10, 210, 20);
        s->on_resized();
        // Copies the value at the moment of the call, so two callbacks with the same value stay
        // two entries. Sliders of one test share the vector.
        s->on_change = [this](sgui::TFPSlider* from) { changes.push_back(from->value); };
        return s;
    }
    static void press(sgui::TFPSlider* s, const std::vector<int>& keys)
    {
        for (int vk : keys) s->on_key(vk);
    }

    test::program_folder_scope folder;
    test::ui_harness ui;
    slider_services app;
    paint::app_services* previous = nullptr;
    TForm* form = nullptr;
    std::vector<double> changes;
};

TEST_F(Sliders, ShowsTheValueInDisplayUnitsCutToThePrecision)
{
    struct Case {
        double min, max, display_max, precision;
        const char* unit;
        double value;
        const char* shown;
    };
    // The shown number is value / max * display_max, cut and not rounded to 1 / precision: 0.1234
    // gives 12.34 and then 12.3, 0.1299 at precision 1 gives 12. The value 7 is first held to the
    // maximum 1, hence 100.
    for (const Case& c : {Case{0, 1, 100, 10, "", 0.5, "50"}, Case{0, 1, 100, 10, "", 0.1234, "12.3"},
                          Case{0, 1, 100, 1, "%", 0.1299, "12%"}, Case{0, 255, 255, 10, "", 77, "77"},
                          Case{0, 1, 100, 10, "", 7, "100"}}) {
        sgui::TFPSlider* s = slider();
        s->set_range(c.min, c.max);
        s->display_max = c.display_max;
        s->precision = c.precision;
        s->unit = c.unit;
        s->set_value(c.value);
        EXPECT_EQ(s->value_text(s->value).str(), c.shown) << c.value;
    }
    EXPECT_TRUE(changes.empty());  // set_value never calls back
}

TEST_F(Sliders, StepsCutTowardZero)
{
    sgui::TFPSlider* s = slider();
    s->set_int_range(0, 10);
    EXPECT_EQ(s->step, 1);
    EXPECT_EQ(s->display_max, 10);
    s->set_value(2.9);
    EXPECT_EQ(s->value, 2);
    s->set_value(-4);
    EXPECT_EQ(s->value, 0);
    // Ten units over 200 pixels are 20 pixels each, so a stride of 7 lands mostly between steps: x
    // = 26 is 1.05 and must become 1.
    for (int x = 5; x <= 205; x += 7) {
        ui.down(s, x, 10);
        ui.run_pending();
        ui.up(s, x, 10);
        ui.run_pending();
        EXPECT_EQ(s->value, std::trunc(s->value)) << x;
    }
    EXPECT_EQ(s->x_from_value(5), 105);
}

TEST_F(Sliders, DraggingFollowsThePointerAndShiftSlowsItFromWhereItWasPressed)
{
    sgui::TFPSlider* s = slider();  // 0..100 over 200 pixels: 2 pixels a unit
    ui.down(s, 45, 10);
    ui.run_pending();
    EXPECT_EQ(app.key_receiver, s);
    EXPECT_DOUBLE_EQ(s->value, 20);
    ui.move(s, 85, 10);
    ui.run_pending();
    EXPECT_DOUBLE_EQ(s->value, 40);
    key_state[key_state_shift] = 1;  // Shift pressed halfway
    // A move without travel lets the slider see Shift and take x = 85, value 40 as the start of
    // the slow part. The value stays, so no callback comes.
    ui.move(s, 85, 10);
    ui.run_pending();
    ui.move(s, 165, 10);
    ui.run_pending();              // 80 pixels at one eighth: 10 pixels, 5 units
    EXPECT_DOUBLE_EQ(s->value, 45);
    key_state[key_state_shift] = 0;
    ui.move(s, 125, 10);
    ui.run_pending();
    EXPECT_DOUBLE_EQ(s->value, 60);
    ui.up(s, 125, 10);
    ui.run_pending();
    EXPECT_EQ(app.key_receiver, nullptr);
    EXPECT_FALSE(s->dragging);
    // each change, then the end of the drag
    EXPECT_EQ(changes, (std::vector<double>{20, 40, 45, 60, 60}));
}

TEST_F(Sliders, TypedNumbersAreInDisplayUnitsEnterSetsEscKeeps)
{
    // The commit of a bound slider also writes the global new_image_resolution, so the registry
    // exists for this test and the old value is kept to be put back.
    settings_registry = new paint::c_config;
    settings_registry->load();
    const double resolution = paint::new_image_resolution;
    struct Case {
        const char* name;
        bool right_click;  // else a key while the slider has the keys
        std::vector<int> keys;
        double value;
        std::vector<double> changes;
    };
    // With the shown range 0 to 100, typed 25 is stored as 0.25 and a leading point followed by 5
    // as 0.005; 7, 0xBE, 5 gives 0.075, so 0xBE counts as the decimal point. A is no digit, so
    // Enter finds nothing to set and calls nothing back.
    for (const Case& c : {Case{"enter", true, {'2', VK_NUMPAD0 + 5, VK_RETURN}, 0.25, {0.25}},
                          Case{"pad point", true, {VK_DECIMAL, '5', VK_RETURN}, 0.005, {0.005}},
                          Case{"esc", true, {'9', '0', VK_ESCAPE}, 0.5, {}},
                          Case{"key starts typing", false, {'7', 0xBE, '5', VK_RETURN}, 0.075, {0.075}},
                          Case{"nothing typed", true, {'A', VK_RETURN}, 0.5, {}}}) {
        SCOPED_TRACE(c.name);
        changes.clear();
        sgui::TFPSlider* s = slider();
        s->set_range(0, 1);
        s->Tag = setting::new_image_resolution;  // the new-image resolution, a number setting
        s->set_value(0.5);
        if (c.right_click) {
            ui.down(s, 10, 10, 3);
            ui.run_pending();
            ui.up(s, 10, 10, 3);
            ui.run_pending();
        } else {
            // The test itself names the slider as receiver here, the state in which a digit starts
            // typing without a right click.
            app.key_receiver = s;
            s->on_key(VK_SHIFT);  // Shift alone starts nothing
            EXPECT_EQ(s->input_state, sgui::TFPSlider::idle_input);
        }
        // The last key is held back so that the typing state can be checked before Enter or Esc
        // ends it.
        press(s, std::vector<int>(c.keys.begin(), c.keys.end() - 1));
        EXPECT_EQ(s->input_state, sgui::TFPSlider::typing_input);
        EXPECT_EQ(app.key_receiver, s);
        s->on_key(c.keys.back());
        EXPECT_EQ(s->input_state, sgui::TFPSlider::idle_input);
        EXPECT_EQ(app.key_receiver, nullptr);
        EXPECT_DOUBLE_EQ(s->value, c.value);
        EXPECT_EQ(changes, c.changes);
        if (!c.changes.empty()) {
            EXPECT_DOUBLE_EQ(paint::new_image_resolution, c.value);
        }
        paint::new_image_resolution = resolution;
    }

    // a left click commits what was typed
    changes.clear();
    sgui::TFPSlider* s = slider();
    ui.down(s, 10, 10, 3);
    ui.run_pending();
    ui.up(s, 10, 10, 3);
    ui.run_pending();
    press(s, {'3', '0'});
    EXPECT_DOUBLE_EQ(s->typed_value, 30);
    // A drag to x = 150 would give 72.5; the value 30 and a single callback show that this click
    // does nothing but commit.
    ui.down(s, 150, 10);
    ui.run_pending();
    ui.up(s, 150, 10);
    ui.run_pending();
    EXPECT_DOUBLE_EQ(s->value, 30);
    EXPECT_EQ(changes, (std::vector<double>{30}));
    delete settings_registry;
    settings_registry = nullptr;
    paint::new_image_resolution = resolution;
}

TEST_F(Sliders, ASliderDeletedWhileItHoldsTheKeysLeavesNoReceiver)
{
    // typing, then dragging: a hidden panel deletes its slider in idle
    for (bool typing : {true, false}) {
        SCOPED_TRACE(typing ? "typing" : "dragging");
        sgui::TFPSlider* s = slider();
        if (typing) {
            ui.down(s, 10, 10, 3);
            ui.run_pending();
            press(s, {'4'});
        } else {
            ui.down(s, 50, 10);
            ui.run_pending();
        }
        ASSERT_EQ(app.key_receiver, s);
        delete s;
        EXPECT_EQ(app.key_receiver, nullptr);
    }

    // another slider's typing is left alone
    sgui::TFPSlider* typing = slider();
    sgui::TFPSlider* other = slider();
    typing->on_right_down(0, 0, 0);
    delete other;
    EXPECT_EQ(app.key_receiver, typing);
}

TEST_F(Sliders, TheExponentialSliderGivesTheLowEndMostOfTheTravel)
{
    auto* s = slider<sgui::TFPSlider2>();
    s->set_range(1, 500);
    ASSERT_EQ(s->table.size(), 1600u);  // 8 entries a pixel of 200
    EXPECT_DOUBLE_EQ(s->table_max, std::pow(1.04, 100.0 * 1599 / 1600) - 1);  // about 49.4
    EXPECT_DOUBLE_EQ(s->value_from_x(5), 1);
    EXPECT_DOUBLE_EQ(s->value_from_x(300), 500);
    // Entry 800 of 1600 is 1.04^50 - 1, about 6.1 of 49.4, which puts the middle near 63; an even
    // scale would give 250.5.
    const double middle = s->value_from_x(105);
    EXPECT_LT(middle, 100);
    EXPECT_GT(middle, 1);
    // One entry covers an eighth of a pixel, so going to a value and back may lose up to 0.125;
    // 204.875 is the last entry.
    for (double x : {5.0, 40.0, 105.0, 180.0, 204.875})
        EXPECT_NEAR(s->x_from_value(s->value_from_x(x)), x, 0.125) << x;
    EXPECT_DOUBLE_EQ(s->x_from_value(1000), 5 + 1599 / 8.0);

    // ten pixels or less: no table, and the value stays
    s->set_value(42);
    s->SetBounds(10, 10, 10, 20);
    s->on_resized();
    EXPECT_TRUE(s->table.empty());
    EXPECT_DOUBLE_EQ(s->value_from_x(3), 42);
}

}  // namespace
