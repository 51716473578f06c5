#include "brush/tip/tip_memo.h"

#include <algorithm>

namespace paint {

std::size_t tip_memo::key_hash::operator()(const key& k) const
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::int64_t v : k)
        h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

bool tip_memo::recall(const key& k, BrushBitmap& output)
{
    if (++window_requests == 256) {
        keeping_all = window_hits * 8 >= window_requests;
        window_requests = 0;
        window_hits = 0;
    }
    auto found = index.find(k);
    if (found == index.end())
        return false;
    ++window_hits;
    const entry& e = *found->second;
    if (output.capacity() < e.size)
        return false;
    order.splice(order.begin(), order, found->second);
    output.size = e.size;
    const std::uint16_t* in = e.pixels.data();
    for (int y = 0; y < e.size; ++y, in += e.size)
        std::copy(in, in + e.size, output.row(y));
    return true;
}

void tip_memo::remember(const key& k, const BrushBitmap& tip)
{
    std::size_t bytes = static_cast<std::size_t>(tip.size) * static_cast<std::size_t>(tip.size) * sizeof(std::uint16_t);
    if (bytes > budget || (!keeping_all && ++skipped % 16 != 0) || index.count(k))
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
    index.emplace(k, order.begin());
    used += bytes;
}

void tip_memo::trim(std::size_t room)
{
    while ((used > room || order.size() >= max_entries) && !order.empty()) {
        const entry& last = order.back();
        used -= last.pixels.size() * sizeof(std::uint16_t);
        index.erase(last.k);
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
    index.clear();
    order.clear();
    used = 0;
}

}  // namespace paint
