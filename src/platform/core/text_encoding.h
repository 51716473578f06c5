// Text read from files and the clipboard. Text in memory is UTF-8; text
// files may also be CP932 (Shift-JIS with the NEC and IBM extension rows),
// the encoding of older settings and brush files. Each line is decided on its own: valid UTF-8 is taken as it
// is, anything else is decoded as CP932, so one stray byte cannot turn a
// whole UTF-8 file into mojibake that would then be saved back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// One line (without its line end) as UTF-8. Bytes that are not CP932 either
// become U+FFFD.
std::string decode_text_line(std::string_view bytes);

// Splits raw file bytes into lines at CR LF, LF or CR and decodes each line.
// A leading UTF-8 byte-order mark is dropped; a line end at the very end
// does not start another line.
std::vector<std::string> decode_text_lines(std::string_view bytes);
// The same lines handed to visit one at a time, without keeping them: a
// line that is UTF-8 already is seen in place, not copied (settings files
// of thousands of lines are read this way).
void for_each_text_line(std::string_view bytes, const std::function<void(std::string_view line)>& visit);

// The same, joined back with the original line ends replaced by "\n" between
// lines (for clipboard text and whole-text readers).
std::string decode_text(std::string_view bytes);

// The CP932 form of UTF-8 text when every character has one; otherwise the
// text unchanged (UTF-8), so nothing is lost. Used for text fields inside
// the binary document formats and brush files.
std::string encode_legacy_text(std::string_view utf8);

}  // namespace platform
