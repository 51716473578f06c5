/*
 * Turns small character maps into button images. A name picks a map from the table by linear
 * search, each letter becomes a colour, and the picture is painted pixel by pixel through the
 * bitmap's canvas. The button variant draws straight into the button's own glyph and invalidates
 * the button once the name was found.
 */
#include "panels/layer_glyphs.h"

#include <cstring>

#include "platform/vcl/bitmap.h"
#include "platform/vcl/buttons.h"

namespace {

// m: key colour (magenta), k: black, w: white, y: folder yellow.
struct glyph {
    const char* name;
    // Top row first, one letter a pixel. Each string needs 16 letters, because the drawing loop
    // reads columns 0 to 15 without checking the length.
    const char* rows[16];
};

const glyph glyphs[] = {
    {"new_layer",
        {"mmmmmmmmmmmmmmmm", "mmmmmmmmmmmmmmmm", "mmkkkkkkkkkmmmmm", "mmkwwwwwwwkkmmmm", "mmkwwwwwwwkwkmmm",
            "mmkwwwwwwwkkkkmm", "mmkwwwwwwwwwwkmm", "mmkwwwwwwwwwwkmm", "mmkwwwwwwwwwwkmm", "mmkwwwwwwwwwwkmm",
            "mmkwwwwwwwwwwkmm", "mmkwwwwwwwwwwkmm", "mmkwwwwwwwwwwkmm", "mmkkkkkkkkkkkkmm", "mmmmmmmmmmmmmmmm",
            "mmmmmmmmmmmmmmmm"}},
    {"del_layer",
        {"mmmmmmmmmmmmmmmm", "mmmmmmmmmmmmmmmm", "mmmmmkkkkkkmmmmm", "mmmkkkkkkkkkkmmm", "mmmmmmmmmmmmmmmm",
            "mmmmkkkkkkkkmmmm", "mmmmkwkwwkwkmmmm", "mmmmkwkwwkwkmmmm", "mmmmkwkwwkwkmmmm", "mmmmkwkwwkwkmmmm",
            "mmmmkwkwwkwkmmmm", "mmmmkwkwwkwkmmmm", "mmmmkwwwwwwkmmmm", "mmmmkkkkkkkkmmmm", "mmmmmmmmmmmmmmmm",
            "mmmmmmmmmmmmmmmm"}},
    {"new_folder",
        {"mmmmmmmmmmmmmmmm", "mmmmmmmmmmmmmmmm", "mmmmmmmmmmmmmmmm", "mkkkkkmmmmmmmmmm", "kyyyyykmmmmmmmmm",
            "kkkkkkkkkkkkkkmm", "kyyyyyyyyyyyykmm", "kyyyyyyyyyyyykmm", "kyyyyyyyyyyyykmm", "kyyyyyyyyyyyykmm",
            "kyyyyyyyyyyyykmm", "kyyyyyyyyyyyykmm", "kkkkkkkkkkkkkkmm", "mmmmmmmmmmmmmmmm", "mmmmmmmmmmmmmmmm",
            "mmmmmmmmmmmmmmmm"}},
    {"up_arrow",
        {"mmmmmmmmmmmmmmmm", "mmmmmmmmmmmmmmmm", "mmmmmmmmmmmmmmmm", "mmmmmmmkmmmmmmmm", "mmmmmmkkkmmmmmmm",
            "mmmmmkkkkkmmmmmm", "mmmmkkkkkkkmmmmm", "mmmkkkkkkkkkmmmm", "mmkkkkkkkkkkkmmm", "mmmmmkkkkkmmmmmm",
            "mmmmmkkkkkmmmmmm", "mmmmmkkkkkmmmmmm", "mmmmmkkkkkmmmmmm", "mmmmmmmmmmmmmmmm", "mmmmmmmmmmmmmmmm",
            "mmmmmmmmmmmmmmmm"}},
    {"down_arrow",
        {"mmmmmmmmmmmmmmmm", "mmmmmmmmmmmmmmmm", "mmmmmmmmmmmmmmmm", "mmmmmkkkkkmmmmmm", "mmmmmkkkkkmmmmmm",
            "mmmmmkkkkkmmmmmm", "mmmmmkkkkkmmmmmm", "mmkkkkkkkkkkkmmm", "mmmkkkkkkkkkmmmm", "mmmmkkkkkkkmmmmm",
            "mmmmmkkkkkmmmmmm", "mmmmmmkkkmmmmmmm", "mmmmmmmkmmmmmmmm", "mmmmmmmmmmmmmmmm", "mmmmmmmmmmmmmmmm",
            "mmmmmmmmmmmmmmmm"}},
};

// A letter without a case falls to the key colour, which is why 'm' has none of its own.
TColor glyph_colour(char c)
{
    switch (c) {
    case 'k':
        return TColor(RGB(0, 0, 0));
    case 'w':
        return TColor(RGB(255, 255, 255));
    case 'y':
        return TColor(RGB(240, 200, 80));
    default:
        return TColor(RGB(255, 0, 255));
    }
}

}  // namespace

bool draw_layer_glyph(TBitmap* bitmap, const AnsiString& name)
{
    for (const glyph& g : glyphs) {
        if (name != g.name)
            continue;
        // Sized only after the name matched, so an unknown name leaves the bitmap as it was.
        bitmap->SetSize(16, 16);
        TCanvas* canvas = bitmap->Canvas();
        canvas->Brush()->SetStyle(bsSolid);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // rows is indexed by y, then x. The rectangle's right and bottom edges are
                // exclusive, so x + 1 and y + 1 cover one pixel.
                canvas->Brush()->SetColor(glyph_colour(g.rows[y][x]));
                canvas->FillRect(TRect(x, y, x + 1, y + 1));
            }
        return true;
    }
    return false;
}

// A null button is skipped, and an unknown name keeps the glyph the button had.
void set_layer_glyph(TSpeedButton* button, const AnsiString& name)
{
    if (button && draw_layer_glyph(button->Glyph(), name))
        button->Invalidate();
}
