/*
 * Moves the tile buffers of undo records out to temporary files while memory is tight and takes
 * them back on demand. Registering a record puts a spill object on the manager's pending list;
 * idle calls pick the largest, write it row by row over as many calls as the budget needs, and
 * free the buffers only after the file has closed without error. Reloading installs the tiles only
 * if the whole file matches what was released. Record and spill object point at each other, so a
 * record must be unregistered before it is destroyed.
 */
#include "image/undo/undo_spill.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

#include "foundation/debug_print.h"
#include "foundation/memory_status.h"
#include "foundation/services.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_memory.h"
#include "image/tiles/tile_pack.h"
#include "image/undo/float_records.h"
#include "image/undo/undo_records.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// The load at which idle time starts to spill, in percent of physical
// memory in use.
constexpr std::uint32_t spill_memory_load = 80;

// Running numbers of spill objects, for the whole process.
std::atomic<std::int32_t> next_spill_number{0};

// Little-endian decode that works on any host: bytes 00 10 00 00 give 0x10 << 8 = 4096. The bytes
// widen to unsigned first, so a top byte of 0x80 or more does not shift into the sign bit of an
// int.
std::int32_t read_int(const unsigned char* p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
                        | std::uint32_t(p[3]) << 24);
}

bool file_exists(const AnsiString& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The whole file, or false when it cannot be read (missing included).
bool read_file(const AnsiString& path, std::vector<unsigned char>& out)
{
    // O_NOFOLLOW makes the open fail when the name is a symbolic link; type and size are then
    // taken from the open descriptor, so they belong to the very file being read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        out.resize(std::size_t(st.st_size));
        std::size_t at = 0;
        while (ok && at < out.size()) {
            const ssize_t n = ::read(fd, out.data() + at, out.size() - at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                at += std::size_t(n);
        }
    }
    ::close(fd);
    return ok;
}

// A part of the file name no other running copy picks: the process id and
// random bits.
AnsiString unique_part()
{
    static std::mt19937_64 bits{std::random_device{}() ^ std::uint64_t(::getpid()) << 32};
    char text[48];
    std::snprintf(text, sizeof text, "_%d_%08llx", int(::getpid()),
                  static_cast<unsigned long long>(bits() & 0xffffffffULL));
    return AnsiString(text);
}

}  // namespace

// ---- the output file ----

c_spill_stream::~c_spill_stream() { abandon(); }

bool c_spill_stream::create(const AnsiString& path)
{
    abandon();
    // O_EXCL fails with EEXIST when the name is taken, even by a link; open_current reads that
    // errno, so no other system call may come in between.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd_ >= 0;
}

void c_spill_stream::write(const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    buffer_.insert(buffer_.end(), p, p + count);
    // Bytes reach the system only from 256 KiB on, so a full disk may surface at a later write or
    // in close. Raw four-channel tiles take 12 + 16384 bytes each, so after the 4-byte count the
    // sixteenth brings the buffer to 262340 and triggers a flush.
    if (buffer_.size() >= 256 * 1024)
        flush();
}

void c_spill_stream::write_int(std::int32_t value)
{
    const std::uint32_t v = std::uint32_t(value);
    const unsigned char bytes[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                    std::uint8_t(v >> 24)};
    write(bytes, 4);
}

void c_spill_stream::flush()
{
    if (fd_ < 0)
        throw EWriteError("error", "spill.not_open");
    std::size_t at = 0;
    while (at < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + at, buffer_.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError("error", "spill.write_failed");
        at += std::size_t(n);
    }
    buffer_.clear();
}

void c_spill_stream::close()
{
    flush();
    const int fd = fd_;
    // Forgotten before the close call, so that abandon does not repeat a failed close on a
    // descriptor number the system may have given out again. If flush throws, fd_ stays set and
    // abandon closes it.
    fd_ = -1;
    if (::close(fd) != 0)
        throw EWriteError("error", "spill.close_failed");
}

void c_spill_stream::abandon()
{
    buffer_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// ---- spill objects ----

c_temp_file::~c_temp_file()
{
    if (written && !file_name.IsEmpty() && file_exists(file_name))
        ::unlink(file_name.c_str());
}

c_utf_tiles::c_utf_tiles(UndoData* record, t_tile<64, 4>* tiles, int columns, int rows)
    : c_utf_tiles(record, tiles, nullptr, columns, rows, 4)
{
}

c_utf_tiles::c_utf_tiles(UndoData* record, t_tile<64, 1>* tiles, int columns, int rows)
    : c_utf_tiles(record, nullptr, tiles, columns, rows, 1)
{
}

c_utf_tiles::c_utf_tiles(UndoData* record, t_tile<64, 4>* colour, t_tile<64, 1>* mask, int columns, int rows,
    int channels)
    : c_undo_temp_file(record), colour_tiles(colour), mask_tiles(mask), columns(columns), rows(rows), channels(channels)
{
    number = next_spill_number++;
    std::int32_t holding = 0;
    for (int i = 0; i < columns * rows; ++i)
        if (tile_at(i).data)
            ++holding;
    // Counts each tile that has a buffer at its unpacked size, so 10 four-channel tiles give
    // 163840. It is taken once, at registration, and serves to rank the pending objects.
    size_estimate = holding * (channels == 4 ? 16384 : 4096);
}

void c_utf_tiles::reset_cursor()
{
    column = 0;
    row = 0;
    written_tiles.clear();
}

void c_utf_tiles::write_step(c_spill_stream& file, std::int32_t& budget, std::uint8_t& done)
{
    // True only on the first step: if row 0 is empty and the budget runs out after it, row is
    // already 1, so the count is not written twice. The entries that follow must add up to it, so
    // the grid must not gain or lose buffers between steps.
    if (column == 0 && row == 0 && written_tiles.empty()) {
        std::int32_t n = 0;
        for (int i = 0; i < columns * rows; ++i)
            if (tile_at(i).data)
                ++n;
        file.write_int(n);
    }
    while (row < rows) {
        const std::uint32_t start = timeGetTime();
        for (; column < columns; ++column) {
            const int index = row * columns + column;
            tile_record& tile = tile_at(index);
            // One-channel tiles are never packed.
            if (colour_tiles)
                pack_tile(&colour_tiles[index]);
            if (!tile.data)
                continue;
            file.write_int(column);
            file.write_int(row);
            file.write_int(tile.data_size);
            file.write(tile.data, std::size_t(tile.data_size));
            written_tiles.push_back(index);
        }
        column = 0;
        ++row;
        // Time is charged by whole rows, so a step can overrun: with 5 ms left and a row of 7 ms
        // the budget falls to -2 and the step stops, to resume at the next row. After the last row
        // done stays untouched, so the caller closes the file even with the budget spent.
        budget -= std::int32_t(timeGetTime() - start);
        if (budget < 0 && row < rows) {
            done = 0;
            return;
        }
    }
}

void c_utf_tiles::release_tiles()
{
    // Goes by the list, not by the grid, so only tiles that are in the file lose their buffer. The
    // null pointer then marks them as released for read_back.
    for (std::int32_t index : written_tiles) {
        tile_record& tile = tile_at(index);
        free_tile_buffer(tile.data);
        tile.data = nullptr;
        tile.data_size = 0;
    }
}

// The record keeps the tile's type and kind, so the expected size is known without asking the
// file. For 64 x 64 pixels one bit each makes 512 bytes, one byte 4096 and four bytes 16384; only
// plane runs vary in length and need decoding.
bool c_utf_tiles::plausible(const tile_record& tile, const unsigned char* data, std::int32_t n) const
{
    if (channels == 1)
        return n == (tile.type == tile_type_bits ? 512 : 4096);
    if (tile.type == tile_type_bits)
        return n == 512;
    if (tile.type == tile_type_alpha)
        return n == 4096;
    switch (tile.kind) {
    case tile_kind_raw:
    case tile_kind_raw_fixed:
        return n == spill_raw_bytes;
    case tile_kind_color_alpha:
        return n == spill_colour_plane_bytes;
    case tile_kind_plane_runs: {
        if (n < 1 || n > tile_pack_limit)
            return false;
        // A dry decode: the four planes must fill a tile from exactly n bytes.
        auto scratch = std::make_unique<unsigned char[]>(tile_pixel_count * 4);
        try {
            int at = 0;
            // Each plane starts where the previous one ended; the offset c and the stride of 4
            // interleave the planes in scratch.
            for (int c = 0; c < 4; ++c)
                at += rle_decode_plane(data + at, n - at, scratch.get() + c, tile_pixel_count, 4);
            return at == n;
        } catch (const Exception&) {
            return false;
        }
    }
    default:
        return false;
    }
}

bool c_utf_tiles::read_back(const unsigned char* bytes, std::size_t size)
{
    if (!owner)
        return false;
    // Read back before and still in memory (a step that was then refused).
    bool all_present = !written_tiles.empty();
    for (std::int32_t index : written_tiles)
        all_present = all_present && tile_at(index).data;
    // An object that wrote no tiles does not stop here: it goes through the file checks and passes
    // with a 4-byte file whose count is 0.
    if (all_present)
        return true;
    if (size < 4)
        return false;
    const std::int32_t count = read_int(bytes);
    if (count < 0 || std::size_t(count) != written_tiles.size())
        return false;
    struct entry {
        std::int32_t index;
        std::int32_t n;
        const unsigned char* data;
    };
    std::vector<entry> entries;
    entries.reserve(std::size_t(count));
    std::size_t at = 4;
    for (std::int32_t i = 0; i < count; ++i) {
        // The position never passes size, here or below, so the unsigned difference cannot wrap.
        if (size - at < 12)
            return false;
        const std::int32_t c = read_int(bytes + at);
        const std::int32_t r = read_int(bytes + at + 4);
        const std::int32_t n = read_int(bytes + at + 8);
        at += 12;
        if (c < 0 || c >= columns || r < 0 || r >= rows)
            return false;
        // Each entry is the next tile the spill released: this also keeps
        // the order and rules out a tile twice.
        const std::int32_t index = r * columns + c;
        if (index != written_tiles[std::size_t(i)])
            return false;
        if (n < 0 || std::size_t(n) > size - at)
            return false;
        const tile_record& tile = tile_at(index);
        // A tile that has a buffer again is refused, since installing over it would lose that
        // buffer.
        if (tile.data || !plausible(tile, bytes + at, n))
            return false;
        entries.push_back({index, n, bytes + at});
        at += std::size_t(n);
    }
    if (at != size)
        return false;
    // Everything checked: allocate, and only then install.
    std::vector<std::unique_ptr<unsigned char[]>> buffers;
    // If an allocation throws, the buffers made so far free themselves and no tile has changed.
    buffers.reserve(entries.size());
    for (const entry& e : entries) {
        // The pools' slack past the last byte, as buffers from a manager have.
        buffers.emplace_back(new unsigned char[std::size_t(e.n) + std::size_t(channels)]);
        std::memcpy(buffers.back().get(), e.data, std::size_t(e.n));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        tile_record& tile = tile_at(entries[i].index);
        tile.data = buffers[i].release();
        tile.data_size = entries[i].n;
    }
    return true;
}

// ---- the manager ----

c_temp_files::c_temp_files(TileMgr* mgr, ScTileMgr* sc_mgr) : mgr(mgr), sc_mgr(sc_mgr) {}

c_temp_files::~c_temp_files()
{
    file.reset();
    current = nullptr;
    for (auto* list : {&pending, &written_list}) {
        for (c_temp_file* object : *list) {
            // The record may live on after the manager, so its link is cleared; a later
            // spill_unregister then finds nothing to do.
            if (auto* undo = dynamic_cast<c_undo_temp_file*>(object); undo && undo->record)
                undo->record->spill = nullptr;
            delete object;
        }
        list->resize(0);
    }
}

AnsiString c_temp_files::folder() const { return services().get_temp_dir(); }

// Only unlinks the object from the manager; the caller deletes it, and its destructor removes the
// file. Dropping the stream discards what it had buffered.
void c_temp_files::remove(c_temp_file* object)
{
    if (object == current) {
        current = nullptr;
        file.reset();
    }
    pending.remove(object);
    written_list.remove(object);
    object->owner = nullptr;
}

bool c_temp_files::open_current()
{
    const AnsiString dir = folder();
    auto stream = std::make_unique<c_spill_stream>();
    // A name taken by another running copy (or planted) is never reused:
    // a few fresh names, then give up.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const AnsiString name = dir + "/fp" + AnsiString(current->number) + unique_part() + ".tmp";
        if (stream->create(name)) {
            current->file_name = name;
            current->written = 1;
            file = std::move(stream);
            return true;
        }
        // Another name helps only against a collision; other errors, such as a missing folder,
        // would come back each time.
        if (errno != EEXIST)
            break;
    }
    return false;
}

void c_temp_files::fail_current(const char* what)
{
    if (file) {
        file->abandon();
        file.reset();
    }
    // The object is still in pending and its tiles still have their buffers, since release_tiles
    // runs only after a successful close. Going back to state_pending therefore makes spill_reload
    // report the data as present.
    c_temp_file* object = current;
    current = nullptr;
    if (object->written && !object->file_name.IsEmpty())
        ::unlink(object->file_name.c_str());
    object->written = 0;
    object->file_name = AnsiString();
    object->state = c_temp_file::state_pending;
    object->reset_cursor();
    enabled = 0;
    debug_print("undo spill off: cannot " + AnsiString(what) + " a file in " + folder());
}

// The current object and its open file survive between calls, so a half-written one is resumed
// before another is chosen. The caller must pass done in nonzero: write_step clears it but nothing
// here sets it, and zero is taken as rows left over.
void c_temp_files::idle_write(std::int32_t& budget, std::uint8_t& done)
{
    if (!enabled)
        return;
    c_memory_status status;
    get_memory_status(status);
    if (status.memory_load < spill_memory_load)
        return;
    while (budget > 0) {
        if (!current) {
            if (pending.empty())
                return;
            c_temp_file* largest = pending[0];
            for (c_temp_file* object : pending)
                if (object->size_estimate > largest->size_estimate)
                    largest = object;
            // On equal estimates the one registered first wins, because the comparison is strict.
            current = largest;
        }
        if (current->state == c_temp_file::state_pending || current->state == c_temp_file::state_writing) {
            if (!file && !open_current()) {
                fail_current("create");
                return;
            }
            current->state = c_temp_file::state_writing;
            try {
                current->write_step(*file, budget, done);
            } catch (const std::exception&) {
                fail_current("write");
                return;
            }
            if (!done)
                return;
            // Only a file written, flushed and closed without error lets the
            // buffers go.
            try {
                file->close();
            } catch (const std::exception&) {
                fail_current("write");
                return;
            }
        }
        file.reset();
        current->state = c_temp_file::state_written;
        current->release_tiles();
        pending.remove(current);
        written_list.push_back(current);
        current = nullptr;
    }
}

// ---- the history's entry points ----

void spill_register(UndoData* record)
{
    // A record gets at most one spill object at a time, and only its saved tiles go into it; the
    // saved mask of a paint record stays in memory.
    c_temp_files* manager = services().get_temp_files();
    if (!manager || !record || record->spill)
        return;
    c_utf_tiles* object = nullptr;
    if (record->kind == undo_kind_paint || record->kind == undo_kind_move_select) {
        auto* paint = dynamic_cast<UndoPaintData*>(record);
        if (!paint || !paint->saved)
            return;
        object = new c_utf_paint(record, paint->saved->records(), paint->saved->columns, paint->saved->rows);
    } else if (record->kind == undo_kind_select) {
        auto* select = dynamic_cast<UndoSelectData*>(record);
        if (!select || !select->saved)
            return;
        object = new c_utf_select_paint(record, select->saved->records(), select->saved->columns, select->saved->rows);
    } else {
        return;
    }
    object->owner = manager;
    record->spill = object;
    manager->pending.push_back(object);
}

bool spill_reload(UndoData* record)
{
    if (!record || !record->spill)
        return true;
    c_temp_file* object = record->spill;
    if (!object->owner)
        return false;
    if (object->written && !file_exists(object->file_name))
        return false;
    // Pending and half-written objects have not released anything, so their tiles are still in
    // memory.
    if (object->state != c_temp_file::state_written)
        return true;
    std::vector<unsigned char> bytes;
    if (!read_file(object->file_name, bytes))
        return false;
    return object->read_back(bytes.data(), bytes.size());
}

void spill_unregister(UndoData* record)
{
    if (!record || !record->spill)
        return;
    c_temp_file* object = record->spill;
    // The record's link goes first, then the manager's, and last the object, whose destructor also
    // unlinks the file; deleting it earlier would leave a dangling pointer in the manager's lists.
    record->spill = nullptr;
    if (object->owner)
        object->owner->remove(object);
    delete object;
}

}  // namespace paint
