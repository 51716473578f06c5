// Data a layer keeps for the PSD format: additional-information blocks the
// reader does not interpret (kept whole when longer than 1200 bytes), and the
// layer record as read (rectangle, opacity, flags, channel records).
#pragma once

#include <cstdint>

#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"

namespace paint {

class LayerExtraData {
public:
    LayerExtraData() = default;
    virtual ~LayerExtraData() { delete[] data; }
    LayerExtraData(const LayerExtraData&) = delete;
    LayerExtraData& operator=(const LayerExtraData&) = delete;

    AnsiString key;
    std::int32_t length = 0;
    unsigned char* data = nullptr;  // owned, length bytes
};

// One channel record of a PSD layer.
class c_psd_channel {
public:
    c_psd_channel() = default;
    virtual ~c_psd_channel() { delete[] buffer; }
    c_psd_channel(const c_psd_channel&) = delete;
    c_psd_channel& operator=(const c_psd_channel&) = delete;

    std::int32_t id = 0;
    std::int32_t length = 0;
    unsigned char* buffer = nullptr;  // owned
};

// The PSD layer record as read, for the writer.
class c_psd_data {
public:
    c_psd_data() = default;
    // Deletes every channel record and frees the mask record.
    virtual ~c_psd_data()
    {
        for (c_psd_channel* channel : channels)
            delete channel;
        channels.resize(0);
        delete[] mask_record;
    }
    c_psd_data(const c_psd_data&) = delete;
    c_psd_data& operator=(const c_psd_data&) = delete;

    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::uint8_t opacity = 0;
    std::uint8_t flags = 0;
    unsigned char* channel_records = nullptr;  // not owned: points into the reader's data
    unsigned char* mask_record = nullptr;      // owned
    ptrvector<c_psd_channel> channels;         // owned
};

}  // namespace paint
