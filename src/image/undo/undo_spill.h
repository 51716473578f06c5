// Undo spill to temporary files. While the system's memory load is high,
// idle time writes the saved tiles of paint and selection records to files
// of their own and frees the buffers; the tile records (storage kind, type,
// colour) stay. Before such a record is undone or redone its data is read
// back. A file that is missing or damaged counts as missing: the step does
// nothing and the record stays where it was.
//
// File: N (int32), then N entries of column, row, n (int32 each) and n
// bytes of the tile's buffer as held in memory; little-endian, rows in
// increasing order and columns within a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ptrvector.h"
#include "image/tiles/tile.h"
#include "platform/core/ansi_string.h"

namespace paint {

class ScTileMgr;
class TileMgr;
class UndoData;
class c_temp_files;

// The output file of one spill, created exclusively (mode 0600, never
// through a link).
class c_spill_stream {
public:
    c_spill_stream() = default;
    ~c_spill_stream();
    c_spill_stream(const c_spill_stream&) = delete;
    c_spill_stream& operator=(const c_spill_stream&) = delete;

    // Creates a new file; false when it exists or cannot be made.
    bool create(const AnsiString& path);
    // Appends bytes; raises EWriteError when the system refuses them.
    void write(const void* bytes, std::size_t count);
    void write_int(std::int32_t value);
    // Writes what is buffered and closes; raises EWriteError on failure.
    void close();
    // Closes without reporting anything (the file is given up).
    void abandon();

private:
    void flush();
    int fd_ = -1;
    std::vector<unsigned char> buffer_;
};

class c_temp_file {
public:
    c_temp_file() = default;
    // Deletes the file when it was created and still exists.
    virtual ~c_temp_file();
    c_temp_file(const c_temp_file&) = delete;
    c_temp_file& operator=(const c_temp_file&) = delete;

    // Installs the tiles of a spill file (the whole file's bytes). Every
    // value is checked against the grid before anything is allocated; on
    // any fault nothing is installed and the result is false.
    virtual bool read_back(const unsigned char* bytes, std::size_t size) = 0;
    // Writes whole tile rows from the cursor on, each row's milliseconds
    // taken off the budget; with the budget below 0 and rows left, clears
    // done and returns.
    virtual void write_step(c_spill_stream& file, std::int32_t& budget, std::uint8_t& done) = 0;
    // Frees the buffers of the tiles written; their records keep kind,
    // type and colour.
    virtual void release_tiles() = 0;
    // Back to the start: nothing written, the cursor at the first tile.
    virtual void reset_cursor() = 0;

    enum : std::uint8_t { state_pending = 0, state_writing = 1, state_written = 3 };

    std::int32_t size_estimate = 0;
    std::int32_t number = 0;
    std::uint8_t state = state_pending;
    AnsiString file_name;
    std::uint8_t written = 0;  // set when the file was created
    c_temp_files* owner = nullptr;
};

class c_undo_temp_file : public c_temp_file {
public:
    explicit c_undo_temp_file(UndoData* record) : record(record) {}
    UndoData* record;  // not owned
};

// The tile grid of a record as the spill walks it. Four-channel grids are
// packed before they are written; one-channel tiles are written as they
// are.
class c_utf_tiles : public c_undo_temp_file {
public:
    c_utf_tiles(UndoData* record, t_tile<64, 4>* tiles, int columns, int rows);
    c_utf_tiles(UndoData* record, t_tile<64, 1>* tiles, int columns, int rows);

    bool read_back(const unsigned char* bytes, std::size_t size) override;
    void write_step(c_spill_stream& file, std::int32_t& budget, std::uint8_t& done) override;
    void release_tiles() override;
    void reset_cursor() override;

    // Whether n bytes are what a tile of this grid's kind and type holds;
    // plane runs are decoded to scratch to prove them whole.
    bool plausible(const tile_record& tile, const unsigned char* data, std::int32_t n) const;

    // The record at index, in whichever grid the spill walks.
    tile_record& tile_at(int index) const
    {
        if (colour_tiles)
            return colour_tiles[index];
        return mask_tiles[index];
    }

    // One of the two is set: the grid's record array, not owned.
    t_tile<64, 4>* colour_tiles;
    t_tile<64, 1>* mask_tiles;
    std::int32_t columns;
    std::int32_t rows;
    std::int32_t channels;
    std::int32_t column = 0;
    std::int32_t row = 0;
    // Tile indices in the order they were written: exactly the tiles whose
    // buffers a finished spill released.
    std::vector<std::int32_t> written_tiles;

private:
    c_utf_tiles(UndoData* record, t_tile<64, 4>* colour, t_tile<64, 1>* mask, int columns, int rows, int channels);
};

// A paint record's saved layer tiles (kinds 5 and 23).
class c_utf_paint : public c_utf_tiles {
public:
    using c_utf_tiles::c_utf_tiles;
};

// A selection record's saved selection tiles (kind 7).
class c_utf_select_paint : public c_utf_tiles {
public:
    using c_utf_tiles::c_utf_tiles;
};

class c_temp_files {
public:
    // The application makes one at start-up with its two tile managers.
    c_temp_files(TileMgr* mgr, ScTileMgr* sc_mgr);
    // Deletes every spill object (and so its file); their records forget
    // them.
    ~c_temp_files();
    c_temp_files(const c_temp_files&) = delete;
    c_temp_files& operator=(const c_temp_files&) = delete;

    // Idle work: while the memory load is 80 % or more and budget remains,
    // writes the largest pending record. A file that cannot be created or
    // written is deleted, its record keeps its buffers and spilling stops
    // for the run; nothing is raised.
    void idle_write(std::int32_t& budget, std::uint8_t& done);

    // The temporary folder the files go to, as the services give it.
    AnsiString folder() const;
    // A spill object leaves the manager (its record is going).
    void remove(c_temp_file* object);

    c_temp_file* current = nullptr;
    std::unique_ptr<c_spill_stream> file;  // open while current is written
    ptrvector<c_temp_file> written_list;
    ptrvector<c_temp_file> pending;
    std::uint8_t enabled = 1;
    TileMgr* mgr;
    ScTileMgr* sc_mgr;

private:
    // Gives up the current spill after a failure (see idle_write).
    void fail_current(const char* what);
    // Creates the current object's file under a new unique name.
    bool open_current();
};

// Entry points of the history; each does nothing without a manager (the
// services' get_temp_files) or for a null record.
// Makes a pending spill object for a paint (5, 23) or selection (7) record.
void spill_register(UndoData* record);
// True when the record's data is in memory afterwards.
bool spill_reload(UndoData* record);
// The record is going: its spill object, and its file, go too.
void spill_unregister(UndoData* record);

// Largest byte counts of a tile buffer in a spill file, by form.
constexpr std::int32_t spill_raw_bytes = 16384;
constexpr std::int32_t spill_colour_plane_bytes = 3 + 4096;

}  // namespace paint
