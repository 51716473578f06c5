#include "brush/types/bt_letter.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/brush_engine.h"
#include "brush/tip/brush_bitmap.h"
#include "brush/types/letter_brush_settings.h"
#include "foundation/app_globals.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "platform/gdi/text.h"

namespace paint {

letter_brush_settings_t letter_brush_settings;

namespace {

const char* const english_text = "fubo paint";
const char* const japanese_text = "フボペイントフボペイントフボペイントフボペイントフボペイント";
// The text of a stroke when the brush text list exists but is empty.
const char* const fallback_text = "フボペイントフボペイントフボペイントフボペイントフボペイントフボペイント";

}  // namespace

int utf8_char_bytes(const char* text, int position, int length)
{
    auto lead = static_cast<unsigned char>(text[position]);
    int bytes = 1;
    if ((lead & 0xE0) == 0xC0)
        bytes = 2;
    else if ((lead & 0xF0) == 0xE0)
        bytes = 3;
    else if ((lead & 0xF8) == 0xF0)
        bytes = 4;
    return std::min(bytes, length - position);
}

c_bt_letter::c_bt_letter()
{
    type_id = id;
    text = english_ui_flag ? english_text : japanese_text;
}

c_bt_letter::~c_bt_letter()
{
    // The factory lets go of the glyph before the tip goes with the members.
    if (engine && glyph_tip)
        engine->set_tip_override(nullptr, 0);
}

void c_bt_letter::keep_stroke_state(stroke_state_store& store)
{
    c_brush_type::keep_stroke_state(store);
    store.keep(position);
    store.keep(line_index);
}

void c_bt_letter::begin_stroke()
{
    c_brush_type::begin_stroke();
    position = 0;
    TStringList* lines = letter_brush_settings.text_list.get();
    if (!lines)
        return;
    int n = lines->Count();
    if (line_index >= n)
        line_index = 0;
    if (n > 0)
        text = lines->Strings(line_index++);
    else
        text = fallback_text;
}

void c_bt_letter::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    int n = text.Length();
    if (position >= n || !engine)
        return;
    auto l = static_cast<int>(std::min(max_brush_size, 4 * rad + 1));
    l = std::max(l, 1);

    // The old glyph goes before the new one is made.
    glyph_bitmap.reset();
    glyph_bitmap = std::make_unique<c_dib24>();
    c_dib24* bitmap = glyph_bitmap.get();
    if (!bitmap->create(l, l))
        return;
    bitmap->fill(255, 255, 255);

    // The memory device context is released however the dab ends.
    struct dc_scope {
        HDC dc;
        HGDIOBJ previous_bitmap;
        ~dc_scope()
        {
            SelectObject(dc, previous_bitmap);
            DeleteDC(dc);
        }
    };
    HDC dc = services().create_memory_dc();
    dc_scope hold{dc, SelectObject(dc, bitmap->bitmap)};
    SetTextColor(dc, RGB(0, 0, 0));
    int h = letter_brush_settings.italic ? static_cast<int>(l * 0.85) : l;
    font.set(letter_brush_settings.face_name.c_str(), h, 0, letter_brush_settings.bold != 0,
             letter_brush_settings.italic != 0);
    HGDIOBJ previous_font = SelectObject(dc, font.handle);
    int c = utf8_char_bytes(text.c_str(), position, n);
    TextOutA(dc, 0, 0, text.c_str() + position, c);
    position += c;
    if (position >= n && letter_brush_repeat)
        position = 0;
    SelectObject(dc, previous_font);

    // The factory may still hold the last glyph for an unused request: the
    // new one replaces it before the old one goes.
    auto tip = std::make_unique<BrushBitmap>(*bitmap);
    engine->set_tip_override(tip.get(), 1);
    glyph_tip = std::move(tip);

    c_brush_type::step_dab(buffer, x, y, rad, colour);
}

}  // namespace paint
