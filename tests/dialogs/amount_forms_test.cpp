// The modal dialog base on the canvas-size dialog, and the canvas-size and
// selection-amount commands.
#include <gtest/gtest.h>

#include <climits>

#include "dialog_fixture.h"
#include "foundation/command_ids.h"
#include "image/document/doc_hash.h"
#include "image/document/pic.h"

namespace dialogs_test {
namespace {

// The size the centring checks assume for the dialog. On a 1280 by 1024 screen the centred place
// is (1280 - 467) / 2 = 406 and (1024 - 173) / 2 = 425, both halves rounded down by the integer
// division, so a change of the form's size has to be followed here.
constexpr int canvas_w = 467, canvas_h = 173;
constexpr int centred_left = (1280 - canvas_w) / 2, centred_top = (1024 - canvas_h) / 2;

// Each test queues its answer first and then runs a command. The command holds the modal dialog
// open, the queued answer reads or edits the form and closes it, and the checks on the picture,
// the stored amounts and the layout keys follow when the command has returned. An answer queued
// after the command would come too late.
class AmountForms : public dialog_fixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the picture is made in the application it
        // starts.
        dialog_fixture::SetUp();
        picture = new_picture(100, 80);
    }
    // Runs the canvas-size command with the edits (top, left, right, bottom
    // as typed) and presses OK.
    void canvas_size(const char* top, const char* left, const char* right, const char* bottom,
                     const char* message = nullptr)
    {
        // The capture copies the four pointers, which stay valid because the command runs the
        // answer before this method returns. Edits are addressed by position, so the array order
        // must match the order of the edits on the form.
        answer("キャンバスサイズ", [=](TForm* f) {
            const char* texts[] = {top, left, right, bottom};
            for (int i = 0; i < 4; ++i)
                nth<TEdit>(f, i)->SetText(texts[i]);
            nth<TButton>(f, 0)->Click();
        });
        if (message)
            screen().expect_message_box(message, IDOK);
        paint::exec_cmd(cmd::canvas_size);
    }
    // Some selection in the middle of the picture.
    void select_middle()
    {
        // A block of 20 by 20 pixels, x 40 to 59 and y 30 to 49. Pixels outside it are not
        // cleared, so a second call adds the block to whatever selection is already there.
        for (int y = 30; y < 50; ++y)
            for (int x = 40; x < 60; ++x)
                picture->selection_bitmap()->at(x, y) = 255;
        // The pixels are written straight into the bitmap, so the flag has to be set by hand.
        picture->selection_exists = 1;
    }
    // Set once for each test in SetUp. The placement test restarts the application and makes new
    // pictures without storing them here, so it does not read this pointer.
    paint::Pic* picture = nullptr;
};

TEST_F(AmountForms, Base_FirstShowingIsCentredAndTheNextOpensWhereItWasLeft)
{
    int left = 0, top = 0;
    answer("キャンバスサイズ", [&](TForm* f) {
        left = f->Left();
        top = f->Top();
        // Moves the open form without changing its size, so that closing it has a place to store
        // that differs from the centred one.
        f->SetBounds(100, 80, f->Width(), f->Height());
        nth<TButton>(f, 1)->Click();
    });
    paint::exec_cmd(cmd::canvas_size);
    EXPECT_EQ(left, centred_left);
    EXPECT_EQ(top, centred_top);
    // The default of 0 differs from both expected values, so a key that was never written fails
    // here.
    EXPECT_EQ(layout()->get_int("canvas_size_dialog.form_left", 0), 100);
    EXPECT_EQ(layout()->get_int("canvas_size_dialog.form_top", 0), 80);

    answer("キャンバスサイズ", [&](TForm* f) {
        left = f->Left();
        top = f->Top();
        key(VK_ESCAPE);
    });
    paint::exec_cmd(cmd::canvas_size);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(top, 80);
    // Both answers were used up, which shows that the dialog really opened twice and that left and
    // top are not left over from the first showing.
    EXPECT_EQ(screen().expectations_left(), 0u);
}

TEST_F(AmountForms, Base_PlacesThatCannotBeUsedOpenCentred)
{
    struct place_case {
        const char* what;
        int left, top;  // INT_MIN: key missing
    };
    // The two edge cases leave 31 pixels of the form on the screen: a left of 1249 on a width of
    // 1280, and a top of -142 for a height of 173. Both still count as unusable.
    const place_case cases[] = {
        {"the no-place value", INT_MAX, 40},
        {"a left without a top", 100, INT_MIN},
        {"off the screen", 5000, 5000},
        {"almost off the screen", 1280 - 31, 10},
        {"above the screen", 10, -canvas_h + 31},
    };
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.what);
        stop();
        // The file is removed while the application is down, so that the new run finds no place
        // from the case before. The case without a top depends on this, as a leftover top would
        // complete the pair.
        std::filesystem::remove(folder.config("layout.cfg"));
        start();
        layout()->set_int("canvas_size_dialog.form_left", c.left);
        if (c.top != INT_MIN)
            layout()->set_int("canvas_size_dialog.form_top", c.top);
        new_picture(100, 80);
        int left = 0, top = 0;
        answer("キャンバスサイズ", [&](TForm* f) {
            left = f->Left();
            top = f->Top();
            key(VK_ESCAPE);
        });
        paint::exec_cmd(cmd::canvas_size);
        EXPECT_EQ(left, centred_left);
        EXPECT_EQ(top, centred_top);
        // Closing with Escape stores the place too, so the centred left replaces the unusable one.
        EXPECT_EQ(layout()->get_int("canvas_size_dialog.form_left", 0), centred_left);
    }
}

TEST_F(AmountForms, CanvasSize_ANonNumberIsOneErrorAndNoChange)
{
    // Taken before the dialog exists, to show at the end that the error path also deletes the form
    // and its controls.
    const int live = TControl::live_count();
    const auto before = doc_hash::snapshot(*picture);
    const auto records = picture->undo_list.size();
    // Only the bottom is bad. The top is a good number, so the test can tell a change refused as a
    // whole from one applied in part.
    canvas_size("5", "0", "0", "x", "Unknown Error");
    EXPECT_EQ(screen().expectations_left(), 0u);
    EXPECT_EQ(picture->width, 100);
    EXPECT_EQ(picture->height, 80);
    EXPECT_EQ(doc_hash::snapshot(*picture).pixels, before.pixels);
    EXPECT_EQ(picture->undo_list.size(), records);
    // Read in the order top, bottom: the top kept its new value.
    auto* set = set_of<paint::amount_set>();
    ASSERT_NE(set, nullptr);
    // The stored amounts are not rolled back: 5 was taken before the bottom failed, while the
    // bottom keeps its old 0.
    EXPECT_EQ(set->canvas.top, 5);
    EXPECT_EQ(set->canvas.bottom, 0);
    EXPECT_EQ(TControl::live_count(), live);
}

TEST_F(AmountForms, CanvasSize_AmountsAsATable)
{
    struct size_case {
        const char *top, *left, *right, *bottom;
        int width, height;
        int records;  // undo records pushed
    };
    // The rows work on one picture and build on each other. 100 + 30 gives 130, 80 - 10 gives 70,
    // four zeros push no undo record, and the last row gives 130 + 3 + 4 = 137 by 70 + 2 + 5 = 77.
    // Reordering rows changes the expected sizes.
    const size_case cases[] = {
        {"0", "0", "30", "0", 130, 80, 1},
        {"-10", "0", "0", "0", 130, 70, 1},
        {"0", "0", "0", "0", 130, 70, 0},
        {"2", "3", "4", "5", 137, 77, 1},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::string(c.top) + " " + c.left + " " + c.right + " " + c.bottom);
        const auto records = picture->undo_list.size();
        canvas_size(c.top, c.left, c.right, c.bottom);
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
        EXPECT_EQ(picture->undo_list.size(), records + c.records);
    }
}

TEST_F(AmountForms, CanvasSize_EditsStartAtZeroWithEnglishLabels)
{
    ::english_ui_flag = 1;
    std::vector<std::string> labels, edits;
    answer("キャンバスサイズ", [&](TForm* f) {
        for (int i = 0; i < 4; ++i) {
            labels.push_back(nth<TLabel>(f, i)->Caption().c_str());
            edits.push_back(nth<TEdit>(f, i)->Text().c_str());
        }
        key(VK_ESCAPE);
    });
    paint::exec_cmd(cmd::canvas_size);
    ::english_ui_flag = 0;
    // The language flag is global and is already back at 0 here, so a failed check cannot leave
    // later tests in English.
    EXPECT_EQ(labels, (std::vector<std::string>{"up", "left", "right", "down"}));
    EXPECT_EQ(edits, (std::vector<std::string>{"0", "0", "0", "0"}));
}

TEST_F(AmountForms, Keys_EnterOkEscapeCancelCloseBox)
{
    struct key_case {
        unsigned vk;  // 0: the close box
        int width;
    };
    // Return applies the 10 and gives 110. The other two type 10 as well, and a cancel that
    // applied it would show as 120.
    for (const key_case& c : {key_case{VK_RETURN, 110}, key_case{VK_ESCAPE, 110}, key_case{0, 110}}) {
        answer("キャンバスサイズ", [&](TForm* f) {
            nth<TEdit>(f, 2)->SetText("10");
            if (c.vk)
                key(c.vk);
            else
                screen().close_request(platform::window_surface_id(f->Handle()));
        });
        paint::exec_cmd(cmd::canvas_size);
        EXPECT_EQ(picture->width, c.width) << c.vk;
    }
}

TEST_F(AmountForms, SelectionAmount_EnterAndEscapeStayOnlyAClickOnOkCloses)
{
    select_middle();
    // Worked out before the command changes the selection. The result is a separate bitmap, owned
    // by the test.
    std::unique_ptr<paint::c_bitmap<unsigned char>> want(picture->grown_selection(2, true));
    bool open_after_keys = false;
    std::string caption, label;
    answer("選択範囲を拡張", [&](TForm* f) {
        caption = f->Caption().c_str();
        label = nth<TLabel>(f, 0)->Caption().c_str();
        nth<TEdit>(f, 0)->SetText("2");
        key(VK_RETURN);
        key(VK_ESCAPE);
        // The check waits a little so that both keys are handled first. The form pointer is copied
        // because the outer lambda's parameter is gone when this step runs, while open_after_keys
        // lives on in the test body.
        screen().after(5, [&, f] {
            open_after_keys = TForm::current_modal() == f;
            click(nth<TButton>(f, 0));
        });
    });
    paint::exec_cmd(cmd::expand_selection);
    EXPECT_TRUE(open_after_keys);
    EXPECT_EQ(caption, "選択範囲を拡張");
    EXPECT_EQ(label, "拡張量");
    EXPECT_EQ(set_of<paint::amount_set>()->selection.amount, 2);
    // Column 38 is two pixels left of the block's edge at 40, so it is selected only if the
    // selection grew by the full 2.
    EXPECT_EQ(picture->selection_bitmap()->at(38, 40), want->at(38, 40));
    EXPECT_EQ(picture->selection_bitmap()->at(38, 40), 255);
}

TEST_F(AmountForms, SelectionAmount_DirectionsAndLimitAsATable)
{
    struct amount_case {
        int command;
        const char* typed;
        int radius;  // grown (> 0) or shrunk (< 0) by; 0 nothing
    };
    // Amounts are limited to 50 either way, and a negative one reverses the command: contracting
    // by -80 grows by 50. The last row is the smallest int, which has no positive counterpart, so
    // the limit must hold without negating it first.
    const amount_case cases[] = {
        {cmd::expand_selection, "80", 50},
        {cmd::expand_selection, "-3", -3},
        {cmd::expand_selection, "-80", -50},
        {cmd::contract_selection, "-80", 50},
        {cmd::contract_selection, "4", -4},
        {cmd::contract_selection, "0", 0},
        {cmd::expand_selection, "-2147483648", -50},
    };
    for (const amount_case& c : cases) {
        SCOPED_TRACE(c.typed);
        select_middle();
        const std::uint64_t before = doc_hash::selection_hash(*picture);
        // Built from the selection as it is now, including what earlier rows left outside the
        // block. A radius of 0 gives no bitmap, and the row then checks only that the hash stays
        // the same.
        std::unique_ptr<paint::c_bitmap<unsigned char>> want(
            c.radius ? picture->grown_selection(c.radius > 0 ? c.radius : -c.radius, c.radius > 0) : nullptr);
        std::string shown;
        answer(c.command == cmd::expand_selection ? "選択範囲を拡張" : "選択範囲を縮小", [&](TForm* f) {
            shown = nth<TEdit>(f, 0)->Text().c_str();
            nth<TEdit>(f, 0)->SetText(c.typed);
            click(nth<TButton>(f, 0));
        });
        paint::exec_cmd(c.command);
        // The edit starts at 1 at each showing, whatever the row before typed.
        EXPECT_EQ(shown, "1");
        if (!want) {
            EXPECT_EQ(doc_hash::selection_hash(*picture), before);
            continue;
        }
        // ASSERT stops at the first wrong pixel instead of reporting up to 8000 of them.
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x)
                ASSERT_EQ(picture->selection_bitmap()->at(x, y), want->at(x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace dialogs_test
