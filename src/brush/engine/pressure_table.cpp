/*
 * Turns a curve text into a table of 4097 amounts, looking first among the tables built most
 * recently. A text not found there takes over the least recently used entry, and the table is
 * computed from the spline, or filled with the fallback, and then copied into that entry. The
 * caller gets a copy, so later changes in the cache do not reach it.
 */
#include "brush/engine/pressure_table.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/geometry/spline.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// The solved curve of the text, or null when the text is no usable curve.
std::unique_ptr<c_spline> curve_of(const AnsiString& text)
{
    std::unique_ptr<c_spline> spline;
    try {
        spline.reset(spline_from_text(text));
    } catch (const Exception&) {
        return nullptr;
    }
    const auto& points = spline->points;
    if (points.size() < 2)
        return nullptr;
    // Equal neighbours fail as well as falling ones: x values 0, 50, 50 give null.
    for (int i = 1; i < points.size(); ++i)
        if (!(points[i]->x > points[i - 1]->x))
            return nullptr;
    return spline;
}

}  // namespace

c_prs_table_cache_list::c_prs_table_cache_list()
{
    for (int i = 0; i < entry_count; ++i) {
        auto entry = std::make_unique<c_prs_table_cache>();
        entry->key = ".";
        entries.push_back(std::move(entry));
    }
}

c_prs_table_cache_list::~c_prs_table_cache_list() = default;

c_prs_table_cache* c_prs_table_cache_list::find(const AnsiString& text)
{
    // Goes from the most recent entry backwards. base() of a reverse iterator lies one past its
    // element, hence the - 1 in the rotation.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if ((*it)->key == text) {
            // Moves the entry to the end, the others keep their order.
            std::rotate(it.base() - 1, it.base(), entries.end());
            return entries.back().get();
        }
    }
    return nullptr;
}

c_prs_table_cache* c_prs_table_cache_list::take_oldest(const AnsiString& text)
{
    // The order 0, 1, .. 19 becomes 1, .. 19, 0.
    std::rotate(entries.begin(), entries.begin() + 1, entries.end());
    c_prs_table_cache* entry = entries.back().get();
    // The key changes before the table does, so the caller must fill the entry, or a later find
    // would return the former curve's amounts.
    entry->key = text;
    return entry;
}

void fill_fallback_table(pressure_table& table, pressure_fallback fallback)
{
    for (int i = 0; i < pressure_steps; ++i)
        table[static_cast<std::size_t>(i)] = fallback == pressure_fallback::identity ? static_cast<std::uint16_t>(i) : 0;
}

void build_pressure_table(pressure_table& table, const AnsiString& text, c_prs_table_cache_list& cache,
                          pressure_fallback fallback)
{
    if (const c_prs_table_cache* hit = cache.find(text)) {
        table = hit->entries;
        return;
    }
    c_prs_table_cache* entry = cache.take_oldest(text);
    std::unique_ptr<c_spline> curve = curve_of(text);
    if (!curve) {
        fill_fallback_table(table, fallback);
    } else {
        for (int i = 0; i < pressure_steps; ++i) {
            double v = curve->evaluate(i / 4096.0);
            // NaN never reaches the integer conversion: it takes the fallback.
            if (std::isnan(v))
                v = fallback == pressure_fallback::identity ? i / 4096.0 : 0.0;
            v = std::max(0.0, std::min(1.0, v));
            // Truncates: 0.5 gives 2048, and 1.0 gives 4096, the largest amount.
            table[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(v * 4096);
        }
    }
    // A fallback table is kept too. The key is the text alone, so calls sharing a cache must agree
    // on the fallback.
    entry->entries = table;
}

}  // namespace paint
