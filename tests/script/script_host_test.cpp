// The script host: menu lists and their lines, the menu entries' files and
// modules, the menu's length and the start-up script.
#include "app/command_dispatch.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "script_fixture.h"
#include "support/debug_capture.h"

namespace script_test {
namespace {

using paint::exec_cmd;

// Runs the script host against script files that the tests write into a temporary folder. A test
// writes its lists or scripts first and starts the host afterwards, because the menu and the
// start-up module are already in place when the start returns. It then runs entries by command
// identifier and compares what the scripts said, what was printed, or what changed in the picture.
// Where a test loops over cases, the host is stopped after each one, so the next start reads the
// folder afresh.
class Host : public script_fixture {
protected:
    // Flattens one entry into file, function and path, so that a single comparison covers it. The
    // index is not checked here; callers assert the size of menu_scripts first.
    std::vector<std::string> entry(int index)
    {
        const paint::fas::c_menu_script* e = host()->menu_scripts[unsigned(index)];
        return {e->file_name.c_str(), e->function_name.c_str(), e->menu_path.c_str()};
    }
};

TEST_F(Host, MenuLinesSplitIntoFileFunctionAndPath)
{
    struct line_case {
        const char* line;
        const char* file;
        const char* function;
        const char* path;
    };
    // The path is found independently of the rest: the line starting with 表 yields no file or
    // function, yet its path is still "p". In "a-b.fas f" the file name stops at the hyphen, so
    // "a" is left and the function stays empty. A space after # belongs to the path.
    const line_case cases[] = {
        {"a.fas  draw #m/s", "a.fas", "draw", "m/s"},
        {"a.fas draw # x", "a.fas", "draw", " x"},
        {"x.fas\tf#p", "x.fas", "f", "p"},
        {"a-b.fas f", "a", "", ""},
        {"表.fas f #p", "", "", "p"},
        {"", "", "", ""},
        {"demo.fas fill_half #デモ/半透明の黒", "demo.fas", "fill_half", "デモ/半透明の黒"},
    };
    for (const line_case& c : cases) {
        const paint::fas::menu_line parts = paint::fas::split_menu_line(c.line);
        EXPECT_EQ(parts.file, c.file) << c.line;
        EXPECT_EQ(parts.function, c.function) << c.line;
        EXPECT_EQ(parts.path, c.path) << c.line;
    }
}

TEST_F(Host, UserListComesBeforeListAndEveryLineIsAnEntry)
{
    // CRLF here and LF in list.txt must split alike. u.fas is never written, so listing an entry
    // does not need its file.
    write_script_file("menu/user_list.txt", "u.fas one #u/1\r\nu.fas two #u/2\r\n");
    write_script_file("menu/list.txt", "l.fas first #l/1\n\nl.fas third #l/3\n");
    write_script_file("menu/l.fas", "void first() { say('list first'); }");
    start_with_host();
    ASSERT_EQ(host()->menu_scripts.size(), 5);
    // Two user lines take indices 0 and 1, "l.fas first" is 2, and the blank line keeps index 3 as
    // an empty entry. That puts l/3 at 4.
    EXPECT_EQ(entry(3), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(paint::menu_script_count(), 5);
    EXPECT_EQ(paint::menu_script_path(4), "l/3");
    // The literal pins the numbering: 0x9102 must reach index 2, the first line of list.txt.
    exec_cmd(0x9102);
    EXPECT_EQ(said(), std::vector<std::string>{"list first"});
}

TEST_F(Host, TestFilesAreProbedUpToTheFirstMissingOne)
{
    struct probe_case {
        std::vector<int> present;
        int entries;
    };
    // With only file 2 present the probe fails at 1 and finds nothing. With 1, 2, 3 and 5 it stops
    // at 4, so file 5 is not listed.
    const probe_case cases[] = {{{2}, 0}, {{1, 2, 3}, 3}, {{1, 2, 3, 5}, 3}};
    for (const probe_case& c : cases) {
        // A file left over from an earlier case would otherwise count in this one.
        std::filesystem::remove_all(folder.path() + "/script");
        for (int n : c.present)
            write_script_file("menu/test0" + std::to_string(n) + ".fas", "void test() {}");
        start_with_host();
        ASSERT_EQ(host()->menu_scripts.size(), c.entries);
        for (int i = 0; i < c.entries; ++i) {
            const std::string n = std::to_string(i + 1);
            // The file name has a two-digit number, the menu path a plain one: test01.fas appears
            // as test1.
            EXPECT_EQ(entry(i), (std::vector<std::string>{"test0" + n + ".fas", "test", "test" + n}));
        }
        stop();
    }
}

TEST_F(Host, AnEntryReadsItsFileOnce)
{
    write_script_file("menu/list.txt", "a.fas go\n");
    write_script_file("menu/a.fas", "int runs = 0; void go() { runs++; say('go ' + runs); }");
    start_with_host();
    exec_cmd(cmd::first_script_entry);
    // With the file gone, the second run can succeed only from the loaded module. "go 2" also
    // shows that its global was kept; a rebuilt module would say "go 1" again.
    std::filesystem::remove(script_path("menu/a.fas"));
    exec_cmd(cmd::first_script_entry);
    EXPECT_EQ(said(), (std::vector<std::string>{"go 1", "go 2"}));
    EXPECT_TRUE(printed().empty());
}

TEST_F(Host, AMissingFileGivesOneUnknownError)
{
    write_script_file("menu/list.txt", "gone.fas go\n");
    start_with_host();
    paint::Pic* picture = new_picture();
    const int layers = picture->layer_count();
    // The expected box is queued before the command because it opens while the command runs.
    screen().expect_message_box("Unknown Error", 1);
    exec_cmd(cmd::first_script_entry);
    EXPECT_EQ(screen().expectations_left(), 0u);
    EXPECT_EQ(picture->layer_count(), layers);
    EXPECT_FALSE(picture->can_undo());
    // The file appearing later is read then.
    write_script_file("menu/gone.fas", "void go() { say('here'); }");
    exec_cmd(cmd::first_script_entry);
    EXPECT_EQ(said(), std::vector<std::string>{"here"});
}

TEST_F(Host, EntriesOfTwoFilesEachFindTheirFunction)
{
    write_script_file("menu/list.txt", "a.fas fa\nb.fas fb\nbad.fas fbad\n");
    write_script_file("menu/a.fas", "void fa() { say('A'); }");
    write_script_file("menu/b.fas", "void fb() { say('B'); }");
    // The missing semicolon keeps this file from compiling, so its entry says nothing, and the
    // other two must still work.
    write_script_file("menu/bad.fas", "void fbad() { say('bad') }");
    struct order_case {
        std::vector<int> entries;
        std::vector<std::string> said;
    };
    // In the last case the broken entry runs first and again between the others; it adds no line,
    // which leaves A and B.
    const order_case cases[] = {
        {{0, 1, 0}, {"A", "B", "A"}},
        {{1, 0, 1}, {"B", "A", "B"}},
        {{2, 0, 2, 1}, {"A", "B"}},
    };
    for (const order_case& c : cases) {
        start_with_host();
        for (int index : c.entries)
            exec_cmd(cmd::first_script_entry + index);
        EXPECT_EQ(said(), c.said);
        said().clear();
        stop();
    }
}

TEST_F(Host, TheMenuShowsTheFirst255Entries)
{
    std::string list;
    for (int i = 0; i < 300; ++i)
        list += "a.fas f" + std::to_string(i) + " #e" + std::to_string(i) + "\n";
    write_script_file("menu/list.txt", list);
    // The capture must exist before the host starts, since the entries left out of the menu are
    // reported during the start.
    test::debug_capture debug;
    start_with_host();
    EXPECT_EQ(host()->menu_scripts.size(), 300);
    EXPECT_TRUE(debug.contains("entry 299 (e299)"));
    EXPECT_FALSE(debug.contains("(e254)"));
    // The host keeps all 300 entries, but the menu ends at index 254.
    EXPECT_EQ(paint::menu_script_count(), 255);
    EXPECT_EQ(paint::menu_script_path(254), "e254");
}

TEST_F(Host, NoScriptFolderGivesAnEmptyMenuAndModule)
{
    start_with_host();
    EXPECT_EQ(paint::menu_script_count(), 0);
    paint::fas::c_angel_script::c_module* fp = host()->get_module("fp", false);
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fp->sections.size(), 0);
    EXPECT_EQ(fp->engine_module->GetFunctionCount(), 0u);
    EXPECT_TRUE(printed().empty());
}

TEST_F(Host, TheStartUpScriptRunsOnTheCommandLinePicture)
{
    // Declared outside the block because the path is still needed after the first session has
    // stopped.
    std::string psd;
    {
        start();
        psd = folder.path() + "/start.psd";
        paint::Pic* picture = new_picture(16, 16);
        picture->current_layer()->name = "old";
        ASSERT_TRUE(app()->write_picture(picture, psd.c_str()));
        stop();
    }
    paint::command_line_files = {psd.c_str()};
    // There is no main: the initialiser of the global calls rename(), so the work happens while
    // the module's globals are set up. The function may be defined below its use.
    write_script_file("fp.fas",
                      "// 起動時\n"
                      "fp_layer renamed = rename();\n"
                      "fp_layer rename() {\n"
                      "  fp_layer l = get_active_layer(get_active_image());\n"
                      "  set_name(l, 'ｽｸﾘﾌﾟﾄ名');\n"
                      "  return l;\n"
                      "}\n");
    start_with_host();
    paint::Pic* picture = paint::get_active_pic();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->current_layer()->name, "ｽｸﾘﾌﾟﾄ名");
    // A single undo brings back "old" and empties the history, so the script's change was one undo
    // step.
    picture->undo();
    EXPECT_EQ(picture->current_layer()->name, "old");
    EXPECT_FALSE(picture->can_undo());
}

TEST_F(Host, ASyntaxErrorInTheStartUpScriptIsPrinted)
{
    write_script_file("fp.fas", "void f() {}\nint x = ;\n");
    start_with_host();
    bool error_line = false;
    for (const std::string& line : printed())
        error_line |= line.rfind("[エラー ] test.fas(2): ", 0) == 0;
    EXPECT_TRUE(error_line);
}

}  // namespace
}  // namespace script_test
