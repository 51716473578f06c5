// The letter brush (type id 4): every dab position draws the next character
// of a text as a glyph, rendered black on white with the system's fonts,
// turned into a brush tip and stamped like any dab. Each stroke takes the
// next line of the brush text list. Texts are UTF-8 and walked by
// characters.
#pragma once

#include <memory>

#include "brush/types/brush_type.h"
#include "foundation/dib.h"
#include "platform/core/ansi_string.h"
#include "platform/gdi/c_font.h"

namespace paint {

class BrushBitmap;

class c_bt_letter : public c_brush_type {
public:
    static constexpr int id = 4;
    c_bt_letter();
    ~c_bt_letter() override;

    // The base begin_stroke; then the first character of the next line of
    // the brush text list.
    void begin_stroke() override;
    // One glyph dab: the next character becomes the tip of the first dab
    // placed at this position.
    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
    // The place in the brush text.
    void keep_stroke_state(stroke_state_store& store) override;

    std::unique_ptr<c_dib24> glyph_bitmap;
    std::unique_ptr<BrushBitmap> glyph_tip;
    AnsiString text;
    std::int32_t position = 0;  // byte offset of the next character
    std::int32_t line_index = 0;
    c_font font;
};

// The number of bytes of the UTF-8 character that starts at text[position],
// never reaching past length (a stray or cut byte counts as one).
int utf8_char_bytes(const char* text, int position, int length);

}  // namespace paint
