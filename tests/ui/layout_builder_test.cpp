// Binding a built layout's controls to the fields its rows name: each field
// gets the control of its own row, whatever the order of the rows, with its
// parent named by field; a row naming another class's field, or a parent
// that is no earlier row, fails before any control is built, with a
// message that names the layout and the row.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <utility>

#include "platform/core/exception.h"
#include "platform/vcl/label.h"
#include "platform/vcl/panel.h"
#include "platform/vcl/std_controls.h"
#include "support/ui_harness.h"
#include "ui/layout_builder.h"
#include "ui/slider.h"

namespace {

using sgui::field;
using sgui::in;
using sgui::layout_control;

struct sample_layout {
    TLabel* Title = nullptr;
    TLabel* Note = nullptr;
    TPanel* Sub = nullptr;
    sgui::TFPSlider* Slider = nullptr;
    TButton* Boxes[2] = {};
};

struct other_layout {
    TLabel* Title = nullptr;
};

const layout_control rows[] = {
    {field<&sample_layout::Title>, "名前", 4, 4, 40, 12},
    {sgui::make_layout_control<TLabel>, "no field", 50, 4, 40, 12},
    {field<&sample_layout::Sub>, "", 0, 20, 100, 40},
    {field<&sample_layout::Slider>, "", 2, 2, 90, 17, in<&sample_layout::Sub>},
    {field<&sample_layout::Note>, "注", 4, 64, 40, 12},
    {sgui::element<&sample_layout::Boxes, 1>, "Cancel", 70, 70, 60, 21},
    {sgui::element<&sample_layout::Boxes, 0>, "OK", 4, 70, 60, 21},
};

// The same rows with the two labels and the sub-panel's child moved.
const layout_control moved_rows[] = {
    {field<&sample_layout::Note>, "注", 4, 64, 40, 12},
    {field<&sample_layout::Sub>, "", 0, 20, 100, 40},
    {sgui::element<&sample_layout::Boxes, 0>, "OK", 4, 70, 60, 21},
    {field<&sample_layout::Slider>, "", 2, 2, 90, 17, in<&sample_layout::Sub>},
    {field<&sample_layout::Title>, "名前", 4, 4, 40, 12},
    {sgui::element<&sample_layout::Boxes, 1>, "Cancel", 70, 70, 60, 21},
};

struct binding_failure {
    std::string message, reason;
};

binding_failure failure_of(const layout_control* begin, std::size_t count)
{
    test::ui_harness ui;
    const sgui::layout_table table{120, 100, "", std::span(begin, count)};
    std::unique_ptr<TPanel> root(sgui::build_layout_panel(table));
    sample_layout fields;
    try {
        sgui::bind_layout(&fields, root.get(), table);
    } catch (const Exception& e) {
        EXPECT_EQ(root->ControlCount(), 0) << "controls were built before the failure";
        EXPECT_EQ(fields.Title, nullptr) << "a field was set before the failure";
        return {e.what(), e.reason()};
    }
    return {"nothing raised", ""};
}

TEST(LayoutBinding, EachFieldGetsTheControlOfItsOwnRowInAnyOrder)
{
    test::ui_harness ui;
    for (const auto& table : {sgui::layout_table{120, 100, "", rows}, sgui::layout_table{120, 100, "", moved_rows}}) {
        SCOPED_TRACE(table.controls.size());
        std::unique_ptr<TPanel> root(sgui::build_layout_panel(table));
        sample_layout fields;
        sgui::bind_layout(&fields, root.get(), table);
        ASSERT_NE(fields.Title, nullptr);
        EXPECT_EQ(fields.Title->Caption(), "名前");
        EXPECT_EQ(fields.Note->Caption(), "注");
        EXPECT_EQ(fields.Title->Parent(), root.get());
        EXPECT_EQ(fields.Sub->Parent(), root.get());
        EXPECT_EQ(fields.Slider->Parent(), fields.Sub);
        EXPECT_EQ(fields.Boxes[0]->ModalResult, mrOk);
        EXPECT_EQ(fields.Boxes[1]->ModalResult, mrCancel);
        EXPECT_EQ(root->ControlCount(), int(table.controls.size()) - 1);  // the slider is on Sub
    }
}

TEST(LayoutBinding, RowsThatCannotBindFailBeforeAnythingIsBuilt)
{
    // A row copied from another layout names that layout's field.
    const layout_control foreign[] = {
        {field<&sample_layout::Title>, "名前", 4, 4, 40, 12},
        {field<&other_layout::Title>, "他", 4, 20, 40, 12},
    };
    const binding_failure other = failure_of(foreign, 2);
    EXPECT_EQ(other.reason, "layout_binding.other_class");
    EXPECT_EQ(other.message, "layout (anonymous namespace)::sample_layout row 1: a field of "
                             "(anonymous namespace)::other_layout");

    // A child moved above its sub-panel, and a parent that is in no row.
    const layout_control child_first[] = {
        {field<&sample_layout::Slider>, "", 2, 2, 90, 17, in<&sample_layout::Sub>},
        {field<&sample_layout::Sub>, "", 0, 20, 100, 40},
    };
    const layout_control no_parent[] = {
        {field<&sample_layout::Title>, "名前", 4, 4, 40, 12},
        {field<&sample_layout::Slider>, "", 2, 2, 90, 17, in<&sample_layout::Sub>},
    };
    for (const auto& [table, row] : {std::pair{child_first, 0}, std::pair{no_parent, 1}}) {
        const binding_failure missing = failure_of(table, 2);
        EXPECT_EQ(missing.reason, "layout_binding.parent_missing");
        EXPECT_EQ(missing.message,
                  "layout row " + std::to_string(row) + ": its parent's field names no earlier row");
    }
}

}  // namespace
