// Little-endian numbers in byte buffers, as the file formats the platform
// reads store them (BMP, cursor and WAV headers). Callers check the bounds.
#pragma once

#include <cstdint>

namespace platform {

inline std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

inline std::uint32_t le32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

}  // namespace platform
