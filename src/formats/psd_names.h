// Layer names as PSD files hold them: the colour-type and drawing-colour
// tags this program appends ("ink[1bit][#255,0,0]"), and the byte form of a
// name inside a file (CP932 when every character has one, else UTF-8, at
// most 255 bytes).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/ansi_string.h"

namespace paint {

// What the tags of a name say.
struct psd_name_tags {
    AnsiString name;            // the name without a bit tag and what follows
    std::uint8_t color_type = 0;  // 0 full colour, 1 one-bit, 2 eight-bit
    bool has_color = false;
    std::uint8_t color[3] = {0, 0, 0};  // red, green, blue
};

// Splits a name into the stored name, the bit tag and the colour tag. A
// "[#" not followed by three numbers is no colour tag.
psd_name_tags parse_psd_name_tags(const AnsiString& name);

// The tags the writer appends for a layer of the colour type and drawing
// colour: "[1bit][#r,g,b]", "[8bit][#r,g,b]" or nothing (also when the
// name already carries its bit tag).
std::string psd_name_tag_text(const AnsiString& name, int color_type, const std::uint8_t color[3]);

// The file bytes of name + tail in at most limit bytes: the name is cut
// on a character boundary so that the tail stays whole.
std::string psd_name_bytes(const AnsiString& name, const std::string& tail, std::size_t limit = 255);

// File bytes of a name as text: valid UTF-8 as it is, else CP932.
AnsiString psd_name_text(const std::string& bytes);

// UTF-16 big-endian code units (count of them) to UTF-8; false when the
// units are not well-formed.
bool utf16be_to_utf8(const unsigned char* units, std::size_t count, std::string& out);

// UTF-8 text as UTF-16 big-endian code units, two bytes each. A byte that
// starts no well-formed character becomes U+FFFD.
std::string utf8_to_utf16be(const std::string& utf8);

}  // namespace paint
