/*
 * Owns one font handle and the values it was made from: set() compares a request with those values
 * and replaces the font on a difference, and the destructor deletes the last one.
 */
#include "platform/gdi/c_font.h"

#include "platform/gdi/text.h"

namespace paint {

c_font::~c_font()
{
    if (handle)
        DeleteObject(handle);
}

void c_font::set(const char* new_face, int new_height, int new_width, bool new_bold, bool new_italic)
{
    AnsiString name(new_face ? new_face : "");
    // Without a handle the font is made even if the values match, as for a first call with an
    // empty face and zero sizes.
    if (handle && name == face && new_height == height && new_width == width && new_italic == italic &&
        new_bold == bold)
        return;
    face = name;
    height = new_height;
    width = new_width;
    italic = new_italic;
    bold = new_bold;
    if (handle)
        DeleteObject(handle);
    handle = CreateFontA(height, width, 0, 0, bold ? FW_BOLD : FW_DONTCARE, italic, underline, strike_out,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH,
                         face.c_str());
}

}  // namespace paint
