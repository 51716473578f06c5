// Data a layer keeps for the PSD format: additional-information blocks the
// reader does not interpret (kept whole when longer than 1200 bytes), and the
// layer record as read (rectangle, opacity, flags, channel records).
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"

namespace paint {

class LayerExtraData {
public:
    LayerExtraData() = default;
    virtual ~LayerExtraData() = default;
    LayerExtraData(const LayerExtraData&) = delete;
    LayerExtraData& operator=(const LayerExtraData&) = delete;

    AnsiString key;
    std::int32_t length = 0;
    std::unique_ptr<unsigned char[]> data;  // length bytes
};

// One channel record of a PSD layer.
class c_psd_channel {
public:
    c_psd_channel() = default;
    virtual ~c_psd_channel() = default;
    c_psd_channel(const c_psd_channel&) = delete;
    c_psd_channel& operator=(const c_psd_channel&) = delete;

    std::int32_t id = 0;
    std::int32_t length = 0;
    std::unique_ptr<unsigned char[]> buffer;
};

// The PSD layer record as read, for the writer.
class c_psd_data {
public:
    c_psd_data() = default;
    virtual ~c_psd_data() = default;
    c_psd_data(const c_psd_data&) = delete;
    c_psd_data& operator=(const c_psd_data&) = delete;

    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::uint8_t opacity = 0;
    std::uint8_t flags = 0;
    unsigned char* channel_records = nullptr;  // not owned: points into the reader's data
    std::unique_ptr<unsigned char[]> mask_record;
    owned_ptrvector<c_psd_channel> channels;
};

}  // namespace paint
