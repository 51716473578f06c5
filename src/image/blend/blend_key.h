// Blend keys: a layer's blend mode as the four-character code of Photoshop
// layer records, held in a 32-bit integer whose bytes in memory are the
// characters in order (first character in the lowest byte).
#pragma once

#include <cstdint>

namespace paint {

using blend_key = std::int32_t;

constexpr blend_key make_blend_key(const char (&code)[5])
{
    return static_cast<blend_key>(static_cast<std::uint32_t>(static_cast<unsigned char>(code[0]))
        | static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8
        | static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16
        | static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24);
}

constexpr blend_key blend_normal = make_blend_key("norm");
constexpr blend_key blend_multiply = make_blend_key("mul ");
constexpr blend_key blend_add = make_blend_key("lddg");
constexpr blend_key blend_screen = make_blend_key("scrn");
constexpr blend_key blend_overlay = make_blend_key("over");
constexpr blend_key blend_pass = make_blend_key("pass");   // pass-through folders
constexpr blend_key blend_plugin = make_blend_key("qass"); // a blend plug-in's function

static_assert(blend_normal == 1836216174);

}  // namespace paint
