// A bounded memory of finished tips. A stroke asks the factory for a tip at
// every dab, and a steady stroke asks again and again for the same size,
// sub-pixel offset and angle: the factory keeps the pixels it made for such a
// request under a key of the exact integers that decide them, and copies
// them out the next time instead of resampling.
//
// The memory holds at most its byte budget of pixels in at most 256 tips
// (a steady stroke cycles through far fewer; a small table stays in the
// processor's cache, where a lookup costs less than resampling a tiny tip)
// and drops the tips used longest ago first. Keeping a tip costs more than resampling a tiny one, so
// while requests hardly ever repeat (fewer than one in eight hit, counted
// over windows of 256), only every sixteenth new tip is kept: enough to
// notice when a stroke starts repeating itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "brush/tip/brush_bitmap.h"

namespace paint {

class tip_memo {
public:
    // Every value that decides a tip's pixels: the input tip's address and
    // size, then the request's own fixed-point values.
    using key = std::array<std::int64_t, 10>;

    explicit tip_memo(std::size_t budget_bytes) : budget(budget_bytes) {}

    // Copies the tip remembered under k into output (size included) and
    // returns true; false when none is remembered or output cannot hold it.
    bool recall(const key& k, BrushBitmap& output);
    // Remembers the size x size pixels of tip under k (a tip larger than the
    // whole budget is not kept).
    void remember(const key& k, const BrushBitmap& tip);
    // Forgets every tip (the input tips they came from are going away).
    void clear();
    // A new budget; 0 keeps nothing (every request computes its tip).
    void set_budget(std::size_t budget_bytes);

    std::size_t bytes() const { return used; }
    std::size_t entries() const { return order.size(); }

private:
    void trim(std::size_t room);

    struct entry {
        key k;
        int size = 0;
        std::vector<std::uint16_t> pixels;
    };
    using position = std::list<entry>::iterator;

    // The index: open addressing over twice max_entries slots, so it stays
    // at most half full, in one small array that stays in the processor's
    // cache (a lookup of a node-based map missed it and divided by its prime
    // bucket count on every dab). A slot holds its entry's hash, or
    // free_slot.
    struct slot {
        std::uint64_t hash = free_slot;
        position at;
    };
    static constexpr std::uint64_t free_slot = ~std::uint64_t{0};
    static constexpr std::size_t max_entries = 256;
    static constexpr std::size_t slot_count = 2 * max_entries;

    static std::uint64_t hash_of(const key& k);
    // The slot holding k, or the free slot where it would go.
    std::size_t slot_of(const key& k, std::uint64_t h) const;
    void unindex(std::size_t i);

    std::size_t budget;
    std::size_t used = 0;
    bool keeping_all = true;
    unsigned window_requests = 0;
    unsigned window_hits = 0;
    unsigned skipped = 0;
    std::list<entry> order;  // most recently used first
    std::vector<slot> index = std::vector<slot>(slot_count);
};

}  // namespace paint
