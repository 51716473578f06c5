// Brush-set files at start-up: one damaged file per fault never stops the
// other sets, a bad number keeps that key's value, and the set's tool text
// is written back with the set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "brush/brush_mgr.h"
#include "foundation/settings/setting_values.h"
#include "platform/core/debug_output.h"
#include "support/file_text.h"
#include "support/program_folder_scope.h"

namespace paint {
namespace {

namespace fs = std::filesystem;

// A program folder with the two picture folders already in it. The folder member is built before
// the constructor body runs, so its path can be used there.
struct bsl_program {
    bsl_program()
    {
        fs::create_directories(folder.path() + "/brush_bitmap");
        fs::create_directories(folder.path() + "/texture");
    }
    test::program_folder_scope folder;
};

// Collects the debug lines while alive.
struct bsl_debug_lines {
    bsl_debug_lines()
    {
        // The sink captures this, so the object must stay where it was built, neither copied nor
        // moved. The former sink is kept, and the destructor puts it back before the captured
        // pointer goes stale.
        previous = platform::set_debug_sink([this](const std::string& text) { lines.push_back(text); });
    }
    ~bsl_debug_lines() { platform::set_debug_sink(previous); }
    // Both pieces must stand in the same line; a file name in one line and a key in another do not
    // count.
    bool has(const std::string& a, const std::string& b) const
    {
        for (const std::string& line : lines)
            if (line.find(a) != std::string::npos && line.find(b) != std::string::npos)
                return true;
        return false;
    }
    platform::debug_sink previous;
    std::vector<std::string> lines;
};

struct bsl_damaged_case {
    const char* fault;
    std::string bytes;
};

// Gives the same bytes on each run, since the generator starts from a fixed state. A zero byte is
// added after steps 0, 37 and so on up to 592, so the 600 steps give 617 bytes.
std::string bsl_random_bytes()
{
    std::string out;
    unsigned state = 12345;
    for (int i = 0; i < 600; ++i) {
        state = state * 1103515245u + 12345u;
        out += char((state >> 16) & 0xFF);
        if (i % 37 == 0)
            out += '\0';
    }
    return out;
}

TEST(BrushSetLoad, DamagedFileLoadsWhatItCanAndTheOtherSetsLoad)
{
    // The first case puts the bad number, n2, between two good keys, which shows that reading goes
    // on after it. The third holds 通常 as CP932 bytes, and the fourth ends two bytes into a
    // three-byte UTF-8 character.
    const bsl_damaged_case cases[] = {
        {"bad number", "name=bad\r\nbrush[3].n100=three\r\nbrush[3].n2=abc\r\nbrush[3].n1=12\r\n"},
        {"long name", "name=" + std::string(100000, 'x') + "\r\n"},
        {"CP932 name", "name=\x92\xca\x8f\xed\r\n"},
        {"cut UTF-8", "name=ab\xe3\x81"},
        {"entry past the set", "name=far\r\nbrush[99].n2=5\r\n"},
        {"empty", ""},
        {"random bytes", bsl_random_bytes()},
    };
    for (const bsl_damaged_case& c : cases) {
        SCOPED_TRACE(c.fault);
        bsl_program p;
        test::write_file(p.folder.config("brushset00.cfg"), c.bytes);
        test::write_file(p.folder.config("brushset01.cfg"), "name=good\r\nbrush[0].n100=pen\r\nbrush[0].n1=7\r\n");
        bsl_debug_lines debug;
        {
            // The inner block ends the manager before the files are read back below, while the
            // debug sink still listens.
            c_brush_mgr manager;
            ASSERT_NO_THROW(manager.init());
            ASSERT_EQ(int(manager.user_sets.size()), brush_set_count);
            const c_brush_set& good = *manager.user_sets[1];
            EXPECT_EQ(good.name, "good");
            EXPECT_EQ(good.brushes[0]->name, "pen");
            EXPECT_EQ(good.brushes[0]->size, 7);
            const c_brush_set& damaged = *manager.user_sets[0];
            const std::string fault = c.fault;
            if (fault == "bad number") {
                const c_custom_brush fresh;
                EXPECT_EQ(damaged.brushes[3]->slots[bp_opacity].u, fresh.slots[bp_opacity].u);
                EXPECT_EQ(damaged.brushes[3]->name, "three");
                EXPECT_EQ(damaged.brushes[3]->size, 12);
                EXPECT_TRUE(debug.has("brushset00.cfg", "brush[3].n2"));
            } else if (fault == "long name") {
                EXPECT_EQ(damaged.name.Length(), 100000);
            } else if (fault == "CP932 name") {
                EXPECT_EQ(damaged.name, "通常");
            } else if (fault == "empty") {
                EXPECT_EQ(damaged.name, "");
            }
        }
        const std::string written = test::read_file(p.folder.config("brushset00.cfg"));
        // Index 99 belongs to no brush of the set, yet its key has to survive the write.
        if (std::string(c.fault) == "entry past the set") {
            EXPECT_NE(written.find("brush[99].n2=5\r\n"), std::string::npos);
        }
        EXPECT_NE(test::read_file(p.folder.config("brushset01.cfg")).find("brush[0].n100=pen\r\n"), std::string::npos);
    }
}

TEST(BrushSetLoad, ToolChosenForTheSetIsWrittenAndReadAgain)
{
    bsl_program p;
    test::write_file(p.folder.config("brushset00.cfg"), "name=a\r\ntool=ブラシ\r\n");
    {
        // Leaving this block destroys the manager, and the changed tool has to be in the file by
        // then for the second manager to find it.
        c_brush_mgr manager;
        manager.init();
        EXPECT_EQ(manager.user_sets[0]->tool, "ブラシ");
        manager.user_sets[0]->tool = "消しゴム";
    }
    c_brush_mgr again;
    again.init();
    EXPECT_EQ(again.user_sets[0]->tool, "消しゴム");
}

TEST(BrushSetLoad, StrictLoadStillRaisesOnABadNumber)
{
    bsl_program p;
    test::write_file(p.folder.config("strict.cfg"), "brush[0].n2=abc\r\n");
    // A manager has to be there because the load takes its parameter table from it. The set is
    // then loaded directly, with no handler passed for bad numbers, so the exception reaches the
    // caller, unlike in init.
    c_brush_mgr manager;
    manager.init();
    c_brush_set set;
    EXPECT_ANY_THROW(set.load(AnsiString(p.folder.config("strict.cfg").c_str())));
}

}  // namespace
}  // namespace paint
