// Binding a built layout's controls to typed fields: a row of the right
// kind is handed out; a row of another kind, or one past the table, fails
// with a message that names the layout and the row.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/exception.h"
#include "platform/vcl/label.h"
#include "platform/vcl/panel.h"
#include "platform/vcl/std_controls.h"
#include "support/ui_harness.h"
#include "ui/layout_builder.h"
#include "ui/slider.h"

namespace {

using sgui::layout_control;

constexpr auto label_row = sgui::make_layout_control<TLabel>;
constexpr auto button_row = sgui::make_layout_control<TButton>;
constexpr auto slider_row = sgui::make_layout_control<sgui::TFPSlider>;
constexpr auto panel_row = sgui::make_layout_control<TPanel>;

const layout_control rows[] = {
    {label_row, "名前", 4, 4, 40, 12},
    {panel_row, "", 0, 20, 100, 40},
    {slider_row, "", 2, 2, 90, 17, 1},
    {button_row, "OK", 4, 70, 60, 21},
};
const sgui::layout_table table{120, 100, "", rows};

struct binding_failure {
    std::string message, reason;
};

template <class T>
binding_failure failure_of(const sgui::layout_binding& binding, int row)
{
    try {
        binding.template at<T>(row);
    } catch (const Exception& e) {
        return {e.what(), e.reason()};
    }
    return {"nothing raised", ""};
}

TEST(LayoutBinding, HandsOutRowsOfTheirOwnKindAndNamesTheRowThatIsNot)
{
    test::ui_harness ui;
    std::unique_ptr<TPanel> root(sgui::build_layout_panel(table));
    const sgui::layout_binding c("TSampleObjectBase", root.get(), table);

    EXPECT_EQ(c.at<TLabel>(0)->Parent(), root.get());
    TPanel* sub = c.at<TPanel>(1);
    EXPECT_EQ(c.at<sgui::TFPSlider>(2)->Parent(), sub);
    EXPECT_EQ(c.at<TButton>(3)->ModalResult, mrOk);

    // The row an inserted table line would have shifted: a button where a
    // slider is bound, and a base class of the control built.
    const binding_failure shifted = failure_of<sgui::TFPSlider>(c, 3);
    EXPECT_EQ(shifted.reason, "layout_binding.wrong_kind");
    EXPECT_EQ(shifted.message, "layout TSampleObjectBase row 3: sgui::TFPSlider wanted, TButton built");
    EXPECT_EQ(failure_of<TControl>(c, 0).reason, "layout_binding.wrong_kind");

    for (int row : {-1, 4}) {
        const binding_failure missing = failure_of<TLabel>(c, row);
        EXPECT_EQ(missing.reason, "layout_binding.row_missing");
        EXPECT_EQ(missing.message, "layout TSampleObjectBase row " + std::to_string(row) + ": the table has 4 rows");
    }
}

}  // namespace
