// Start-up and teardown of the whole application in an empty program
// folder: what exists after start-up, what the sounds do, what exit writes
// and reads back, and a failed start that leaves the settings untouched.
#include "app_fixture.h"

#include <dirent.h>

#include <filesystem>

#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/sources/tip_sources.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/settings/config_file.h"
#include "foundation/tasks/task_mgr.h"
#include "platform/core/string_list.h"
#include "support/image_files.h"
#include "ui/window_manager.h"

namespace app_test {
namespace {

using paint::get_app;

// Counts the process's threads by the entries of /proc/self/task, which has one directory per
// thread; the dot check drops "." and "..". Gives 0 where the folder cannot be opened.
int thread_count()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count;
}

using AppLifecycle = app_fixture;

TEST_F(AppLifecycle, StartsInAnEmptyFolderWithTheDefaults)
{
    // A pool an earlier test left behind would go with this teardown and
    // blur the count: start from none.
    paint::delete_task_mgr();
    const int threads_before = thread_count();
    start();
    ASSERT_NE(get_app(), nullptr);
    EXPECT_TRUE(get_app()->started);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/config"));
    EXPECT_EQ(paint::get_zoom_list()->Count(), 8);
    EXPECT_EQ(paint::get_brush_sizes()->Count(), 28);
    EXPECT_EQ(get_app()->recent_files->Count(), 0);
    EXPECT_EQ(paint::get_current_tool(), 2);
    EXPECT_EQ(get_app()->bitmap_folder, "/");
    EXPECT_EQ(get_app()->texture_folder, "/");
    EXPECT_EQ(paint::get_temp_dir(), AnsiString(folder.path().c_str()));
    ASSERT_NE(paint::ui_mgr, nullptr);
    EXPECT_NE(paint::ui_mgr->find_window(0), nullptr);
    EXPECT_NE(paint::get_tile_mgr(), nullptr);
    // The engine's work spreads over the pool once; its workers must go.
    paint::get_task_mgr("blend");
    harness.run_pending();
    // start() turns ShowMainForm off, so the form has to stay hidden even after the pending
    // messages have run.
    EXPECT_FALSE(form->Visible());
    stop();
    EXPECT_EQ(get_app(), nullptr);
    EXPECT_EQ(paint::live_app, nullptr);
    EXPECT_EQ(paint::get_tile_mgr(), nullptr);
    EXPECT_EQ(settings_registry, nullptr);
    EXPECT_EQ(thread_count(), threads_before);
}

// The brush that is current from the start paints with its tip from the
// first dab on: the engine has that tip, not its plain square source.
TEST_F(AppLifecycle, TheFirstStrokesUseTheCurrentBrushsTip)
{
    std::filesystem::create_directories(folder.path() + "/brush_bitmap");
    // The tip file has to be in place before start(), since the test looks at the brush that is
    // current right after it.
    test::write_file(folder.path() + "/brush_bitmap/round.bmp",
                     test::bmp_bytes(16, 16, 24, [](int x, int y) {
                         // A black disc of radius 7 round (8, 8) on white: (15, 8) gives 49 and is
                         // black, (15, 9) gives 50 and is white.
                         return (x - 8) * (x - 8) + (y - 8) * (y - 8) <= 49 ? 0u : 0xffffffu;
                     }));
    start();
    paint::c_brush* brush = paint::get_current_brush();
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(brush->tip, nullptr);
    ASSERT_NE(brush->tip->tip, nullptr);
    // Compares addresses, not pixels: the engine has to hold the brush's own tip object, so an
    // equal copy would fail.
    EXPECT_EQ(paint::get_brush_engine()->tip_factory.current_factory()->source_tip(), brush->tip->tip.get());
}

TEST_F(AppLifecycle, ExitWritesToolFoldersAndRecentListAndTheNextStartReadsThem)
{
    start();
    stop();
    const std::string fp = config_text("fp.cfg");
    EXPECT_NE(fp.find("n10001=2"), std::string::npos) << fp;
    EXPECT_NE(fp.find("texture_folder=/"), std::string::npos);
    EXPECT_NE(fp.find("bitmap_folder=/"), std::string::npos);
    // The list file is written even without entries, so its existence is checked apart from its
    // empty text.
    ASSERT_TRUE(std::filesystem::exists(folder.config("recent_files.txt")));
    EXPECT_EQ(config_text("recent_files.txt"), "");

    // The second run changes the tool and the folder and its stop() saves them; the third start
    // has to bring both back in place of the defaults 2 and "/".
    start();
    get_app()->select_tool(4);
    get_app()->bitmap_folder = "/brushes/tips";
    stop();
    start();
    EXPECT_EQ(paint::get_current_tool(), 4);
    EXPECT_EQ(get_app()->bitmap_folder, "/brushes/tips");
}

// Counts its runs in a variable of the test, held by reference, so the count can still be read
// once the queue has let go of the message. The variable must outlive the message.
struct counted_message : paint::c_app_message {
    explicit counted_message(int& runs) : runs(runs) {}
    void execute() override { ++runs; }
    int& runs;
};

// The state before the first pass is checked too (form caption, hidden start page), so that the
// changes afterwards can be put down to on_idle alone.
TEST_F(AppLifecycle, IdlePassRunsTheDeferredMessagesShowsTheStartPageAndSetsTheTitle)
{
    start();
    paint::c_image_window* window = paint::ui_mgr->find_window(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption(), "FuboPaintForm");
    paint::TFPTab* start_tab = window->pages->active_tab;
    ASSERT_NE(start_tab, nullptr);
    EXPECT_FALSE(start_tab->control->Visible());
    int runs = 0;
    paint::post_app_message(new counted_message(runs));
    bool done = true;
    form->on_idle(done);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(get_app()->app_messages.size(), 0u);
    EXPECT_TRUE(start_tab->control->Visible());
    EXPECT_EQ(window->Caption(), "FuboPaint");
    // The first pass emptied the queue, so a second one must leave runs at 1.
    form->on_idle(done);
    EXPECT_EQ(runs, 1);
}

struct sound_case {
    const char* folder_setting;
    std::vector<std::string> expected;
};

class AppSounds : public app_fixture, public ::testing::WithParamInterface<sound_case> {};

TEST_P(AppSounds, StartAndExitSounds)
{
    // The setting is written before start() so that the start sound can already depend on it. The
    // case without a folder writes no fp.cfg and expects silence.
    if (*GetParam().folder_setting)
        test::write_file(folder.config("fp.cfg"), std::string("n30440=") + GetParam().folder_setting + "\n");
    std::vector<std::string> log;
    // The program folder is cut off the path, as it is a temporary one and the expected entries
    // are fixed. The sync flag tells the exit sound from the start sound.
    paint::sound_output = [&](const AnsiString& path, bool sync) {
        std::string entry = path.str().substr(folder.path().size()) + (sync ? " sync" : " async");
        // The exit sound plays after the views are gone and before fp.cfg
        // is rewritten.
        if (sync) {
            EXPECT_TRUE(get_app()->open_views.empty());
            // The test's own fp.cfg holds only the n30440 line, while the exit save adds n10001.
            // Its absence therefore shows that the sound played before the save.
            entry += config_text("fp.cfg").find("n10001") == std::string::npos ? " before-save" : " after-save";
        }
        log.push_back(entry);
    };
    start();
    // Stopped here and not left to TearDown: the exit sound must be in log before the comparison,
    // and the hook refers to log, which ends with the test body.
    stop();
    EXPECT_EQ(log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, AppSounds,
    ::testing::Values(sound_case{"", {}},
                      sound_case{"wav",
                                 {"/wav/zedadiderevaro.wav async", "/wav/veduzudaravavero.wav sync before-save"}}));

struct recent_case {
    int entries;
    const char* count;  // fp.cfg "r010253", or null for none
    int kept;
};

class AppRecentFiles : public app_fixture, public ::testing::WithParamInterface<recent_case> {};

// Entries are numbered in file order, and the exit must drop them from the front. With 12 entries
// and 10 kept the offset is 12 - 10 = 2, so the saved list runs from p2 to p11.
TEST_P(AppRecentFiles, ExitKeepsTheLastEntriesOfTheCount)
{
    std::string list;
    for (int i = 0; i < GetParam().entries; ++i)
        list += "/pictures/p" + std::to_string(i) + ".psd\n";
    test::write_file(folder.config("recent_files.txt"), list);
    if (GetParam().count)
        test::write_file(folder.config("fp.cfg"), std::string("r010253=") + GetParam().count + "\n");
    start();
    stop();
    TStringList saved;
    saved.LoadFromFile(folder.config("recent_files.txt").c_str());
    ASSERT_EQ(saved.Count(), GetParam().kept);
    for (int i = 0; i < saved.Count(); ++i)
        EXPECT_EQ(saved[i], AnsiString(("/pictures/p" + std::to_string(GetParam().entries - GetParam().kept + i) +
                                        ".psd").c_str()));
}

// No setting acts like a count of 10, a list shorter than the count stays whole, and zero and a
// negative count both leave an empty list.
INSTANTIATE_TEST_SUITE_P(Counts, AppRecentFiles,
                         ::testing::Values(recent_case{12, nullptr, 10}, recent_case{12, "10", 10},
                                           recent_case{3, "10", 3}, recent_case{12, "0", 0},
                                           recent_case{12, "-3", 0}));

class AppFailedStart : public app_fixture, public ::testing::WithParamInterface<int> {};

TEST_P(AppFailedStart, IsShownFailsAndLeavesTheSettingsAsTheyWere)
{
    // The contents are chosen to show a rewrite: an exit save also puts texture_folder into
    // fp.cfg, so the text would differ even if the values had been loaded and kept.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"fp.cfg", "n10001=5\nbitmap_folder=/mine\n"},
        {"layout.cfg", "window0.start=0\n"},
        {"key.txt", "cmd::brush_tool=B\n"},
        {"recent_files.txt", "/a.psd\n/b.psd\n"},
    };
    for (const auto& [name, text] : files)
        test::write_file(folder.config(name), text);
    // A global that outlasts the test; TearDown sets it back to 0 so that later tests start
    // normally.
    paint::startup_failure_step = GetParam();
    // Queued before the run because run_program shows the box itself and needs its answer then.
    // The check of expectations_left() below proves that the box did appear.
    harness.screen().expect_message_box("start-up failed", IDOK);
    char name[] = "fubopaint";
    char* argv[] = {name};
    // run_program takes the place of start() here, so form stays null and the stop() in TearDown
    // has nothing to delete.
    EXPECT_EQ(paint::run_program(1, argv), 1);
    EXPECT_EQ(harness.screen().expectations_left(), 0u);
    EXPECT_EQ(get_app(), nullptr);
    for (const auto& [file, text] : files)
        EXPECT_EQ(config_text(file), text) << file;
    // Neither file was there before, so a failed start must not create them either.
    EXPECT_FALSE(std::filesystem::exists(folder.config("config2.cfg")));
    EXPECT_FALSE(std::filesystem::exists(folder.config("key2.dat")));
}

// Range leaves out its end, so the + 1 brings step_windows in as the last step to fail.
INSTANTIATE_TEST_SUITE_P(Steps, AppFailedStart,
                         ::testing::Range(int(paint::step_startup_files), int(paint::step_windows) + 1));

}  // namespace
}  // namespace app_test
