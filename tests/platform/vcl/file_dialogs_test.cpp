// The class library's file dialogs on the headless screen: what they offer,
// the default extension and the overwrite question for the final name.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/vcl/dialogs.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace {

using pairs = std::vector<std::pair<std::string, std::string>>;

TEST(FileDialogs, FilterTextBecomesDescriptionAndPatternPairs)
{
    struct filter_case {
        const char* text;
        pairs expected;
    };
    // The text is cut at each bar and read in twos. A last description without a partner is left
    // out, and so is a pair whose pattern is empty, as in "No pattern||Real|*.b".
    const filter_case cases[] = {
        {"PSD (*.psd)|*.psd|All|*.*", {{"PSD (*.psd)", "*.psd"}, {"All", "*.*"}}},
        {"Images|*.png;*.jpg", {{"Images", "*.png;*.jpg"}}},
        {"Lonely description", {}},
        {"Trailing|*.a|Half", {{"Trailing", "*.a"}}},
        {"No pattern||Real|*.b", {{"Real", "*.b"}}},
        {"", {}},
    };
    for (const filter_case& c : cases)
        EXPECT_EQ(platform::parse_file_filter(c.text), c.expected) << c.text;
}

TEST(FileDialogs, OffersFilterFolderAndNameAndReturnsTheChoice)
{
    test::ui_harness ui;
    TOpenDialog open;
    open.Filter = "PSD|*.psd|All|*.*";
    open.FilterIndex = 2;
    open.InitialDir = "/pictures";
    open.FileName = "old.psd";
    // The answer is queued beforehand because Execute runs the whole dialog before it returns.
    ui.screen().expect_file_dialog("/pictures/new.psd");
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, "/pictures/new.psd");
    // A reference into the backend's list of dialogs, so it is read before the next Execute adds
    // another entry.
    const platform::file_dialog_request& offered = ui.screen().file_dialogs().back();
    EXPECT_FALSE(offered.save);
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(offered.filters, (pairs{{"PSD", "*.psd"}, {"All", "*.*"}}));
    // The index counts from 1, so 2 means the "All" pair.
    EXPECT_EQ(offered.filter_index, 2);
    EXPECT_EQ(offered.initial_dir, "/pictures");
    EXPECT_EQ(offered.file_name, "old.psd");

    ui.screen().expect_file_dialog_cancel();
    EXPECT_FALSE(open.Execute());
    // Cancelling leaves the name from the last successful run in place.
    EXPECT_EQ(open.FileName, "/pictures/new.psd");
}

TEST(FileDialogs, SaveAddsTheDefaultExtensionAndAsksAboutTheFinalName)
{
    test::ui_harness ui;
    test::temp_dir dir;
    // Only "x.psd" and "y" exist; "x" and "y.psd" do not. That tells a check of the typed name
    // from one of the final name: typing "x" must ask, typing "y" must not.
    std::ofstream(dir.file("x.psd")) << "old";
    std::ofstream(dir.file("y")) << "old";
    const std::string question = "既に存在します";
    struct save_case {
        const char* name;
        std::string typed;
        bool prompt;
        int answer;  // to the overwrite question; 0: none expected
        std::string second_typed;  // after a "no": typed in the dialog shown again
        std::string expected;      // empty: cancelled
    };
    const save_case cases[] = {
        {"new name gets the extension", dir.file("fresh"), true, 0, "", dir.file("fresh.psd")},
        {"own extension kept", dir.file("fresh.png"), true, 0, "", dir.file("fresh.png")},
        {"x asks about x.psd: yes", dir.file("x"), true, IDYES, "", dir.file("x.psd")},
        {"x.psd asked about: no, then another", dir.file("x.psd"), true, IDNO, dir.file("z"), dir.file("z.psd")},
        {"no prompt option: no question", dir.file("x"), false, 0, "", dir.file("x.psd")},
        {"y exists but y.psd does not", dir.file("y"), true, 0, "", dir.file("y.psd")},
    };
    for (const save_case& c : cases) {
        SCOPED_TRACE(c.name);
        TSaveDialog save;
        save.DefaultExt = "psd";
        // The question is off unless asked for, which the case without the prompt relies on.
        if (c.prompt)
            save.Options << ofOverwritePrompt;
        // Queued in the order in which Execute meets them: the dialog, the question if one is due,
        // and the second dialog after a "no".
        ui.screen().expect_file_dialog(c.typed);
        if (c.answer)
            ui.screen().expect_message_box(question, c.answer);
        if (!c.second_typed.empty())
            ui.screen().expect_file_dialog(c.second_typed);
        ASSERT_TRUE(save.Execute());
        EXPECT_EQ(save.FileName, c.expected);
        // A question that was expected but not asked would still be waiting here.
        EXPECT_EQ(ui.screen().expectations_left(), 0u);
        EXPECT_TRUE(ui.screen().file_dialogs().back().save);
    }
    // The dialog shown again after "no" offers the name asked about.
    const auto& runs = ui.screen().file_dialogs();
    // The six cases make seven runs, as the "no" case shows its dialog twice. Two cases follow it,
    // so its second run is third from the end; a case added after it shifts this index.
    EXPECT_EQ(runs[runs.size() - 3].file_name, dir.file("x.psd"));
    EXPECT_NE(ui.screen().modal_log().back().find("x.psd"), std::string::npos);
}

}  // namespace
