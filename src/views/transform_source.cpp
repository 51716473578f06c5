#include "views/transform_source.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "foundation/tasks/task_mgr.h"
#include "image/bitmap/bitmap.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/object/image_object.h"
#include "image/paper/paper_tasks.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

constexpr int edge = 64;
constexpr double half_pi = 1.5707963267948966;
// Positions are 64-bit fixed point with 16 fraction bits. Every double is
// limited before it is converted: with the scale kept within 1/65536 ..
// 65536 real positions stay far inside this, and nothing else can overflow.
constexpr double fixed_limit = 4.0e18;

std::int64_t to_fixed(double v)
{
    const double f = v * 65536.0;
    if (!(f == f))
        return 0;  // not a number
    return std::int64_t(std::clamp(f, -fixed_limit, fixed_limit));
}

// A picture coordinate limited before truncation, for the overlap test.
std::int64_t to_whole(double v)
{
    if (!(v == v))
        return 0;
    return std::int64_t(std::clamp(v, -1.0e15, 1.0e15));
}

// Gives an empty record a copy of a tile in the same form.
void save_tile(TileMgr* mgr, t_tile<64, 4>* dest, const t_tile<64, 4>* source)
{
    dest->type = source->type;
    std::memcpy(dest->color, source->color, sizeof dest->color);
    dest->kind = tile_kind_raw;
    mgr->alloc(dest);
    copy_tile_data(dest, source);
}

}  // namespace

// ---- the bitmap ----

tf_bitmap::tf_bitmap(int tiles_across, int tiles_down)
    : width(tiles_across * edge + 2), height(tiles_down * edge + 2)
{
    try {
        rows_.reserve(std::size_t(height));
        for (int y = 0; y < height; ++y)
            rows_.push_back(new unsigned char[std::size_t(width) * 4]);
    } catch (const std::bad_alloc&) {
        free_rows();
        throw Exception("error", "transform.bitmap_row");
    }
    // The rows are zeroed over the workers, a band of rows an item: the
    // first touch of a large picture's memory (a quarter of a gigabyte at
    // 8000 x 8000) is most of the lift's time on one thread.
    constexpr int band = 64;
    run_paper_tasks((height + band - 1) / band, [this](int item) {
        const int end = std::min(height, (item + 1) * band);
        for (int y = item * band; y < end; ++y)
            std::memset(rows_[std::size_t(y)], 0, std::size_t(width) * 4);
    });
}

tf_bitmap::~tf_bitmap() { free_rows(); }

void tf_bitmap::free_rows()
{
    for (unsigned char* r : rows_)
        delete[] r;
    rows_.clear();
}

// ---- lifting ----

c_transform_src::c_transform_src(Pic* pic, Layer* layer) : pic(pic), layer(layer)
{
    if (!pic || !layer)
        throw Exception("error", "transform.no_layer");
    tiles_across = pic->tile_columns;
    tiles_down = pic->tile_rows;
    flags.assign(std::size_t(tiles_across) * tiles_down, 0);
    nonzero_.assign(flags.size(), 0);
    bitmap = std::make_unique<tf_bitmap>(tiles_across, tiles_down);
    auto record = std::make_unique<UndoPaintData>(pic->tile_mgr, tiles_across, tiles_down);
    record->layer = layer;
    undo = record.get();
    try {
        lift();
    } catch (...) {
        undo = nullptr;
        throw;
    }
    record.release();
}

c_transform_src::~c_transform_src() = default;

void c_transform_src::lift()
{
    // A folder holds no pixels of its own: its members are lifted one by
    // one when the transform is applied.
    if (layer->is_folder())
        return;
    Tiles* base = layer->image->base.get();
    const bool selected = pic->selection_exists && pic->selection_bitmap();
    const c_bitmap_shift<unsigned char>* selection = selected ? pic->selection_bitmap() : nullptr;
    const int columns = std::min(tiles_across, base->columns), rows = std::min(tiles_down, base->rows);
    // The tiles are saved here, one after the other (the tile manager is
    // this thread's); the cells of those whose buffer is written in place
    // are lifted over the workers afterwards, each tile wholly by one
    // thread, the others' here through their scratch copy.
    struct lifted_tile {
        int column, row;
        unsigned char* pixels;
    };
    std::vector<lifted_tile> in_place;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            t_tile<64, 4>* tile = base->find(c, r);
            if (!tile || !tile->data || (selected && !pic->tile_has_selection(c, r)))
                continue;
            save_tile(pic->tile_mgr, undo->saved->tile_at(c, r), tile);
            undo->saved_flags->set(c, r, 1);
            t_tile_w<64, 4> px(tile);
            if (!px.pixels)
                throw Exception("error", "transform.tile_unreadable");
            if (px.pixels == tile->data)
                in_place.push_back({c, r, px.pixels});
            else
                lift_tile(c, r, px.pixels, selection);
        }
    run_paper_tasks(int(in_place.size()), [&](int i) {
        lift_tile(in_place[std::size_t(i)].column, in_place[std::size_t(i)].row, in_place[std::size_t(i)].pixels,
            selection);
    });
}

void c_transform_src::lift_tile(int c, int r, unsigned char* pixels, const c_bitmap_shift<unsigned char>* selection)
{
    const bool selected = selection != nullptr;
    std::uint8_t& flag = flags[std::size_t(r) * tiles_across + c];
    unsigned any = 0;  // the bytes of the lifted cells together
    for (int y = 0; y < edge; ++y) {
        const int py = r * edge + y;
        unsigned char* cell = bitmap->cell(c * edge, py);
        unsigned char* p = pixels + y * edge * 4;
        const unsigned char* mask = selected ? selection->row(py) + c * edge : nullptr;
        for (int x = 0; x < edge; ++x, p += 4, cell += 4) {
            const unsigned a = p[3];
            cell[0] = p[0];
            cell[1] = p[1];
            cell[2] = p[2];
            any |= unsigned(p[0]) | p[1] | p[2];
            if (!selected) {
                cell[3] = static_cast<unsigned char>(a);
                any |= a;
                flag |= a != 0;
                p[3] = 0;
                continue;
            }
            const unsigned m = mask[x];
            // An unselected pixel stays as it is.
            if (m == 0) {
                cell[3] = 0;
                continue;
            }
            cell[3] = static_cast<unsigned char>((a * m) >> 8);
            any |= cell[3];
            flag |= a * m >= 256;
            p[3] = static_cast<unsigned char>(((255 - m) * a) >> 8);
        }
    }
    nonzero_[std::size_t(r) * tiles_across + c] = any != 0;
}

// ---- the transformed object ----

Pos2d c_transform_src::src_of(Pos2d p) const { return src_of(p, turning{std::cos(angle), std::sin(angle)}); }

Pos2d c_transform_src::src_of(Pos2d p, turning t) const
{
    if (scale == 0)
        return Pos2d(0, 0);
    const double u = (p.x - pic->width * 0.5) / scale, v = (p.y - pic->height * 0.5) / scale;
    return Pos2d(u * t.cos - v * t.sin + tx, u * t.sin + v * t.cos + ty);
}

bool c_transform_src::overlaps_content(int column, int row) const
{
    return overlaps_content(column, row, turning{std::cos(angle), std::sin(angle)});
}

bool c_transform_src::overlaps_content(int column, int row, turning t) const
{
    std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int k = 0; k < 4; ++k) {
        const Pos2d q = src_of(Pos2d(column * edge + (k & 1) * edge, row * edge + (k >> 1) * edge), t);
        const std::int64_t qx = to_whole(q.x), qy = to_whole(q.y);
        if (k == 0 || qx < x0)
            x0 = qx;
        if (k == 0 || qx > x1)
            x1 = qx;
        if (k == 0 || qy < y0)
            y0 = qy;
        if (k == 0 || qy > y1)
            y1 = qy;
    }
    const std::int64_t c0 = std::max<std::int64_t>(0, x0 / edge), c1 = std::min<std::int64_t>(tiles_across, x1 / edge + 1);
    const std::int64_t r0 = std::max<std::int64_t>(0, y0 / edge), r1 = std::min<std::int64_t>(tiles_down, y1 / edge + 1);
    for (std::int64_t r = r0; r < r1; ++r)
        for (std::int64_t c = c0; c < c1; ++c)
            if (flags[std::size_t(r * tiles_across + c)])
                return true;
    return false;
}

void c_transform_src::render_tile(unsigned char* pixels, Pos2d s, double step, double turn) const
{
    const tf_walk walk = walk_of(s, step, turn);
    if (samples_only_zero(walk)) {
        std::memset(pixels, 0, std::size_t(edge) * edge * 4);
        return;
    }
    transform_tile_kernel()(pixels, walk, bitmap->rows());
}

tf_walk c_transform_src::walk_of(Pos2d s, double step, double turn) const
{
    tf_walk walk;
    walk.x = to_fixed(s.x + 0.5);
    walk.y = to_fixed(s.y + 0.5);
    walk.xsx = to_fixed(step * std::cos(turn));
    walk.xsy = to_fixed(step * std::sin(turn));
    walk.ysx = to_fixed(step * std::cos(turn + half_pi));
    walk.ysy = to_fixed(step * std::sin(turn + half_pi));
    // Samples read pixels (ix, iy) to (ix + 1, iy + 1): the position must
    // leave room for the second column and row.
    walk.limit_x = std::uint64_t(std::max(0, pic->width - 1)) << 16;
    walk.limit_y = std::uint64_t(std::max(0, pic->height - 1)) << 16;
    return walk;
}

bool c_transform_src::samples_only_zero(const tf_walk& walk) const
{
    const tf_cells cells = tf_walk_cells(walk);
    if (cells.empty)
        return true;  // nothing sampled
    const std::int64_t last_row = std::min<std::int64_t>(cells.last_row / edge, tiles_down - 1);
    const std::int64_t last_column = std::min<std::int64_t>(cells.last_column / edge, tiles_across - 1);
    for (std::int64_t r = cells.first_row / edge; r <= last_row; ++r)
        for (std::int64_t c = cells.first_column / edge; c <= last_column; ++c)
            if (nonzero_[std::size_t(r * tiles_across + c)])
                return false;
    return true;
}

namespace {

// Whether a tile's buffer is as a fresh one is: every pixel whole, of the
// full size, as ensure_tile makes it.
bool plain_buffer(const t_tile<64, 4>& tile)
{
    const t_tile<64, 4> fresh;
    return tile.kind == fresh.kind && tile.type == fresh.type
        && tile.data_size == tile_sizes<64, 4>::of_type(fresh.type);
}

// The floating tiles of one part, shared by the threads that render them:
// each thread takes the next few from the cursor until they run out or the
// part is stopped. Every tile taken is rendered whole by the thread that
// took it, so the part ends where the cursor stopped.
struct tile_cursor {
    // Neighbouring tiles taken together, mostly along one row of tiles, as
    // the kernel's look-ahead to the next tile on the right expects (four at
    // a time cost a third more processor time): well under a millisecond of
    // work, so a stop is heard soon and the threads rarely meet at the
    // cursor.
    static constexpr std::size_t tiles_per_take = 16;
    using clock = std::chrono::steady_clock;

    std::atomic<std::size_t> next;
    const std::size_t end;
    std::atomic<bool> stop{false};
    // When the part has a budget, the calling thread stops it once the
    // clock reaches this.
    const bool timed;
    const clock::time_point until;
    const std::thread::id caller = std::this_thread::get_id();

    tile_cursor(std::size_t begin, std::size_t end, bool timed, clock::time_point until)
        : next(begin), end(end), timed(timed), until(until)
    {
    }
    bool time_is_up() const { return timed && std::this_thread::get_id() == caller && clock::now() >= until; }
    std::size_t reached() const { return std::min(end, next.load()); }
};

// Renders tiles from the cursor until none is left or the part is stopped;
// on the calling thread, stops the part when its time is up. Every thread
// takes at least once, so each part moves on.
class render_tiles_task : public c_task {
public:
    render_tiles_task(const c_transform_src& source, const std::vector<c_transform_src::tile_job>& jobs,
        tile_cursor& cursor, double step)
        : source_(source), jobs_(jobs), cursor_(cursor), step_(step)
    {
    }
    void run() override
    {
        do {
            const std::size_t from = cursor_.next.fetch_add(tile_cursor::tiles_per_take);
            if (from >= cursor_.end)
                return;
            const std::size_t to = std::min(cursor_.end, from + tile_cursor::tiles_per_take);
            for (std::size_t k = from; k < to; ++k)
                source_.render_tile(jobs_[k].pixels, jobs_[k].start, step_, source_.angle);
            if (cursor_.time_is_up())
                cursor_.stop.store(true);
        } while (!cursor_.stop.load(std::memory_order_relaxed));
    }

private:
    const c_transform_src& source_;
    const std::vector<c_transform_src::tile_job>& jobs_;
    tile_cursor& cursor_;
    double step_;
};

}  // namespace

FloatObject* c_transform_src::build_float(double new_tx, double new_ty, double new_scale, double new_angle,
    FloatObject* existing)
{
    FloatObject* object = begin_build(new_tx, new_ty, new_scale, new_angle, existing);
    render_some(0);
    return object;
}

FloatObject* c_transform_src::begin_build(double new_tx, double new_ty, double new_scale, double new_angle,
    FloatObject* existing)
{
    FloatObject* object = existing ? existing : new FloatObject(pic);
    object->x = object->y = 0;
    tx = new_tx;
    ty = new_ty;
    scale = std::clamp(new_scale, min_transform_scale, max_transform_scale);
    angle = new_angle;
    ++builds;
    tiles_rendered = 0;
    object_ = object;
    unmade_.clear();
    next_make_ = 0;
    jobs_.clear();
    next_job_ = 0;
    // The tiles are found here and made by render_some on this thread;
    // their pixels are rendered by the workers, a few tiles at a time, each
    // tile wholly by one thread, so the pixels are those of one thread. A
    // tile whose pixels are only reachable through a scratch copy (never a
    // fresh one) renders as it is made.
    // The previous build's buffers are rendered over where a tile is
    // rendered again (every byte of it is written), instead of a new grid
    // whose buffers are zeroed first; the others go back to the manager.
    // The sine and cosine are taken once for the whole build, and each
    // tile's overlap test once.
    const turning t{std::cos(angle), std::sin(angle)};
    std::vector<std::uint8_t>& wanted = wanted_;
    wanted.assign(std::size_t(tiles_across) * tiles_down, 0);
    for (int i = 0; i < tiles_down; ++i)
        for (int j = 0; j < tiles_across; ++j)
            wanted[std::size_t(i) * tiles_across + j] = overlaps_content(j, i, t);
    Tiles& grid = *object->tiles;
    for (int i = 0; i < grid.rows; ++i)
        for (int j = 0; j < grid.columns; ++j) {
            t_tile<64, 4>* tile = grid.tile_at(j, i);
            const bool again = i < tiles_down && j < tiles_across && wanted[std::size_t(i) * tiles_across + j];
            if (again && tile->data && plain_buffer(*tile)) {
                std::fill(tile->color, tile->color + 3, 0);
                continue;
            }
            grid.mgr->release(tile);
            *tile = t_tile<64, 4>();
        }
    for (int i = 0; i < tiles_down; ++i)
        for (int j = 0; j < tiles_across; ++j)
            if (wanted[std::size_t(i) * tiles_across + j])
                unmade_.push_back({j, i, src_of(Pos2d(j * edge, i * edge), t)});
    return object;
}

bool c_transform_src::make_tiles(bool timed, std::chrono::steady_clock::time_point until)
{
    // The first build of a large picture makes thousands of buffers (a
    // second at 8000 x 8000 on a busy machine), so the making stops on
    // time too; a rebuild finds most of them made and goes through at once.
    Tiles& grid = *object_->tiles;
    const bool workers = get_task_mgr("blend") != nullptr;
    const double step = 1.0 / scale;
    for (; next_make_ < unmade_.size(); ++next_make_) {
        if (timed && next_make_ % 16 == 0 && std::chrono::steady_clock::now() >= until)
            return false;
        const unmade_tile& u = unmade_[next_make_];
        ensure_tile(grid, u.column, u.row);
        t_tile<64, 4>* tile = grid.tile_at(u.column, u.row);
        t_tile_w<64, 4> px(tile);
        if (!px.pixels)
            continue;
        ++tiles_rendered;
        if (workers && px.pixels == tile->data)
            jobs_.push_back({px.pixels, u.start});
        else
            render_tile(px.pixels, u.start, step, angle);
    }
    return true;
}

bool c_transform_src::render_some(int budget_ms)
{
    if (!build_pending())
        return true;
    const auto now = tile_cursor::clock::now();
    const auto until = now + std::chrono::milliseconds(std::max(0, budget_ms));
    if (!make_tiles(budget_ms > 0, until) || (budget_ms > 0 && tile_cursor::clock::now() >= until))
        return !build_pending();
    c_task_mgr* pool = get_task_mgr("blend");
    const double step = 1.0 / scale;
    // One pool run a call: the threads take tiles as they come free until
    // they are all rendered or, with a budget, until it has passed; one part
    // of tiles_per_part tiles (0: 32 a thread) when the call has one part.
    std::size_t end = jobs_.size();
    if (budget_ms < 0) {
        const std::size_t part = tiles_per_part > 0 ? tiles_per_part
            : std::size_t(32 * ((pool ? pool->worker_count() : 0) + 1));
        end = std::min(end, next_job_ + part);
    }
    tile_cursor cursor(next_job_, end, budget_ms > 0, until);
    if (pool && pool->worker_count() > 0) {
        for (int i = 0; i <= pool->worker_count(); ++i)
            pool->add_task(new render_tiles_task(*this, jobs_, cursor, step));
        pool->execute();
    } else {
        render_tiles_task(*this, jobs_, cursor, step).run();
    }
    next_job_ = cursor.reached();
    return !build_pending();
}

}  // namespace paint
