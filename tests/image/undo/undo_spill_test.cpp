// Undo spill to temporary files: when idle time writes records, what a
// spilled record brings back, and how damaged, missing and unwritable files
// leave the history as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "image/document/doc_fixture.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_pack.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "image/undo/undo_spill.h"
#include "platform/core/clock.h"
#include "platform/core/system_info.h"
#include "support/debug_capture.h"
#include "support/temp_dir.h"

namespace paint {
namespace {

// Drives the spill by hand, with a virtual clock and memory load and a temporary folder. Pushing a
// record on the document gives it a spill and queues it in the c_temp_files that the installed
// services return. idle_write then writes queued records to files, releases their tile buffers and
// moves the spills to written_list. spill_reload or undo reads a file back into the record's
// tiles. The services must be installed before a record is pushed, and they stay until the
// document is gone.
struct spill_app : doc_fixture::fake_app {
    AnsiString get_temp_dir() override { return dir; }
    c_temp_files* get_temp_files() override { return files; }
    AnsiString dir;
    c_temp_files* files = nullptr;
};

// What a tile record holds, to compare before and after a spill.
struct tile_copy {
    std::int32_t size;
    std::uint8_t kind, type;
    std::vector<unsigned char> bytes;
    // Size, kind, type and bytes must all agree: packed bytes mean something only together with
    // their kind.
    bool operator==(const tile_copy&) const = default;
};

std::vector<tile_copy> snapshot(const t_tiles<64, 4>& grid)
{
    std::vector<tile_copy> out;
    for (int i = 0; i < grid.columns * grid.rows; ++i) {
        const tile_record& t = grid.made_records()[i];
        // An empty tile gives an empty byte list. This needs a data_size of 0 whenever data is
        // null, or the range would read from a null pointer.
        out.push_back({t.data_size, t.kind, t.type, std::vector<unsigned char>(t.data, t.data + t.data_size)});
    }
    return out;
}

std::vector<unsigned char> file_bytes(const AnsiString& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void put_file(const AnsiString& path, const std::vector<unsigned char>& bytes)
{
    // trunc drops the old content, so a shorter byte list really leaves a shorter file, as the
    // truncated case needs.
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Overwrites four bytes in place, lowest byte first: 4099 is 0x1003 and becomes 03 10 00 00. The
// vector does not grow, so at + 3 must lie inside it.
void put_int(std::vector<unsigned char>& bytes, std::size_t at, std::int32_t v)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = std::uint8_t(std::uint32_t(v) >> (8 * k));
}

class UndoSpill : public ::testing::Test {
protected:
    UndoSpill()
    {
        // The former services are kept for the destructor, which puts them back.
        previous = install_services(&app);
        app.dir = folder.path().c_str();
        app.files = &files;
        // Both hooks read the fixture's fields at each call, so a test changes the load or the
        // time by assigning to load or now.
        platform::set_memory_status([this](MEMORYSTATUS& s) { s.dwMemoryLoad = load; });
        platform::set_clock([this] { return now; });
        doc = std::make_unique<Pic>(&app.mgr, 256, 256);
        layer = new Layer(doc.get());
        doc->layers->insert(0, layer);
        doc->current = layer;
    }
    ~UndoSpill() override
    {
        // The document goes first, while the services and the file manager its records' spills
        // belong to are still in place.
        doc.reset();
        platform::set_clock(nullptr);
        platform::set_memory_status(nullptr);
        install_services(previous);
    }

    // A paint record of the layer with n saved tiles: noise in the first
    // (stays raw when packed), flat colour in the others (packs to runs).
    UndoPaintData* push_paint(int n)
    {
        auto* record = new UndoPaintData(&app.mgr, doc->tile_columns, doc->tile_rows);
        record->layer = layer;
        for (int i = 0; i < n; ++i) {
            // The 256 pixel document is 4 tiles of 64 wide, so tile 4 lands at (0, 1). The grid
            // holds at most 16 tiles, which bounds n.
            const int column = i % 4, row = i / 4;
            doc_fixture::fill_tile_with(&app.mgr, record->saved->tile_at(column, row),
                [&](int x, int y, unsigned char* p) {
                    // Tile 1 gets v = 40 at every pixel, so its first channel is 40; the tests
                    // look for that value after a reload.
                    const unsigned v = i == 0 ? unsigned(x * 131 + y * 71 + x * y) : unsigned(40 * i);
                    p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 3), p[2] = std::uint8_t(v * 7), p[3] = 255;
                });
            record->saved_flags->set(column, row, 1);
        }
        doc->push_undo(record);
        return record;
    }
    void idle(std::int32_t budget = 100)
    {
        // done starts at 1 because a spill is not finished while it is 0.
        std::uint8_t done = 1;
        files.idle_write(budget, done);
    }
    c_utf_tiles* spill_of(UndoData* record) { return static_cast<c_utf_tiles*>(record->spill); }

    test::temp_dir folder;
    spill_app app;
    app_services* previous = nullptr;
    // Declared after folder and app and before doc: members are destroyed in reverse, so the
    // manager outlives the document and goes before the tile managers and the folder it uses.
    c_temp_files files{&app.mgr, &app.sc_mgr};
    // 80 is the lowest load at which idle_write writes, so tests spill unless they lower it.
    std::uint32_t load = 80;
    std::uint32_t now = 1000;
    std::unique_ptr<Pic> doc;
    Layer* layer = nullptr;
};

TEST_F(UndoSpill, WritesOnlyFromEightyPercentAndTheLargestFirst)
{
    UndoPaintData* small = push_paint(2);
    UndoPaintData* large = push_paint(5);
    ASSERT_NE(small->spill, nullptr);
    // The estimate counts unpacked tiles: 64 * 64 pixels of 4 bytes are 16384 bytes each.
    EXPECT_EQ(small->spill->size_estimate, 2 * 16384);
    load = 79;
    idle();
    EXPECT_EQ(files.pending.size(), 2);
    EXPECT_NE(small->saved->tile_at(0, 0)->data, nullptr);

    load = 80;
    // The spill packs each tile before writing it; packing again changes
    // nothing, so this is what must come back.
    for (int i = 0; i < 16; ++i)
        pack_tile(&large->saved->records()[i]);
    const std::vector<tile_copy> before = snapshot(*large->saved);
    // The virtual clock stands still, so one call writes both.
    idle();
    ASSERT_EQ(files.written_list.size(), 2);
    // By estimate the large record has 5 * 16384 = 81920 bytes and the small one 32768, so it is
    // written first although it was pushed last.
    EXPECT_EQ(files.written_list[0], large->spill);
    EXPECT_EQ(files.written_list[1], small->spill);
    EXPECT_TRUE(files.pending.empty());
    for (int i = 0; i < 16; ++i) {
        const tile_record& t = large->saved->records()[i];
        EXPECT_EQ(t.data, nullptr);
        EXPECT_EQ(t.data_size, 0);
        // Packing happens before writing; kinds and types stay.
        if (i < 5) {
            EXPECT_EQ(t.kind, i == 0 ? tile_kind_raw_fixed : tile_kind_plane_runs);
        }
    }
    struct stat st;
    ASSERT_EQ(::stat(large->spill->file_name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);

    // Undo brings everything back, and the file goes with the record.
    const AnsiString name = large->spill->file_name;
    // Reloading by hand allows a comparison with the snapshot before undo moves the tiles into the
    // layer.
    ASSERT_TRUE(spill_reload(large));
    EXPECT_EQ(snapshot(*large->saved), before);
    std::vector<unsigned char> pixels(16384);
    unpack_tile(large->saved->tile_at(1, 0), pixels.data());
    EXPECT_EQ(pixels[0], 40);
    EXPECT_EQ(doc->undo(), undo_kind_paint);
    EXPECT_EQ(::access(name.c_str(), F_OK), -1);
    unsigned char px[4];
    doc_fixture::tile_pixel(layer->base_tile(0, 0), 5, 9, px);
    // The noise formula at x = 5, y = 9 gives 655 + 639 + 45 = 1339, which is 59 in a byte.
    EXPECT_EQ(px[0], std::uint8_t(5 * 131 + 9 * 71 + 45));
}

TEST_F(UndoSpill, GridWithoutBuffersWritesFourZeroBytes)
{
    UndoPaintData* record = push_paint(0);
    idle();
    ASSERT_EQ(files.written_list.size(), 1);
    // The file starts with the number of stored tiles as a 32-bit integer, here 0, and no entries
    // follow.
    EXPECT_EQ(file_bytes(record->spill->file_name), (std::vector<unsigned char>{0, 0, 0, 0}));
    EXPECT_EQ(doc->undo(), undo_kind_paint);
}

TEST_F(UndoSpill, SelectionTilesAreWrittenAsTheyAre)
{
    auto* record = new UndoSelectData(&app.sc_mgr, doc->tile_columns, doc->tile_rows);
    t_tile<64, 1>* tile = record->saved->tile_at(2, 1);
    app.sc_mgr.alloc(tile);
    for (int i = 0; i < 4096; ++i)
        tile->data[i] = std::uint8_t(i / 64 == 3 ? 200 : 0);
    doc->push_undo(record);
    idle();
    const std::vector<unsigned char> bytes = file_bytes(record->spill->file_name);
    // The tile count takes 4 bytes, the entry's column, row and size 12, and the pixels 4096. This
    // tile is nearly all zeros, so packing would have made the file shorter.
    ASSERT_EQ(bytes.size(), 4u + 12 + 4096);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes[8], 1);
    // The size 4096 is 0x1000, stored lowest byte first from offset 12, so offset 13 holds 16.
    EXPECT_EQ(bytes[13], 4096 >> 8);
    EXPECT_EQ(tile->data, nullptr);
    ASSERT_TRUE(spill_reload(record));
    // Spilling releases just the pixel buffer; the tile record stays where it is, so the pointer
    // taken at the start is still good.
    ASSERT_NE(tile->data, nullptr);
    EXPECT_EQ(tile->data[3 * 64 + 5], 200);
    EXPECT_EQ(tile->data[0], 0);
}

TEST_F(UndoSpill, ARecordAppliedWhileHalfWrittenDropsThePartialFile)
{
    UndoPaintData* record = push_paint(8);  // two tile rows
    // Every clock reading moves on 5 ms: the first row uses up a budget of 1.
    platform::set_clock([this] { return now += 5; });
    std::int32_t budget = 1;
    std::uint8_t done = 1;
    files.idle_write(budget, done);
    // Cleared to tell the caller that work is left, here the second tile row.
    EXPECT_EQ(done, 0);
    ASSERT_EQ(files.current, record->spill);
    const AnsiString name = record->spill->file_name;
    EXPECT_EQ(::access(name.c_str(), F_OK), 0);
    EXPECT_NE(record->saved->tile_at(0, 1)->data, nullptr);  // nothing released yet

    // The record still has all its buffers, so undo needs nothing from the file. It must close and
    // delete the unfinished file, or the manager would keep pointing at a spill whose record has
    // been applied.
    EXPECT_EQ(doc->undo(), undo_kind_paint);
    EXPECT_EQ(files.current, nullptr);
    EXPECT_EQ(files.file, nullptr);
    EXPECT_EQ(::access(name.c_str(), F_OK), -1);
}

TEST_F(UndoSpill, FinishingWaitsWhileTheSharedDoneFlagIsClear)
{
    UndoPaintData* record = push_paint(3);
    std::int32_t budget = 100;
    std::uint8_t done = 0;  // an earlier idle task wants another pass
    files.idle_write(budget, done);
    // The clock stands still, so the budget cannot run out; the clear flag alone holds the spill
    // in the writing state, with its buffers kept.
    EXPECT_EQ(record->spill->state, c_temp_file::state_writing);
    EXPECT_NE(record->saved->tile_at(0, 0)->data, nullptr);
    done = 1;
    files.idle_write(budget, done);
    EXPECT_EQ(record->spill->state, c_temp_file::state_written);
    EXPECT_EQ(record->saved->tile_at(0, 0)->data, nullptr);
    EXPECT_EQ(file_bytes(record->spill->file_name)[0], 3);  // one header only
    EXPECT_EQ(doc->undo(), undo_kind_paint);
}

// Two managers on one folder stand for two running copies of the program.
TEST_F(UndoSpill, TwoRunningCopiesNeverShareAFile)
{
    UndoPaintData* mine = push_paint(3);
    idle();
    c_temp_files other_files(&app.mgr, &app.sc_mgr);
    // Records pushed from here on are queued with the second manager, while the first document's
    // record stays with the first.
    app.files = &other_files;
    auto other_doc = std::make_unique<Pic>(&app.mgr, 256, 256);
    auto* other_layer = new Layer(other_doc.get());
    other_doc->layers->insert(0, other_layer);
    // 4 by 4 tiles match the 256 pixel document; a paint record with another grid size is refused
    // by undo.
    auto* theirs = new UndoPaintData(&app.mgr, 4, 4);
    theirs->layer = other_layer;
    doc_fixture::fill_tile_with(&app.mgr, theirs->saved->tile_at(0, 0), [](int, int, unsigned char* p) {
        p[0] = 9, p[1] = 9, p[2] = 9, p[3] = 255;
    });
    theirs->saved_flags->set(0, 0, 1);
    other_doc->push_undo(theirs);
    std::int32_t budget = 100;
    std::uint8_t done = 1;
    other_files.idle_write(budget, done);
    ASSERT_EQ(other_files.written_list.size(), 1);
    EXPECT_NE(mine->spill->file_name, theirs->spill->file_name);
    // Writing by the second manager must not remove or replace a file that the first one still
    // needs.
    EXPECT_EQ(::access(mine->spill->file_name.c_str(), F_OK), 0);

    EXPECT_EQ(other_doc->undo(), undo_kind_paint);
    app.files = &files;
    EXPECT_EQ(doc->undo(), undo_kind_paint);
    unsigned char px[4];
    doc_fixture::tile_pixel(layer->base_tile(1, 0), 0, 0, px);
    EXPECT_EQ(px[0], 40);  // our own pixels, not the other copy's
}

// One fault per damaged file; undo then does nothing and the record stays.
TEST_F(UndoSpill, DamagedOrMissingFileIsNotAppliedAndTheRecordStays)
{
    struct fault {
        const char* name;
        // A fault edits either the bytes, which are then written back, or the file itself through
        // its path.
        void (*damage)(std::vector<unsigned char>& bytes, const AnsiString& path);
    } faults[] = {
        {"truncated", [](std::vector<unsigned char>& b, const AnsiString&) { b.pop_back(); }},
        {"N too large", [](std::vector<unsigned char>& b, const AnsiString&) { put_int(b, 0, 3); }},
        {"column out of range", [](std::vector<unsigned char>& b, const AnsiString&) { put_int(b, 4, 4); }},
        {"wrong n for the kind", [](std::vector<unsigned char>& b, const AnsiString&) { put_int(b, 12, 4099); }},
        {"duplicate entry", [](std::vector<unsigned char>& b, const AnsiString&) {
             put_int(b, 4 + 12 + 16384, 0);  // the second entry names the first tile
         }},
        {"deleted", [](std::vector<unsigned char>&, const AnsiString& path) { ::unlink(path.c_str()); }},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.name);
        UndoPaintData* record = push_paint(2);
        idle();
        ASSERT_EQ(record->spill->state, c_temp_file::state_written);
        const AnsiString path = record->spill->file_name;
        std::vector<unsigned char> bytes = file_bytes(path);
        f.damage(bytes, path);
        // A deleted file has to stay deleted, so the bytes are written back only if the file is
        // still there.
        if (::access(path.c_str(), F_OK) == 0)
            put_file(path, bytes);
        const int undo_size = doc->undo_list.size();
        // The result 0 stands for nothing undone, as opposed to a record kind.
        EXPECT_EQ(doc->undo(), 0);
        EXPECT_EQ(doc->undo_list.size(), undo_size);
        EXPECT_EQ(doc->undo_list.back(), record);
        // The duplicate shows only at the second entry, when the first has already been read, so a
        // failed load must not leave part of the tiles filled.
        EXPECT_EQ(record->saved->tile_at(0, 0)->data, nullptr);
        EXPECT_EQ(record->saved->tile_at(1, 0)->data, nullptr);
        EXPECT_EQ(layer->base_tile(0, 0)->data, nullptr);  // the layer as it was
        // The refused record would otherwise stay in the history and be there when the next case
        // starts.
        doc->clear_undo_history();
    }
}

TEST_F(UndoSpill, AnUnwritableFolderTurnsSpillingOffQuietly)
{
    const std::string blocker = folder.file("plain_file");
    std::ofstream(blocker) << "x";
    app.dir = blocker.c_str();  // a regular file: creating below it fails, even for root
    test::debug_capture debug;
    UndoPaintData* record = push_paint(3);
    EXPECT_NO_THROW(idle());
    EXPECT_EQ(files.enabled, 0);
    // The failed spill goes back to pending with its buffers kept, so the undo below works from
    // memory.
    EXPECT_EQ(record->spill->state, c_temp_file::state_pending);
    EXPECT_EQ(record->spill->written, 0);
    EXPECT_EQ(files.current, nullptr);
    EXPECT_NE(record->saved->tile_at(0, 0)->data, nullptr);
    EXPECT_TRUE(debug.contains(blocker));
    idle();  // off for the run
    // A second idle call with spilling off leaves the queue as it is.
    EXPECT_EQ(files.pending.size(), 1);
    EXPECT_EQ(doc->undo(), undo_kind_paint);
    unsigned char px[4];
    doc_fixture::tile_pixel(layer->base_tile(1, 0), 0, 0, px);
    EXPECT_EQ(px[0], 40);
}

}  // namespace
}  // namespace paint
