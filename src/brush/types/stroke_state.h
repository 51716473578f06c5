// The state a running stroke keeps from one dab to the next, saved while a
// stabilised stroke's tentative tail is drawn and put back afterwards, so
// the finished stroke never depends on how often the tail was shown. Each
// brush type writes its fields with keep() in one order; restoring reads
// them back in the same order.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace paint {

class stroke_state_store {
public:
    void begin_saving()
    {
        bytes.clear();
        at = 0;
        reading = false;
    }
    void begin_restoring()
    {
        at = 0;
        reading = true;
    }
    bool restoring() const { return reading; }

    template <class T>
    void keep(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        keep_bytes(&value, sizeof value);
    }
    // A vector of plain values, its length with it.
    template <class T>
    void keep(std::vector<T>& values)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::size_t n = values.size();
        keep(n);
        if (reading)
            values.resize(n);
        if (n)
            keep_bytes(values.data(), n * sizeof(T));
    }
    void keep_bytes(void* data, std::size_t size)
    {
        if (reading) {
            std::memcpy(data, bytes.data() + at, size);
        } else {
            bytes.resize(at + size);
            std::memcpy(bytes.data() + at, data, size);
        }
        at += size;
    }

private:
    std::vector<unsigned char> bytes;
    std::size_t at = 0;
    bool reading = false;
};

}  // namespace paint
