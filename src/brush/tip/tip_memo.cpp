#include "brush/tip/tip_memo.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace paint {

std::uint64_t tip_memo::hash_of(const key& k)
{
    // Each value times its own odd factor, the products summed and mixed
    // once: the products are independent of each other, where a chain of
    // multiplies through every value took a stroke's lookup ten multiplies
    // in a row.
    static constexpr std::uint64_t factors[] = {
        0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0xD6E8FEB86659FD93ull,
        0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull, 0x94D049BB133111EBull, 0xBF58476D1CE4E5B9ull,
        0x2545F4914F6CDD1Dull, 0x9FB21C651E98DF25ull};
    static_assert(std::size(factors) == std::tuple_size_v<key>);
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < std::size(factors); ++i)
        h += static_cast<std::uint64_t>(k[i]) * factors[i];
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 29;
    // free_slot marks an empty slot; no key hashes to it.
    return h == free_slot ? 0 : h;
}

std::size_t tip_memo::slot_of(const key& k, std::uint64_t h) const
{
    std::size_t i = static_cast<std::size_t>(h) & (slot_count - 1);
    while (index[i].hash != free_slot && (index[i].hash != h || index[i].at->k != k))
        i = (i + 1) & (slot_count - 1);
    return i;
}

// Empties slot i and moves later slots of its run back over it where their
// home lies at or before it, so every key stays reachable from its home slot
// without passing a free one.
void tip_memo::unindex(std::size_t i)
{
    std::size_t j = i;
    for (;;) {
        j = (j + 1) & (slot_count - 1);
        if (index[j].hash == free_slot)
            break;
        const std::size_t home = static_cast<std::size_t>(index[j].hash) & (slot_count - 1);
        // Slot j stays where its home lies cyclically in (i, j].
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!stays) {
            index[i] = index[j];
            i = j;
        }
    }
    index[i].hash = free_slot;
}

bool tip_memo::recall(const key& k, BrushBitmap& output)
{
    if (++window_requests == 256) {
        keeping_all = window_hits * 8 >= window_requests;
        window_requests = 0;
        window_hits = 0;
    }
    const slot& found = index[slot_of(k, hash_of(k))];
    if (found.hash == free_slot)
        return false;
    ++window_hits;
    const entry& e = *found.at;
    if (output.capacity() < e.size)
        return false;
    order.splice(order.begin(), order, found.at);
    output.size = e.size;
    const std::uint16_t* in = e.pixels.data();
    for (int y = 0; y < e.size; ++y, in += e.size)
        std::copy(in, in + e.size, output.row(y));
    return true;
}

void tip_memo::remember(const key& k, const BrushBitmap& tip)
{
    std::size_t bytes = static_cast<std::size_t>(tip.size) * static_cast<std::size_t>(tip.size) * sizeof(std::uint16_t);
    // The tips not kept are told apart before the key is hashed.
    if (bytes > budget || (!keeping_all && ++skipped % 16 != 0))
        return;
    const std::uint64_t h = hash_of(k);
    if (index[slot_of(k, h)].hash != free_slot)
        return;
    // The entries dropped to make room, the last of them kept to take the
    // new tip: its node and its pixels' storage serve again, where a full
    // memory freed one entry and made another for every tip it kept.
    std::list<entry> dropped;
    while ((used > budget - bytes || order.size() >= max_entries) && !order.empty()) {
        const entry& last = order.back();
        used -= last.pixels.size() * sizeof(std::uint16_t);
        unindex(slot_of(last.k, hash_of(last.k)));
        dropped.splice(dropped.begin(), order, std::prev(order.end()));
    }
    if (dropped.empty())
        dropped.emplace_front();
    entry& e = dropped.front();
    e.k = k;
    e.size = tip.size;
    const std::size_t values = static_cast<std::size_t>(tip.size) * static_cast<std::size_t>(tip.size);
    // Storage far larger than the tip (an earlier large tip's) is given
    // back, so that the kept storage stays near the pixels counted.
    if (e.pixels.capacity() > 2 * values + 64)
        e.pixels = std::vector<std::uint16_t>(values);
    else
        e.pixels.resize(values);
    std::uint16_t* out = e.pixels.data();
    for (int y = 0; y < tip.size; ++y, out += tip.size)
        std::copy(tip.row(y), tip.row(y) + tip.size, out);
    order.splice(order.begin(), dropped, dropped.begin());
    // The slot is looked for after the trim, which may have moved slots.
    index[slot_of(k, h)] = {h, order.begin()};
    used += bytes;
}

void tip_memo::trim(std::size_t room)
{
    while ((used > room || order.size() >= max_entries) && !order.empty()) {
        const entry& last = order.back();
        used -= last.pixels.size() * sizeof(std::uint16_t);
        unindex(slot_of(last.k, hash_of(last.k)));
        order.pop_back();
    }
}

void tip_memo::set_budget(std::size_t budget_bytes)
{
    budget = budget_bytes;
    trim(budget);
}

void tip_memo::clear()
{
    for (slot& s : index)
        s.hash = free_slot;
    order.clear();
    used = 0;
}

}  // namespace paint
