// The settings of the letter brush, written by the text panel (face, bold,
// italic and the lines of its memo) and by the brush-text items of the
// panels; the letter brush reads them at every glyph.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/ansi_string.h"
#include "platform/core/string_list.h"

namespace paint {

struct letter_brush_settings_t {
    AnsiString face_name;
    std::uint8_t bold = 0;
    std::uint8_t italic = 0;
    // The brush text list: absent until a panel first creates it.
    std::unique_ptr<TStringList> text_list;
};

extern letter_brush_settings_t letter_brush_settings;

}  // namespace paint
