// The brush manager against a temporary program folder: the folder scan,
// the application listener, brush sets, brush.cfg, brush files and texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush_test_support.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "platform/core/exception.h"
#include "support/file_text.h"
#include "support/image_files.h"
#include "support/program_folder_scope.h"
#include "support/test_services.h"

namespace paint {
namespace {

namespace fs = std::filesystem;
using test_support::recording_listener;

// The callback returns 0 for each pixel, which makes the n by n, 24-bit image black.
std::string black_bmp(int n) { return test::bmp_bytes(n, n, 24, [](int, int) { return 0u; }); }

// Tests declare this before their manager. The manager scans the folders when it starts and writes
// its settings when it is destroyed, so the folder has to exist before it and outlast it.
struct program_fixture {
    program_fixture()
    {
        // The folder member is already constructed here, although it is declared further down:
        // members are initialised before the constructor body runs.
        fs::create_directories(folder.path() + "/brush_bitmap");
        fs::create_directories(folder.path() + "/texture");
    }
    // The slash is added here, so the argument is a relative path without a leading one.
    std::string at(const std::string& rest) const { return folder.path() + "/" + rest; }

    test::program_folder_scope folder;
};

// The preset text of the sample pen with weak correction.
const char* const preset_text =
    "b.n2=133|b.n48=256|b.n6=0|b.n4=0|b.n13=0|b.n5=2|b.n14=256|b.n18=0|b.n17=0|b.n16=3|b.n12=1|b.n3="
    "19.2195434088947|b.n21=1|b.n22=1|b.n23=0|b.n24=0|b.n25=0|b.n31=0|b.n28=0|b.n26=100|b.n27=0|b.n29=0|"
    "b.n30=1|b.n33=0|b.n32=0|b.n34=1|b.n35=0|b.n36=1|b.n37=4|b.n38=140|b.n39=0|b.n40=0|b.n41=0|b.n42=1|"
    "b.n43=0|b.n44=10|b.n45=2|b.n46=0|b.n201=|b.n202=|b.n203=|b.n100=|b.n1=4.06349684895228|b.n8=通常|"
    "b.n10=1|b.n11=1|b.n15=1|b.bitmap_file=円2|b.bitmap_folder=|b.texture_file=|b.texture_folder=";

TEST(BrushFiles, Init_ScansTopFolderThenSubFolders)
{
    program_fixture p;
    fs::create_directories(p.at("brush_bitmap/x"));
    // The png is written first but is expected second, so the list does not follow the order in
    // which the files were made.
    test::write_file(p.at("brush_bitmap/a.png"), test::solid_png(4, 4));
    test::write_file(p.at("brush_bitmap/a.bmp"), black_bmp(4));
    test::write_file(p.at("brush_bitmap/x/a.bmp"), black_bmp(4));
    test::write_file(p.at("texture/t.bmp"), black_bmp(4));
    c_brush_mgr manager;
    manager.init();
    ASSERT_EQ(manager.tip_sources.size(), 3u);
    EXPECT_EQ(manager.tip_sources[0]->path, p.at("brush_bitmap/a.bmp"));
    EXPECT_EQ(manager.tip_sources[1]->path, p.at("brush_bitmap/a.png"));
    EXPECT_EQ(manager.tip_sources[2]->path, p.at("brush_bitmap/x/a.bmp"));
    // The name drops both folder and extension, which is why three different files here are all
    // called "a".
    EXPECT_EQ(manager.tip_sources[2]->name, "a");
    ASSERT_EQ(manager.tip_folders.count(), 2);
    // The top folder is recorded as "/", not as an empty string.
    EXPECT_EQ(manager.tip_folders.get_line(0), "/");
    EXPECT_EQ(manager.tip_folders.get_line(1), "x");
    EXPECT_EQ(manager.find_brush_bitmap("a", "x"), manager.tip_sources[2].get());
    // No folder "y" exists, so the lookup falls back to the first source with that name, the one
    // in the top folder.
    EXPECT_EQ(manager.find_brush_bitmap("a", "y"), manager.tip_sources[0].get());
    ASSERT_EQ(manager.textures.size(), 1u);
    EXPECT_EQ(manager.textures[0]->folder, "/");
    EXPECT_EQ(manager.tip_sources[0]->tip.get(), nullptr);  // init decodes nothing
}

TEST(BrushFiles, CurrentBrush_LoadsItsTipAndHandsItToTheEngine)
{
    program_fixture p;
    test::write_file(p.at("brush_bitmap/a.bmp"), black_bmp(8));
    c_brush_mgr manager;
    manager.init();
    BrushEngine engine;
    c_brush* eraser = manager.tool_brushes[tool_brush_eraser].get();
    // After init the eraser already points to its source, but the image in that source is still
    // null. Selecting the brush is what loads it.
    ASSERT_EQ(eraser->tip, manager.tip_sources[0].get());
    EXPECT_EQ(eraser->tip->tip.get(), nullptr);
    manager.set_current_brush(eraser, false);
    ASSERT_NE(eraser->tip->tip, nullptr);
    // Compares pointers: the engine must use the very image the source holds, not an equal copy.
    // The test makes no call of its own on the engine; selecting the brush has to reach it.
    EXPECT_EQ(engine.tip_factory.current_factory()->source_tip(), eraser->tip->tip.get());
}

TEST(BrushFiles, ApplicationToolSelection_PicksTheToolBrush)
{
    program_fixture p;
    // The reference cast throws std::bad_cast if the services in place are not the test ones.
    auto& fake = dynamic_cast<test::test_services&>(services());
    {
        c_brush_mgr manager;
        manager.init();
        recording_listener listener;
        manager.add_listener(&listener);
        c_brush* first = manager.current_brush();
        fake.select_tool(4);  // the move tool has no brush
        EXPECT_EQ(manager.current_brush(), first);
        fake.select_tool(3);
        EXPECT_EQ(manager.current_brush(), manager.tool_brushes[tool_brush_eraser].get());
        // One entry for two selections: the move tool left the current brush alone and so reported
        // nothing.
        ASSERT_EQ(listener.current_changes.size(), 1u);
        // Each entry is a pair, the new brush first and the one it replaces second.
        EXPECT_EQ(listener.current_changes[0].first, manager.tool_brushes[tool_brush_eraser].get());
        EXPECT_EQ(listener.current_changes[0].second, first);
        // The listener is declared after the manager and is therefore destroyed first, so it has
        // to be taken off the list while it is still alive.
        manager.remove_listener(&listener);
    }
    // The manager is gone by now and must have removed itself from the application's listeners, or
    // a later tool selection would call a dead object.
    EXPECT_TRUE(fake.app_listeners.empty());
}

TEST(BrushFiles, BrushSets_ReadMovedAndWrittenInOrder)
{
    program_fixture p;
    // This count is a global that decides how many user sets init makes, so the old value is kept
    // to be put back after the manager has gone.
    const int saved = brush_set_count;
    brush_set_count = 12;
    // The file name is "brushset0" followed by the index without padding: set 1 is brushset01.cfg
    // and set 11 is brushset011.cfg.
    test::write_file(p.folder.config("brushset011.cfg"), "name=last\r\n");
    for (const char* name : {"A", "B", "C", "D"}) {
        // The letter gives the index: "C" becomes 2, so brushset02.cfg holds name=C and tool=tC.
        int i = name[0] - 'A';
        test::write_file(p.folder.config("brushset0" + std::to_string(i) + ".cfg"),
                         std::string("name=") + name + "\r\ntool=t" + name + "\r\n");
    }
    // Sample sets come from two places, and this one in the configuration folder is listed before
    // the one in brush_set.
    test::write_file(p.folder.config("samplebs00.cfg"), "name=sample\r\n");
    fs::create_directories(p.at("brush_set"));
    test::write_file(p.at("brush_set/s.cfg"), "name=shipped\r\n");
    {
        c_brush_mgr manager;
        manager.init();
        ASSERT_EQ(manager.user_sets.size(), 12u);
        EXPECT_EQ(manager.user_sets[11]->name, "last");
        EXPECT_EQ(manager.user_sets[1]->tool, "tB");
        ASSERT_EQ(manager.sample_sets.size(), 2u);
        EXPECT_EQ(manager.sample_sets[0]->name, "sample");
        EXPECT_EQ(manager.sample_sets[1]->name, "shipped");

        // Counts the notices, so that the moves below can be told apart from calls that change
        // nothing.
        struct counter : c_brush_set_ui {
            void on_brush_sets_changed() override { ++count; }
            int count = 0;
        } told;
        manager.brush_set_listeners.push_back(&told);
        // Joins the names of the first four sets, the only ones of the twelve that the moves
        // touch.
        auto order = [&] {
            std::string s;
            for (int i = 0; i < 4; ++i)
                s += manager.user_sets[static_cast<std::size_t>(i)]->name.str();
            return s;
        };
        // Each name is one letter, so its position in the joined string is also its index in
        // user_sets. The string is rebuilt on each call because a move shifts the indices.
        auto set = [&](char name) { return manager.user_sets[order().find(name)].get(); };
        // Taking A out of ABCD leaves BCD; putting it back after C gives BCAD.
        manager.move_brush_set_after(set('A'), set('C'));
        EXPECT_EQ(order(), "BCAD");
        manager.move_brush_set_before(set('A'), set('B'));
        EXPECT_EQ(order(), "ABCD");
        // D leaves ABC behind and goes in front of B, which gives ADBC.
        manager.move_brush_set_before(set('D'), set('B'));
        EXPECT_EQ(order(), "ADBC");
        // One notice for each of the three moves.
        EXPECT_EQ(told.count, 3);
        // Onto itself, or onto a set that is not a user set: nothing at all.
        manager.move_brush_set_before(set('D'), set('D'));
        manager.move_brush_set_after(set('D'), set('D'));
        manager.move_brush_set_after(set('D'), manager.sample_sets[0].get());
        EXPECT_EQ(order(), "ADBC");
        EXPECT_EQ(manager.user_sets.size(), 12u);
        EXPECT_EQ(told.count, 3);
    }
    // Put back only after the block above, whose end destroys the manager and so writes the set
    // files.
    brush_set_count = saved;
    // Files follow the position, not the file a set was read from. D came from brushset03.cfg, but
    // is second in ADBC and so lands in brushset01.cfg with its tool.
    const std::string second = test::read_file(p.folder.config("brushset01.cfg"));
    EXPECT_NE(second.find("name=D\r\n"), std::string::npos);
    EXPECT_NE(second.find("tool=tD\r\n"), std::string::npos);
    // The file that was read held only a name and a tool, yet the written one lists the brushes of
    // the set as well, here the one at index 29.
    EXPECT_NE(second.find("brush[29].n2="), std::string::npos);
    // Sample sets are read only: both files keep their exact bytes, without the brush lines a user
    // set gains.
    EXPECT_EQ(test::read_file(p.folder.config("samplebs00.cfg")), "name=sample\r\n");
    EXPECT_EQ(test::read_file(p.at("brush_set/s.cfg")), "name=shipped\r\n");
}

TEST(BrushFiles, BrushSets_WrittenInTheJapaneseCodePageLoadAndGoBackAsUtf8)
{
    program_fixture p;
    // "通常" in CP932 in the name and in an entry's name; the "tool" line is UTF-8.
    test::write_file(p.folder.config("brushset00.cfg"),
                     "name=\x92\xca\x8f\xed\r\nbrush[2].n100=\x92\xca\x8f\xed\r\ntool=筆\r\n");
    {
        c_brush_mgr manager;
        manager.init();
        ASSERT_FALSE(manager.user_sets.empty());
        // The encoding is judged for each line, not for the file: the two CP932 names and the
        // UTF-8 tool all come out right from the same file.
        EXPECT_EQ(manager.user_sets[0]->name, "通常");
        EXPECT_EQ(manager.user_sets[0]->tool, "筆");
        EXPECT_EQ(manager.user_sets[0]->brushes[2]->name, "通常");
    }
    // Written when the manager was destroyed. Every text is now UTF-8, including the lines that
    // were read as CP932.
    const std::string written = test::read_file(p.folder.config("brushset00.cfg"));
    EXPECT_NE(written.find("name=通常\r\n"), std::string::npos);
    EXPECT_NE(written.find("brush[2].n100=通常\r\n"), std::string::npos);
    EXPECT_NE(written.find("tool=筆\r\n"), std::string::npos);
}

TEST(BrushFiles, ToolBrushFile_KeepsKeysItDoesNotWrite)
{
    program_fixture p;
    fs::create_directories(p.at("brush_bitmap/x"));
    test::write_file(p.at("brush_bitmap/a.bmp"), black_bmp(4));
    test::write_file(p.at("brush_bitmap/x/b.bmp"), black_bmp(4));
    test::write_file(p.folder.config("brush.cfg"),
                     "brush[1].n1=33\r\nbrush[1].bitmap_file=b\r\nbrush[1].bitmap_folder=x\r\n");
    {
        c_brush_mgr manager;
        manager.init();
        const c_brush& eraser = *manager.tool_brushes[tool_brush_eraser];
        EXPECT_EQ(eraser.size, 33);
        // The x folder is scanned after the top one, so b.bmp is source 1. The file and folder
        // keys together replace the first tip, which the eraser would otherwise have.
        EXPECT_EQ(eraser.tip, manager.tip_sources[1].get());
    }
    const std::string written = test::read_file(p.folder.config("brush.cfg"));
    // The folder line has to survive the rewrite, since it is what tells equal names in different
    // folders apart at the next start.
    EXPECT_NE(written.find("brush[1].bitmap_folder=x\r\n"), std::string::npos);
    EXPECT_NE(written.find("brush[1].bitmap_file=b\r\n"), std::string::npos);
    // The file had no lines for brush 0. It is written with "a", the first source, which init
    // gives to a tool brush.
    EXPECT_NE(written.find("brush[0].bitmap_file=a\r\n"), std::string::npos);
    EXPECT_NE(written.find("brush[1].n1=33\r\n"), std::string::npos);
}

TEST(BrushFiles, BrushFile_RoundTripsTheCurrentBrush)
{
    program_fixture p;
    fs::create_directories(p.at("brush_bitmap/x"));
    fs::create_directories(p.at("texture/y"));
    test::write_file(p.at("brush_bitmap/a.bmp"), black_bmp(4));
    test::write_file(p.at("brush_bitmap/x/b.bmp"), black_bmp(4));
    test::write_file(p.at("texture/y/t.bmp"), black_bmp(4));
    // The fixture starts its manager on construction, so the tips and textures have to be on disk
    // before this line.
    test_support::manager_fixture f;
    c_brush_mgr& m = f.manager;
    c_brush* brush = m.current_brush();
    brush->set_brush_bitmap_by_name("b", "x", false);
    brush->set_texture_by_name("t", "y", false);
    brush->set_size(12.5, false);
    // Writes the unsigned view of the slot directly, which is the view that uparam reads back
    // below.
    brush->slots[bp_opacity].u = 77;
    brush->name = "mine";
    const std::string path = p.at("saved.fpb");
    m.save_brush_file(path);
    // A brush file is written in CP932, unlike the set files, which are written as UTF-8.
    EXPECT_NE(test::read_file(path).find("b.n8=\x92\xca\x8f\xed\r\n"), std::string::npos);  // "通常" in CP932

    // Loading fills the current brush. Making another one current first keeps the saved brush
    // intact for the comparison below.
    c_brush* other = m.tool_brushes[tool_brush_selection].get();
    m.set_current_brush(other, false);
    m.load_brush_file(path);
    EXPECT_EQ(other->size, 12.5);
    EXPECT_EQ(other->uparam(bp_opacity), 77u);
    EXPECT_EQ(other->blend_mode, "通常");
    EXPECT_EQ(other->tip, m.tip_sources[1].get());
    EXPECT_EQ(other->texture, m.textures[0].get());
    EXPECT_TRUE(other->texture->loaded());
    // The name "mine" is not carried by a brush file.
    EXPECT_EQ(other->name, "");
    // Ids without registered info are skipped, because get_param throws for most of them.
    for (int id = 0; id < brush_slot_count; ++id)
        if (m.find_param_info(id)) {
            EXPECT_EQ(m.get_param(other, std::int16_t(id)), m.get_param(brush, std::int16_t(id))) << id;
        }
}

TEST(BrushFiles, BrushText_ReadsThePresetText)
{
    program_fixture p;
    test::write_file(p.at("brush_bitmap/a.bmp"), black_bmp(4));
    test::write_file(p.at("brush_bitmap/円2.bmp"), black_bmp(4));
    test_support::manager_fixture f;
    c_brush* brush = f.manager.current_brush();
    f.manager.read_brush_text(preset_text);
    EXPECT_EQ(brush->iparam(16), 3);
    EXPECT_EQ(brush->iparam(45), 2);
    // Compared exactly: the text must parse to the same double as the literal, with no rounding on
    // the way.
    EXPECT_EQ(brush->size, 4.06349684895228);
    ASSERT_NE(brush->tip, nullptr);
    // The folder in the text is empty, so the tip is found by its name alone.
    EXPECT_EQ(brush->tip->name, "円2");
    // The whole text is announced once, with the single code 999, rather than once for each
    // parameter.
    EXPECT_EQ(f.listener.codes, std::vector<int>{999});
}

TEST(BrushFiles, BrushText_LinesAndFailures)
{
    program_fixture p;
    test_support::manager_fixture f;
    c_brush* brush = f.manager.current_brush();
    // "|" only, no final line end; CR LF, CR and LF too.
    f.manager.read_brush_text("b.n1=7|b.n2=40|b.n45=5");
    EXPECT_EQ(brush->size, 7);
    EXPECT_EQ(brush->uparam(bp_opacity), 40u);
    EXPECT_EQ(brush->iparam(45), 5);
    // CR LF, a lone CR and a lone LF each end a line, and the empty line at the end is ignored.
    f.manager.read_brush_text("b.n1=8\r\nb.n2=41\rb.n45=6\n\n");
    EXPECT_EQ(brush->size, 8);
    EXPECT_EQ(brush->uparam(bp_opacity), 41u);
    EXPECT_EQ(brush->iparam(45), 6);

    // A number that does not parse: the error, the brush as it was.
    f.listener.codes.clear();
    // The size of 9 comes first and is valid, yet the brush stays at 8. All values have to be
    // parsed before the first is applied, and listeners hear nothing of a failed text.
    EXPECT_THROW(f.manager.read_brush_text("b.n1=9|b.n2=abc"), EConvertError);
    EXPECT_EQ(brush->size, 8);
    EXPECT_TRUE(f.listener.codes.empty());

    // Written and read back: the same parameters.
    brush->set_size(31.25, false);
    brush->slots[bp_opacity].u = 200;
    const AnsiString text = f.manager.write_brush_text();
    // The text goes into a different brush, so equal values can only have come through the text.
    c_brush* other = f.manager.tool_brushes[tool_brush_selection].get();
    f.manager.set_current_brush(other, false);
    f.manager.read_brush_text(text);
    for (int id = 0; id < brush_slot_count; ++id)
        if (f.manager.find_param_info(id)) {
            EXPECT_EQ(f.manager.get_param(other, std::int16_t(id)), f.manager.get_param(brush, std::int16_t(id))) << id;
        }
}

TEST(BrushFiles, BrushText_WithoutCurrentBrushChangesNothing)
{
    c_brush_mgr manager;  // never started: no tool brushes, no current one
    // Must neither throw nor make a brush current, although the text itself is valid.
    manager.read_brush_text("b.n1=7|b.n2=40");
    EXPECT_EQ(manager.current_brush(), nullptr);
}

}  // namespace
}  // namespace paint
