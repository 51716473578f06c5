#include "brush/tip/tip_memo.h"

#include <algorithm>

namespace paint {

std::uint64_t tip_memo::hash_of(const key& k)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::int64_t v : k)
        h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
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
    const std::uint64_t h = hash_of(k);
    if (bytes > budget || (!keeping_all && ++skipped % 16 != 0) || index[slot_of(k, h)].hash != free_slot)
        return;
    trim(budget - bytes);
    entry e;
    e.k = k;
    e.size = tip.size;
    e.pixels.resize(static_cast<std::size_t>(tip.size) * static_cast<std::size_t>(tip.size));
    std::uint16_t* out = e.pixels.data();
    for (int y = 0; y < tip.size; ++y, out += tip.size)
        std::copy(tip.row(y), tip.row(y) + tip.size, out);
    order.push_front(std::move(e));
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
