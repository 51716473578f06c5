// The rows of a dab: the row body, the kernel chain and the parallel rows.
#include "brush/types/dab_rows.h"

#include <emmintrin.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <type_traits>

#include "brush/brush.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/stroke_tags.h"
#include "foundation/tool_kinds.h"
#include "platform/core/debug_output.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// The rows of one dab add their alphas to the engine's running average;
// each row collects its own and adds them here.
std::mutex average_lock;

// The columns first .. end - 1 of a coverage row hold its first and last
// non-zero values; first == end when the row is all zero. Eight values at a
// time from either end: one by one, the scan of a small dab's rows took a
// third of the time spent on them outside the kernel. Inlined into the row
// loop: called, it took back more than taking the chain once per dab saved
// on a size-21 round tip.
[[gnu::always_inline]] inline void covered_columns(const std::uint16_t* coverage, int count, int& first, int& end)
{
    const __m128i zero = _mm_setzero_si128();
    // Bit 2 j of the mask is set where value j of the eight is zero.
    const auto zeros_of = [&](int at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + at));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)));
    };
    first = 0;
    for (; first + 8 <= count; first += 8)
        if (const unsigned zeros = zeros_of(first); zeros != 0xFFFF) {
            first += __builtin_ctz(~zeros) / 2;
            break;
        }
    while (first < count && coverage[first] == 0)
        ++first;
    end = count;
    for (; end - 8 >= first; end -= 8)
        if (const unsigned zeros = zeros_of(end - 8); zeros != 0xFFFF) {
            end -= (__builtin_clz(~zeros & 0xFFFF) - 16) / 2;
            break;
        }
    while (end > first && coverage[end - 1] == 0)
        --end;
}

// covered_columns for a row of at most 32 values whose buffer holds 32
// values from coverage on (the stamp's rows are far longer than a small
// dab's): one pass of four loads gives a bit for each value, those past the
// row taken out, and the ends are the first and last bit set. The scan from
// both ends took about a third of a small dab's row set-up.
[[gnu::always_inline]] inline void covered_columns_of_32(const std::uint16_t* coverage, int count, int& first,
                                                          int& end)
{
    const __m128i zero = _mm_setzero_si128();
    const auto zeros_of = [&](int at) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + at));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + at + 8));
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(v0, zero), _mm_cmpeq_epi16(v1, zero))));
    };
    const std::uint32_t in_row = count >= 32 ? ~0u : (1u << count) - 1;
    const std::uint32_t covered = ~(zeros_of(0) | (zeros_of(16) << 16)) & in_row;
    if (covered == 0) {
        first = end = count;
        return;
    }
    first = __builtin_ctz(covered);
    end = 32 - __builtin_clz(covered);
}

// The colour windows' part of a row chain: mix modes 2 and 5 point the
// span at the windows; mode 2 samples the cells before the kernels and
// refills the entries before them (texture colour) or after them.
void set_windows(dab_row_chain& chain, const c_brush& brush)
{
    chain.windows = brush.mix_mode == mix_mode_fine || brush.mix_mode == mix_mode_fine2;
    if (brush.mix_mode == mix_mode_fine) {
        const bool texture_colour = brush.iparam(bp_texture_effect) == texture_effect_colour;
        chain.sample = true;
        chain.replenish_first = texture_colour;
        chain.replenish_after = !texture_colour;
        chain.colour_rows = c_brush_color_data::setup_rows(brush);
    }
}

// The row chain of a dab, taken once for all its rows when nothing in
// draw_dab_row applies beyond apply_dab_kernel's chain and the colour
// windows: a painting tool, no texture limit. The same kernels in the same
// order as apply_dab_kernel and draw_dab_row run them, on the path that
// runs now: per row, the chain's set-up and each kernel's own look-up of
// the path took about a third as long as the screen kernel itself on a
// size-10 tip. An override kernel (a border brush's inner coverage dab)
// runs alone between the windows' steps, as apply_dab_kernel runs it.
// chain.rows is false when the rows need draw_dab_row.
dab_row_chain row_chain_of(const c_brush_type& type, kernel_override override_kernel)
{
    dab_row_chain chain;
    const BrushEngine* engine = type.engine;
    const c_brush* brush = type.stroke_brush;
    if (!engine || !brush)
        return chain;
    // The tool as apply_dab_kernel reads it, from the engine's work buffer.
    const c_brush_canvas* work = type.work_buffer();
    const int tool = work ? work->picture.edit_tool_id : 0;
    if (tool == tool_selection_brush || tool == tool_selection_eraser)
        return chain;
    if (engine->stamp.texture_effect == texture_effect_layer_opacity)
        return chain;
    const dab_path path = current_dab_path();
    if (override_kernel) {
        // run_dab_kernel's function; an identity without one draws nothing.
        chain.kernel = dab_kernel_function(*override_kernel);
        if (!chain.kernel)
            return chain;
        chain.rows = true;
        chain.path = path;
        set_windows(chain, *brush);
        return chain;
    }
    chain.rows = true;
    chain.path = path;
    chain.erase = engine->pressure_value(table_erase, type.dab_pressure);
    chain.averaging = engine->alpha_average.q > 0;
    if (chain.erase != 0)
        chain.strength = brush->iparam(bp_erase);
    // The border kernel takes the tag along on the vector paths (its rings
    // read the inner and outer bytes, never the reference byte).
    const bool border_tagged = type.kernel == dab_kernel_id::dab_border && path != dab_path::scalar;
    const bool tag_with_kernel =
        stroke_tagging_flag && chain.erase < 2048 && (type.kernel == dab_kernel_id::dab_normal || border_tagged);
    if (tag_with_kernel)
        chain.kernel = border_tagged ? (path == dab_path::avx512 ? dab_border_tagged_avx512
                                        : path == dab_path::avx2 ? dab_border_tagged_avx2
                                                                 : dab_border_tagged_sse2)
                       : path == dab_path::avx512 ? dab_normal_tagged_avx512
                       : path == dab_path::avx2 ? dab_normal_tagged_avx2
                       : path == dab_path::sse2 ? dab_normal_tagged_sse2
                                                : dab_normal_tagged;
    else if (chain.erase < 2048)
        chain.kernel = dab_kernel_on_path(type.kernel, path);
    if (stroke_tagging_flag && !tag_with_kernel)
        chain.tag = path == dab_path::scalar ? dab_stroke_tag_scalar
                    : path == dab_path::sse2 ? dab_stroke_tag_sse2
                                             : dab_stroke_tag_avx2;
    set_windows(chain, *brush);
    // The normal kernel leaves cells of zero coverage as they are (neither
    // paint nor tag); the erase and the average go over every cell.
    chain.trim = type.kernel == dab_kernel_id::dab_normal && chain.erase == 0 && !chain.averaging && !chain.windows;
    return chain;
}

void pressure_erase_on(dab_path path, dab_span_context& span, int e, int s)
{
    switch (path) {
    case dab_path::avx512: dab_pressure_erase_avx512(span, e, s); return;
    case dab_path::avx2: dab_pressure_erase_avx2(span, e, s); return;
    case dab_path::sse2: dab_pressure_erase_sse2(span, e, s); return;
    case dab_path::scalar: dab_pressure_erase_scalar(span, e, s); return;
    }
}

void alpha_average_on(dab_path path, dab_span_context& span, c_running_average& record)
{
    switch (path) {
    case dab_path::avx512: dab_alpha_average_avx512(span, record); return;
    case dab_path::avx2: dab_alpha_average_avx2(span, record); return;
    case dab_path::sse2: dab_alpha_average_sse2(span, record); return;
    case dab_path::scalar: dab_alpha_average_scalar(span, record); return;
    }
}

void erase_then_average_on(dab_path path, dab_span_context& span, int e, int s, c_running_average& record)
{
    switch (path) {
    case dab_path::avx512: dab_erase_then_average_avx512(span, e, s, record); return;
    case dab_path::avx2: dab_erase_then_average_avx2(span, e, s, record); return;
    case dab_path::sse2: dab_erase_then_average_sse2(span, e, s, record); return;
    case dab_path::scalar:
        dab_pressure_erase_scalar(span, e, s);
        dab_alpha_average_scalar(span, record);
        return;
    }
}

// A dab's cells have mostly left the caches by the time it is drawn (the
// tail's tile copies pass between dabs), and rows of the paper lie more
// than a page apart, where the processor's own prefetch does not look: the
// first cells of each row kept the kernel waiting on memory for half its
// time. The cells of the row this many ahead are asked for before a row is
// drawn. Measured on stabilised strokes (processor-time samples, one to four
// rows ahead alike): the tagged normal kernel with its row loop went from
// 21 % to 15 % of a 52-pixel brush's stroke, the wet screen kernel from 20 %
// to 14 % and a mixing brush's colour sampling from 9 % to 6 %.
constexpr int prefetch_rows_ahead = 2;

// Inlined by force: as a function of its own, which writes nothing, the
// compiler took its calls for ones without effect and left them out.
[[gnu::always_inline]] inline void prefetch_row(const c_brush_canvas& buffer, int x0, int x1, int y)
{
    const char* first = reinterpret_cast<const char*>(&buffer.paper.at(x0, y));
    const std::ptrdiff_t bytes = static_cast<std::ptrdiff_t>(sizeof(paper_cell)) * (x1 - x0);
    for (std::ptrdiff_t at = 0; at < bytes; at += 64)
        _mm_prefetch(first + at, _MM_HINT_T0);
}

// The rows the loop's requests do not reach, asked for together before the
// first is drawn.
[[gnu::always_inline]] inline void prefetch_first_rows(const c_brush_canvas& buffer, int x0, int x1, int y0, int y1)
{
    for (int y = y0; y < y1 && y < y0 + prefetch_rows_ahead; ++y)
        prefetch_row(buffer, x0, x1, y);
}

}  // namespace

void c_brush_type::init_span_context(dab_span_context& span)
{
    span.paint_color = rgb16{};
    span.brush = nullptr;
}

void c_brush_type::apply_dab_kernel(dab_span_context& span, kernel_override override_kernel)
{
    if (!stroke_brush)
        return;
    c_brush_canvas* buffer = work_buffer();
    int tool = buffer ? buffer->picture.edit_tool_id : 0;
    if (tool == tool_selection_brush) {
        ColorMgr* colours = get_color_mgr();
        if (colours && colours->transparent)
            dab_selection_subtract(span);
        else
            dab_selection_add(span);
        return;
    }
    if (tool == tool_selection_eraser) {
        dab_selection_subtract(span);
        return;
    }
    if (override_kernel) {
        run_dab_kernel(*override_kernel, span);
        return;
    }
    int e = engine ? engine->pressure_value(table_erase, dab_pressure) : 0;
    // The tag touches only the reference bytes, which neither the normal
    // kernel nor the pressure erase reads, so it can go with the kernel.
    bool tag_with_kernel = stroke_tagging_flag && e < 2048 && kernel == dab_kernel_id::dab_normal;
    if (tag_with_kernel)
        dab_normal_tagged(span);
    else if (e < 2048)
        run_dab_kernel(kernel, span);
    const bool averaging = engine && engine->alpha_average.q > 0;
    if (e != 0 && !averaging)
        dab_pressure_erase(span, e, stroke_brush->iparam(bp_erase));
    // The average reads and writes the alphas alone and the tag the
    // reference bytes alone, so either may go first: the average goes while
    // the cells the kernels above stored whole are fresh, before the tag's
    // byte stores land among them (a wide read of cells just given their
    // tags waits for every one of those stores).
    if (averaging) {
        c_running_average row_average = engine->alpha_average;
        row_average.sum = 0;
        row_average.count = 0;
        if (e != 0)
            dab_erase_then_average(span, e, stroke_brush->iparam(bp_erase), row_average);
        else
            dab_alpha_average(span, row_average);
        std::lock_guard<std::mutex> hold(average_lock);
        engine->alpha_average.sum += row_average.sum;
        engine->alpha_average.count += row_average.count;
    }
    if (stroke_tagging_flag && !tag_with_kernel)
        dab_stroke_tag(span);
}

void c_brush_type::mark_selection_painted(c_brush_canvas* buffer) const
{
    if (!stroke_brush || buffer->picture.edit_tool_id != tool_selection_brush)
        return;
    ColorMgr* colours = get_color_mgr();
    if (!colours || !colours->transparent)
        buffer->selection_exists = 1;
}

void c_brush_type::draw_dab_row(c_brush_canvas* buffer, int y, int x0, int x1, int left, int top,
                                const rgb16& colour, kernel_override override_kernel)
{
    dab_span_context span;
    init_span_context(span);
    span.brush = stroke_brush;
    setup_span(span, colour);
    c_brush_data& stamp = engine->stamp;
    int column = x0 - left;
    int row = y - top;
    span.coverage = stamp.coverage.row(row) + column;
    span.cells = &buffer->paper.at(x0, y);
    span.selection = buffer->selection_at(x0, y);
    span.count = x1 - x0;
    span.x = x0;
    span.y = y;
    int mix_mode = stroke_brush->mix_mode;
    c_brush_color_data& colours = engine->color_data;
    if (mix_mode == mix_mode_fine || mix_mode == mix_mode_fine2) {
        span.color_step = 4;
        span.color = colours.color_entry(column, row);
        span.sample = colours.sample_entry(column, row);
        if (mix_mode == mix_mode_fine)
            colours.sample_row(span, *stroke_brush);
    }
    int effect = stroke_brush->iparam(bp_texture_effect);
    if (mix_mode == mix_mode_fine && effect == texture_effect_colour)
        colours.replenish_row(span, *stroke_brush);
    apply_dab_kernel(span, override_kernel);
    if (stamp.texture_effect == texture_effect_layer_opacity) {
        const std::uint16_t* limit = stamp.texture_limit.row(row) + column;
        span.texture = limit;
        paper_cell* cell = span.cells;
        for (int j = 0; j < span.count; ++j) {
            std::uint32_t c = span.coverage[j];
            std::uint32_t t = limit[j];
            std::uint32_t a = cell[j].a;
            if (c > 0 && t < a)
                cell[j].a = static_cast<std::uint16_t>(std::max(t, a > c ? a - c : 0u));
        }
    }
    if (mix_mode == mix_mode_fine && effect != texture_effect_colour)
        colours.replenish_row(span, *stroke_brush);
}

void c_brush_type::draw_dab_rows(c_brush_canvas* buffer, int left, int top, const rgb16& colour,
                                 kernel_override override_kernel, int s)
{
    if (!engine || !buffer || buffer->paper.empty())
        return;
    int prepared = engine->stamp.dab_size();
    if (s < 0 || s > prepared)
        s = prepared;
    int x0 = std::max(0, left);
    int y0 = std::max(0, top);
    int x1 = std::min(left + s, buffer->width());
    int y1 = std::min(top + s, buffer->height());
    if (x1 <= x0 || y1 <= y0)
        return;
    mark_selection_painted(buffer);
    c_task_mgr* pool = s > dab_row_task_threshold ? get_task_mgr("drawbitmap2") : nullptr;
    if (!pool) {
        if (const dab_row_chain chain = row_chain_of(*this, override_kernel); chain.rows) {
            draw_plain_rows(buffer, chain, y0, y1, x0, x1, left, top, colour);
            return;
        }
        prefetch_first_rows(*buffer, x0, x1, y0, y1);
        for (int y = y0; y < y1; ++y) {
            if (y + prefetch_rows_ahead < y1)
                prefetch_row(*buffer, x0, x1, y + prefetch_rows_ahead);
            draw_dab_row(buffer, y, x0, x1, left, top, colour, override_kernel);
        }
        return;
    }
    auto& tasks = engine->row_tasks;
    auto rows = static_cast<std::size_t>(y1 - y0);
    while (tasks.size() < rows)
        tasks.push_back(std::make_unique<c_draw_bitmap2>());
    for (int y = y0; y < y1; ++y) {
        c_draw_bitmap2* task = tasks[static_cast<std::size_t>(y - y0)].get();
        task->row = y;
        task->first_column = x0;
        task->end_column = x1;
        task->dab_left = left;
        task->dab_top = top;
        task->colour = colour;
        task->buffer = buffer;
        task->type = this;
        task->override_kernel = override_kernel;
        pool->add_task(task);
    }
    pool->execute();
    if (!pool->all_tasks.empty()) {
        OutputDebugStringA((std::to_string(y1 - y0) + "\n").c_str());
        throw Exception("error", "dab_rows.tasks_left");
    }
}

void c_brush_type::draw_plain_rows(c_brush_canvas* buffer, const dab_row_chain& chain, int y0, int y1, int x0,
                                   int x1, int left, int top, const rgb16& colour)
{
    // What draw_dab_row sets up for every row is the same for all rows of
    // the dab: set up once, then each row only points the span at its
    // cells. Where the chain allows, the rows skip the round tip's empty
    // corners.
    dab_span_context first;
    init_span_context(first);
    first.brush = stroke_brush;
    setup_span(first, colour);
    const c_brush_data& stamp = engine->stamp;
    const c_brush_color_data& colours = engine->color_data;
    // The rows run here alone, one after the other: each adds its own sums
    // to the engine's running average as apply_dab_kernel's rows do, without
    // the lock.
    c_running_average row_start = engine->alpha_average;
    row_start.sum = 0;
    row_start.count = 0;
    // The chain's kernels in locals, which stay in registers across the
    // kernels' calls; the rows of a plain chain (the kernel and the tag
    // alone) test nothing more.
    const dab_kernel kernel = chain.kernel, tag = chain.tag;
    const bool trim = chain.trim;
    // Rows of up to 32 values whose stamp rows reach 32 values on.
    const bool short_rows = x1 - x0 <= 32 && (x0 - left) + 32 <= stamp.coverage.stride;
    const auto rows = [&](auto extras) {
        prefetch_first_rows(*buffer, x0, x1, y0, y1);
        for (int y = y0; y < y1; ++y) {
            if (y + prefetch_rows_ahead < y1)
                prefetch_row(*buffer, x0, x1, y + prefetch_rows_ahead);
            const std::uint16_t* coverage = stamp.coverage.row(y - top) + (x0 - left);
            int from = 0, to = x1 - x0;
            if (trim) {
                if (short_rows)
                    covered_columns_of_32(coverage, x1 - x0, from, to);
                else
                    covered_columns(coverage, x1 - x0, from, to);
                if (from == to)
                    continue;
            }
            dab_span_context span = first;
            span.coverage = coverage + from;
            span.cells = &buffer->paper.at(x0 + from, y);
            span.selection = buffer->selection_at(x0 + from, y);
            span.count = to - from;
            span.x = x0 + from;
            span.y = y;
            if constexpr (decltype(extras)::value) {
                if (chain.windows) {
                    span.color_step = 4;
                    span.color = colours.color_entry(x0 + from - left, y - top);
                    span.sample = colours.sample_entry(x0 + from - left, y - top);
                    if (chain.sample)
                        colours.sample_row(span, chain.colour_rows);
                    if (chain.replenish_first)
                        colours.replenish_row(span, chain.colour_rows);
                }
                if (kernel)
                    kernel(span);
                if (chain.averaging) {
                    c_running_average row_average = row_start;
                    if (chain.erase != 0)
                        erase_then_average_on(chain.path, span, chain.erase, chain.strength, row_average);
                    else
                        alpha_average_on(chain.path, span, row_average);
                    engine->alpha_average.sum += row_average.sum;
                    engine->alpha_average.count += row_average.count;
                } else if (chain.erase != 0) {
                    pressure_erase_on(chain.path, span, chain.erase, chain.strength);
                }
            } else {
                kernel(span);
            }
            if (tag)
                tag(span);
            if constexpr (decltype(extras)::value)
                if (chain.replenish_after)
                    colours.replenish_row(span, chain.colour_rows);
        }
    };
    // A small dab of one colour under the normal kernel alone, on AVX2 or
    // SSE2: its rows go to the kernel together, which gathers the rows'
    // last few cells into whole groups.
    constexpr int together_limit = 32;
    const bool avx2_rows = chain.path == dab_path::avx2 && (kernel == dab_normal_tagged_avx2 || kernel == dab_normal_avx2);
    const bool sse2_rows = chain.path == dab_path::sse2 && (kernel == dab_normal_tagged_sse2 || kernel == dab_normal_sse2);
    if ((avx2_rows || sse2_rows) && !tag && first.color_step == 0 && short_rows && y1 - y0 <= together_limit &&
        !chain.windows && !chain.averaging && chain.erase == 0) {
        dab_row_cells together[together_limit];
        int count = 0;
        prefetch_first_rows(*buffer, x0, x1, y0, y1);
        for (int y = y0; y < y1; ++y) {
            if (y + prefetch_rows_ahead < y1)
                prefetch_row(*buffer, x0, x1, y + prefetch_rows_ahead);
            const std::uint16_t* coverage = stamp.coverage.row(y - top) + (x0 - left);
            int from = 0, to = x1 - x0;
            if (trim) {
                covered_columns_of_32(coverage, x1 - x0, from, to);
                if (from == to)
                    continue;
            }
            together[count++] = {&buffer->paper.at(x0 + from, y), coverage + from, to - from};
        }
        if (avx2_rows)
            dab_normal_rows_avx2(together, count, first.color, kernel == dab_normal_tagged_avx2);
        else
            dab_normal_rows_sse2(together, count, first.color, kernel == dab_normal_tagged_sse2);
        return;
    }
    if (kernel && !chain.windows && !chain.averaging && chain.erase == 0)
        rows(std::false_type{});
    else
        rows(std::true_type{});
}

void c_draw_bitmap2::run()
{
    if (done.load())
        throw Exception("error", "dab_rows.run_twice");
    type->draw_dab_row(buffer, row, first_column, end_column, dab_left, dab_top, colour, override_kernel);
}

}  // namespace paint
