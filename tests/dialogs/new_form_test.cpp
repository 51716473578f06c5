// The new-image dialog through its command: preset lines, the preset file,
// the values it keeps and the picture it makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialog_fixture.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "support/debug_capture.h"
#include "support/file_text.h"

namespace dialogs_test {
namespace {

class NewForm : public dialog_fixture {
protected:
    // Binary mode writes the bytes as given, with no line-end conversion, and replaces any earlier
    // file. The stream is a temporary, so the file is closed before the dialog opens.
    void write_presets(const std::string& text)
    {
        std::ofstream(folder.config("preset_sizes.txt"), std::ios::binary) << text;
    }
    // The four boxes of a showing: name, width, height, resolution.
    struct boxes {
        std::string name, width, height, resolution;
    };
    // Copies the texts into strings because the dialog is gone by the time they are checked. nth
    // counts controls of one type under one parent: combo boxes 0, 1 and 3 are width, height and
    // resolution, and 2 is the preset list.
    static boxes read(TForm* f)
    {
        auto* group = nth<TGroupBox>(f, 0);
        return {nth<TEdit>(f, 0)->Text().c_str(), nth<TComboBox>(group, 0)->Text().c_str(),
                nth<TComboBox>(group, 1)->Text().c_str(), nth<TComboBox>(group, 3)->Text().c_str()};
    }
    static TComboBox* presets(TForm* f) { return nth<TComboBox>(nth<TGroupBox>(f, 0), 2); }
};

TEST_F(NewForm, PresetLinesAsATable)
{
    // Each line is one item of the list, so item numbers below are line numbers from 0. Words
    // before or after the size are ignored and leading zeros are kept as text. The last number is
    // too large for a 32-bit integer.
    write_presets("2480 x 3508 A4\nA4 2480 x 3508\n0640 x 0480\n0 x 480\nabc\n99999999999 x 5\n");
    struct preset_case {
        int item;
        const char* width;
        const char* height;
        const char* error;  // the conversion error shown, or null
    };
    // Items 3 to 5 leave the boxes at 800 x 800. A side of 0 is passed over without a word, while
    // a line without numbers and one with a number that is too large show the conversion error.
    const preset_case cases[] = {
        {0, "2480", "3508", nullptr}, {1, "2480", "3508", nullptr}, {2, "0640", "0480", nullptr},
        {3, "800", "800", nullptr},   {4, "800", "800", "is not a valid"}, {5, "800", "800", "is not a valid"},
    };
    for (const preset_case& c : cases) {
        SCOPED_TRACE(c.item);
        boxes seen;
        bool still_open = false;
        answer("NewForm", [&](TForm* f) {
            // A click on the arrow drops the list; the pick is the user's.
            screen().expect_popup(c.item);
            TComboBox* box = presets(f);
            // Six pixels from the right edge is on the arrow, so the click drops the list instead
            // of putting the cursor in the text.
            harness.down(box, box->Width() - 6, 8);
            harness.up(box, box->Width() - 6, 8);
            // The boxes are read one step later, when the pick and any error message have been
            // dealt with. f is captured by value because the outer function has returned by then.
            screen().after(1, [&, f] {
                seen = read(f);
                still_open = TForm::current_modal() == f;
                key(VK_ESCAPE);
            });
        });
        if (c.error)
            screen().expect_message_box(c.error, IDOK);
        paint::exec_cmd(cmd::new_image);
        // Nothing left over means that the list did drop and, for the bad lines, that the message
        // did appear. A missing message would otherwise go unnoticed.
        EXPECT_EQ(screen().expectations_left(), 0u);
        EXPECT_TRUE(still_open);
        EXPECT_EQ(seen.width, c.width);
        EXPECT_EQ(seen.height, c.height);
    }
}

TEST_F(NewForm, PresetFile_MadeWhenMissingNeverRewrittenAndAnUnwritableOneDoesNotStopTheDialog)
{
    const std::string path = folder.config("preset_sizes.txt");
    std::vector<std::string> items;
    // Used for three showings. It empties the list first, so items from an earlier showing cannot
    // make a later check pass, and leaves by Escape so that no picture is made.
    auto list_items = [&](TForm* f) {
        items.clear();
        for (int i = 0; i < presets(f)->Items()->Count(); ++i)
            items.push_back(presets(f)->Items()->Strings(i).c_str());
        key(VK_ESCAPE);
    };
    answer("NewForm", list_items);
    paint::exec_cmd(cmd::new_image);
    EXPECT_EQ(items, (std::vector<std::string>{"640 x 480", "800 x 600"}));
    EXPECT_EQ(test::read_file(path), "640 x 480\r\n800 x 600\r\n");

    write_presets("1024 x 768");
    answer("NewForm", list_items);
    paint::exec_cmd(cmd::new_image);
    EXPECT_EQ(items, (std::vector<std::string>{"1024 x 768"}));
    // The text was written without a line end, so comparing the bytes shows even a tidy-up of the
    // last line as a change.
    EXPECT_EQ(test::read_file(path), "1024 x 768");

    // A path that cannot be written: the two lines, a debug line, the dialog.
    std::filesystem::remove(path);
    // A directory now has the preset file's name, so opening that path for writing fails. The
    // dialog must still offer the two standard lines, and the path must appear in the debug
    // output.
    std::filesystem::create_directory(path);
    test::debug_capture debug;
    answer("NewForm", list_items);
    paint::exec_cmd(cmd::new_image);
    EXPECT_EQ(items, (std::vector<std::string>{"640 x 480", "800 x 600"}));
    EXPECT_TRUE(debug.contains(path));
}

TEST_F(NewForm, Ok_MakesThePictureAndTheValuesStay)
{
    boxes first;
    answer("NewForm", [&](TForm* f) {
        first = read(f);
        auto* group = nth<TGroupBox>(f, 0);
        nth<TEdit>(f, 0)->SetText("memo");
        nth<TComboBox>(group, 0)->SetText("320");
        nth<TComboBox>(group, 1)->SetText("200");
        nth<TComboBox>(group, 3)->SetText("350");
        key(VK_RETURN);
    });
    // The count before the command is also the index of the new picture, because it is added at
    // the end of the list.
    const int before = app()->open_pictures.size();
    paint::exec_cmd(cmd::new_image);
    EXPECT_EQ(first.resolution, "72");
    ASSERT_EQ(app()->open_pictures.size(), before + 1);
    auto* made = dynamic_cast<paint::Pic*>(app()->open_pictures[unsigned(before)]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width, 320);
    EXPECT_EQ(made->height, 200);
    EXPECT_EQ(made->file_name, "memo");
    // The typed 350 is stored as a 16.16 fixed-point number: 350 x 65536 = 22937600.
    EXPECT_EQ(made->resolution_record[0], 22937600);
    EXPECT_EQ(paint::last_new_image_name(), "memo");

    boxes again;
    answer("NewForm", [&](TForm* f) {
        again = read(f);
        key(VK_ESCAPE);
    });
    paint::exec_cmd(cmd::new_image);
    EXPECT_EQ(again.name, "memo");
    EXPECT_EQ(again.width, "320");
    EXPECT_EQ(again.height, "200");
    EXPECT_EQ(again.resolution, "350");

    // After a restart the sizes are settings; the name is gone.
    stop();
    // The restart separates what is saved from what is only remembered: the sizes come back from
    // the settings, while the name starts empty.
    start();
    answer("NewForm", [&](TForm* f) {
        again = read(f);
        key(VK_ESCAPE);
    });
    paint::exec_cmd(cmd::new_image);
    EXPECT_EQ(again.name, "");
    EXPECT_EQ(again.width, "320");
    EXPECT_EQ(again.height, "200");
}

// A size the program refuses says why, as a side of 0 does; one it can make
// is made. Only a size that made a picture becomes the last size, which the
// next dialog, the file menu and the start page offer.
TEST_F(NewForm, Ok_WithASizeOutOfRangeSaysWhy)
{
    paint::new_image_width = 640;
    paint::new_image_height = 360;
    struct size_case {
        const char* width;
        const char* height;
        const char* message;
    };
    // The one good size has to stay last. Making it changes the last size to 1 x 30000, and the
    // refused rows expect to find 640 x 360 untouched. In the row -5 x 0 the width is reported
    // first, though both sides are wrong.
    const size_case cases[] = {
        {"-5", "100", "幅は1から30000までです"},
        {"100000", "100", "幅は1から30000までです"},
        {"100", "-5", "高さは1から30000までです"},
        {"100", "30001", "高さは1から30000までです"},
        {"-5", "0", "幅は1から30000までです"},
        {"0", "-5", "幅が0です"},
        {"100", "0", "高さが0です"},
        {"1", "30000", nullptr},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        answer("NewForm", [&](TForm* f) {
            auto* group = nth<TGroupBox>(f, 0);
            nth<TComboBox>(group, 0)->SetText(c.width);
            nth<TComboBox>(group, 1)->SetText(c.height);
            key(VK_RETURN);
        });
        if (c.message)
            screen().expect_message_box(c.message, 1);
        const int before = app()->open_pictures.size();
        paint::exec_cmd(cmd::new_image);
        EXPECT_EQ(screen().expectations_left(), 0u);
        // A refused size makes no picture, and the command still returns without an Escape, so the
        // refusal ends the dialog.
        EXPECT_EQ(app()->open_pictures.size(), before + (c.message ? 0 : 1));
        EXPECT_EQ(paint::new_image_width, c.message ? 640 : 1);
        EXPECT_EQ(paint::new_image_height, c.message ? 360 : 30000);
    }
    // A text that is no number leaves the last size as well.
    paint::new_image_width = 640;
    paint::new_image_height = 360;
    answer("NewForm", [&](TForm* f) {
        auto* group = nth<TGroupBox>(f, 0);
        nth<TComboBox>(group, 0)->SetText("200");
        nth<TComboBox>(group, 1)->SetText("x");
        key(VK_RETURN);
    });
    // The width of 200 is a valid number but the height is not. Neither may be stored, so the last
    // size stays a pair that belongs together.
    screen().expect_message_box("Unknown Error", IDOK);
    paint::exec_cmd(cmd::new_image);
    EXPECT_EQ(screen().expectations_left(), 0u);
    EXPECT_EQ(paint::new_image_width, 640);
    EXPECT_EQ(paint::new_image_height, 360);
}

TEST_F(NewForm, EnglishLabelsMoveThePresetLabelStays)
{
    ::english_ui_flag = 1;
    std::string name, width, preset;
    int width_left = 0;
    answer("NewForm", [&](TForm* f) {
        auto* group = nth<TGroupBox>(f, 0);
        name = nth<TLabel>(f, 0)->Caption().c_str();
        width = nth<TLabel>(group, 0)->Caption().c_str();
        width_left = nth<TLabel>(group, 0)->Left();
        preset = nth<TLabel>(group, 2)->Caption().c_str();
        key(VK_ESCAPE);
    });
    // The flag is global, so it goes back to 0 right after the dialog, before any check. Left at
    // 1, it would turn later tests to English labels too.
    paint::exec_cmd(cmd::new_image);
    ::english_ui_flag = 0;
    EXPECT_EQ(name, "name:");
    EXPECT_EQ(width, "width:");
    EXPECT_EQ(width_left, 80);
    EXPECT_EQ(preset, "Preset Sizes:");
}

}  // namespace
}  // namespace dialogs_test
