// The application on the class library's own dialogs, popups, sounds and
// cursors (the hooks the desktop installs), on the headless screen.
#include <filesystem>
#include <fstream>

#include "app/file_dialogs.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "app/platform_hooks.h"
#include "app/program_cursors.h"
#include "app_fixture.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/core/embedded_resources.h"
#include "platform/gdi/cursor_file.h"

namespace app_test {
namespace {

// Runs the application with its real hooks installed and a headless screen in place of the
// desktop. A test queues the user's answers with the expect calls first, since a dialog or popup
// runs to its end inside the tested call, and afterwards reads back what the screen recorded.
// Files that the application looks for at start have to be in the program folder before start().
class AppPlatform : public app_fixture {
protected:
    // Does not start the application, because the cursor and sound tests must first put files in
    // the folder.
    void SetUp() override { paint::install_platform_hooks(); }
    void TearDown() override
    {
        // The fixture is torn down while the hooks are still in place; clearing them afterwards
        // keeps them from reaching tests that install their own.
        app_fixture::TearDown();
        paint::file_chooser = nullptr;
        paint::popup_menu_runner = nullptr;
    }
    platform::headless_backend& screen() { return harness.screen(); }
};

TEST_F(AppPlatform, CursorsComeFromTheCursorFolderAndTheLassoesFallBackToBuiltIns)
{
    struct cursor_case {
        const char* name;
        bool files;  // the program folder has the cursor files
    };
    // The run without files has to come first, since the folder is shared and the copied cursors
    // stay in it.
    for (const cursor_case& c : {cursor_case{"empty program folder", false}, cursor_case{"with files", true}}) {
        SCOPED_TRACE(c.name);
        if (c.files)
            std::filesystem::copy(std::string(FP_RESOURCES) + "/cursor", folder.path() + "/cursor");
        start();
        // This test's screen: nobody defined cursors on it before.
        const auto& defined = screen().defined_cursors();
        for (const paint::program_cursor& pc : paint::program_cursors) {
            SCOPED_TRACE(pc.file);
            // With an empty folder just the embedded cursors may be defined; with the files
            // present, every entry of the table must be.
            EXPECT_EQ(defined.count(pc.id) == 1, c.files || pc.embedded);
        }
        if (!c.files) {
            // The built-in lasso cursor is the one of the executable.
            const platform::embedded_resource* r = platform::find_embedded_resource("lasso_fill_minus_cursor");
            ASSERT_TRUE(r);
            platform::cursor_image image;
            ASSERT_TRUE(platform::read_cursor(std::vector<std::uint8_t>(r->data, r->data + r->size), image, nullptr));
            EXPECT_EQ(defined.at(17).pixels, image.pixels);
            for (const char* bitmap : {"folder_open", "folder_close"}) {
                const platform::embedded_resource* b = platform::find_embedded_resource(bitmap);
                ASSERT_TRUE(b);
                // 20 × 20, 24 bits.
                EXPECT_EQ(b->data[18], 20);
                EXPECT_EQ(b->data[22], 20);
                EXPECT_EQ(b->data[28], 24);
            }
        }
        // Ends this round so that the next start() looks for the cursors again.
        stop();
    }
}

TEST_F(AppPlatform, SaveDialogRunsTheClassLibrarysDialog)
{
    start();
    std::filesystem::create_directories(folder.path() + "/pictures");
    // The existing file is what brings up the overwrite question. The answer below is "x", so the
    // extension must be added before the check for an existing file, or no question about x.psd
    // would appear.
    std::ofstream(folder.path() + "/pictures/x.psd") << "old";
    auto* app = paint::get_app();
    screen().expect_file_dialog(folder.path() + "/pictures/x");
    screen().expect_message_box("x.psd", IDYES);
    ASSERT_TRUE(app->save_dialog.execute("cat.psd"));
    EXPECT_EQ(app->save_dialog.get_file_name(), AnsiString((folder.path() + "/pictures/x.psd").c_str()));
    const platform::file_dialog_request& offered = screen().file_dialogs().back();
    EXPECT_TRUE(offered.save);
    EXPECT_EQ(offered.file_name, "cat");
    EXPECT_EQ(offered.initial_dir, folder.path());
    ASSERT_FALSE(offered.filters.empty());
    // The filter string arrives split into pairs of label and pattern.
    EXPECT_EQ(offered.filters[0].second, "*.psd");
    EXPECT_EQ(::get_main_config()->get_string("file_dialog.dir", ""), AnsiString((folder.path() + "/pictures").c_str()));

    screen().expect_file_dialog_cancel();
    EXPECT_FALSE(app->open_dialog.execute());
    // The open dialog starts in the folder that the save dialog stored, so the two share the
    // setting.
    EXPECT_EQ(screen().file_dialogs().back().initial_dir, folder.path() + "/pictures");
    EXPECT_FALSE(screen().file_dialogs().back().save);
}

TEST_F(AppPlatform, LayerPopupIsTheClassLibrarysPopup)
{
    start();
    paint::Pic pic(paint::get_tile_mgr(), 64, 64);
    paint::Layer* bottom = pic.new_layer(0, "bottom");
    paint::Layer* top = pic.new_layer(1, "top");
    pic.set_current_layer(top);
    // The number is the index of the item to pick, here "bottom".
    screen().expect_popup(1);
    form->popup_layer_menu({top, bottom}, 40, 50);
    EXPECT_EQ(pic.current_layer(), bottom);
    EXPECT_EQ(screen().popups().back().captions, (std::vector<std::string>{"top", "bottom"}));
    EXPECT_EQ(screen().popups().back().x, 40);
    // Here -1 closes the popup without a choice. The current layer must stay "bottom", although
    // "top" is the first item.
    screen().expect_popup(-1);
    form->popup_layer_menu({top, bottom}, 40, 50);
    EXPECT_EQ(pic.current_layer(), bottom);
}

TEST_F(AppPlatform, SoundsPlayThroughPlaySoundAndAMissingFilePlaysTheDefault)
{
    test::write_file(folder.config("fp.cfg"), "n30440=wav\n");
    std::filesystem::create_directories(folder.path() + "/wav");
    // This is the one sound file the test supplies. The sound at stop() finds none in that folder
    // and goes to the default.
    std::ofstream(folder.path() + "/wav/zedadiderevaro.wav") << "RIFF";
    start();
    stop();
    const auto& played = screen().sounds();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].path, folder.path() + "/wav/zedadiderevaro.wav");
    EXPECT_FALSE(played[0].synchronous);
    EXPECT_EQ(played[1].path, folder.path() + "/sound/default.wav");
    // A synchronous sound has finished when the call returns, so the closing one is not cut off,
    // while the opening one does not hold up the start.
    EXPECT_TRUE(played[1].synchronous);
}

}  // namespace
}  // namespace app_test
