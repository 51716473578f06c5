// The save-for-web dialog through its command: proportions as the user
// types and picks, what OK writes and what Cancel does not.
#include <gtest/gtest.h>

#include <filesystem>

#include "dialog_fixture.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "support/file_text.h"

namespace dialogs_test {
namespace {

// Runs the save-for-web command end to end. Each test queues a handler for the dialog, and the
// command then blocks in exec_cmd while that handler works the boxes and presses a button. What
// the boxes showed is copied into the test's locals and checked after the command returns.
// Controls are found by position: combo boxes 0 to 2 are scale, width and height, button 0 is OK
// and button 1 is Cancel.
class SaveWeb : public dialog_fixture {
protected:
    struct web_boxes {
        TComboBox *scale, *width, *height;
    };
    static web_boxes boxes(TForm* f) { return {nth<TComboBox>(f, 0), nth<TComboBox>(f, 1), nth<TComboBox>(f, 2)}; }
    // The user replaces a box's text by typing.
    void type_into(TComboBox* box, const char* text)
    {
        box->SetFocus();
        // With the old text selected, typing replaces it; otherwise "250" would be added to what
        // the box already holds.
        box->SelectAll();
        // A text with no characters sends no input, so the Delete key removes the selection
        // instead.
        if (*text)
            screen().text(text);
        else
            key(VK_DELETE);
    }
    // The user picks an item of a box's list.
    void pick(TComboBox* box, int item)
    {
        // The answer to the popup is queued before the press, because the press is what opens the
        // list. Items count from 0: item 0 is 12.5 and item 3 is 50.
        screen().expect_popup(item);
        harness.down(box, box->Width() - 6, 8);
        harness.up(box, box->Width() - 6, 8);
    }
    // Width and height of a PNG file (0 × 0 when there is none).
    static std::pair<int, int> png_size(const std::string& path)
    {
        const std::string bytes = std::filesystem::exists(path) ? test::read_file(path) : std::string();
        // A PNG has an 8-byte signature, then the header chunk's length and type, so width starts
        // at byte 16 and height at byte 20. Both need 24 bytes; a missing file reads as empty and
        // ends here too.
        if (bytes.size() < 24)
            return {0, 0};
        // PNG numbers are big-endian: 00 00 01 F4 is 500. The casts keep a byte above 127 from
        // turning negative.
        auto be = [&](std::size_t at) {
            return int((unsigned char)bytes[at] << 24 | (unsigned char)bytes[at + 1] << 16 |
                       (unsigned char)bytes[at + 2] << 8 | (unsigned char)bytes[at + 3]);
        };
        return {be(16), be(20)};
    }
    std::string output() const { return folder.path() + "/w.png"; }
};

TEST_F(SaveWeb, ProportionsAsATable)
{
    struct typing_case {
        int box;             // 0 scale, 1 width, 2 height
        const char* typed;   // null: pick item
        int item;
        const char *scale, *width, *height;
    };
    // For 1000 × 600, a width of 250 is 25 percent and gives height 150; a height of 60 is 10
    // percent and gives width 100. A typed 0 stays in its own box, but the height worked out from
    // it stops at 1.
    const typing_case cases[] = {
        {0, nullptr, 3, "50", "500", "300"},
        {1, "250", 0, "25", "250", "150"},
        {2, "60", 0, "10", "100", "60"},
        {1, "0", 0, "0", "0", "1"},
    };
    new_picture(1000, 600);
    for (const typing_case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "pick");
        std::string scale, width, height;
        answer("web用に保存", [&](TForm* f) {
            web_boxes b = boxes(f);
            TComboBox* target = c.box == 0 ? b.scale : c.box == 1 ? b.width : b.height;
            if (c.typed)
                type_into(target, c.typed);
            else
                pick(target, c.item);
            // The boxes are read in a later step, once the input has been handled. b and f are
            // copied because the outer handler may have returned by then.
            screen().after(1, [&, b, f] {
                scale = b.scale->Text().c_str();
                width = b.width->Text().c_str();
                height = b.height->Text().c_str();
                click(nth<TButton>(f, 1));
            });
        });
        paint::exec_cmd(cmd::save_web_as);
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(SaveWeb, OkWritesTheResampledPictureAndLeavesItAsItWas)
{
    struct write_case {
        int width, height;
        const char* typed_width;  // null: pick "50"
        int want_width, want_height;
    };
    const write_case cases[] = {{1000, 600, nullptr, 500, 300}, {1000, 600, "0", 1, 1}};
    for (const write_case& c : cases) {
        SCOPED_TRACE(c.want_width);
        // A file left by the case before could otherwise pass for this one's output.
        std::filesystem::remove(output());
        paint::Pic* picture = new_picture(c.width, c.height);
        picture->file_name = "original.psd";
        const bool unmodified = picture->is_unmodified();
        answer("web用に保存", [&](TForm* f) {
            web_boxes b = boxes(f);
            if (c.typed_width)
                type_into(b.width, c.typed_width);
            else
                pick(b.scale, 3);
            screen().after(1, [&, f] { click(nth<TButton>(f, 0)); });
        });
        // Answers the file name dialog that follows OK; it too must be queued before the command
        // runs.
        answer_dialogs({output()});
        paint::exec_cmd(cmd::save_web_as);
        EXPECT_EQ(png_size(output()), std::make_pair(c.want_width, c.want_height));
        // The web file is a copy: the picture keeps its own name and its modified state.
        EXPECT_EQ(picture->file_name, "original.psd");
        EXPECT_EQ(picture->is_unmodified(), unmodified);
    }
}

TEST_F(SaveWeb, TinyPictureNeverGoesToZero)
{
    new_picture(3, 3);
    std::string width, height;
    answer("web用に保存", [&](TForm* f) {
        web_boxes b = boxes(f);
        // 12.5 percent of 3 is 0.375, which must show as 1 and not as 0.
        pick(b.scale, 0);  // 12.5
        screen().after(1, [&, b, f] {
            width = b.width->Text().c_str();
            height = b.height->Text().c_str();
            click(nth<TButton>(f, 1));
        });
    });
    paint::exec_cmd(cmd::save_web_as);
    EXPECT_EQ(width, "1");
    EXPECT_EQ(height, "1");
}

TEST_F(SaveWeb, CancelAfterAnEmptiedBoxReportsOnlyTheTypingError)
{
    new_picture(1000, 600);
    answer("web用に保存", [&](TForm* f) {
        type_into(boxes(f).width, "");
        screen().after(1, [&, f] { click(nth<TButton>(f, 1)); });
    });
    // Emptying the box is the conversion error, shown by its handler once.
    screen().expect_message_box("is not a valid", IDOK);
    paint::exec_cmd(cmd::save_web_as);
    // Nothing left over means the message box did appear.
    EXPECT_EQ(screen().expectations_left(), 0u);
    EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(SaveWeb, ANegativeWidthIsRefusedOnOk)
{
    new_picture(1000, 600);
    answer("web用に保存", [&](TForm* f) {
        // Sets the text directly instead of typing it, so the value is first refused when OK is
        // pressed.
        boxes(f).width->SetText("-5");
        click(nth<TButton>(f, 0));
    });
    screen().expect_message_box("Unknown Error", IDOK);
    paint::exec_cmd(cmd::save_web_as);
    EXPECT_EQ(screen().expectations_left(), 0u);
    EXPECT_FALSE(std::filesystem::exists(output()));
}

}  // namespace
}  // namespace dialogs_test
