// Fonts and text output through FreeType, with faces found by fontconfig.
//
// Text is UTF-8. Metrics follow the Windows rules: a negative height asks for
// that character (em) height, a positive one for that cell height (ascent +
// descent of the face's Windows metrics); a width asks for that average
// character width. The Japanese face names the program uses map to the IPA
// fonts, Tahoma and the other Western interface faces to DejaVu Sans.
// Characters a face lacks are drawn with the IPA Gothic face instead of
// being left out.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/device_context.h"

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, const char* face);
HFONT CreateFontIndirectA(const LOGFONTA* logfont);

struct TEXTMETRICA {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 96;
    LONG tmDigitizedAspectY = 96;
    BYTE tmFirstChar = 0x20;
    BYTE tmLastChar = 0xFF;
    BYTE tmDefaultChar = '?';
    BYTE tmBreakChar = ' ';
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size);
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);
// dx, when given, holds the advance of every byte (a character advances by
// the sum over its bytes).
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT length, const int* dx);
int GetTextFaceA(HDC dc, int size, char* face);

namespace platform {

// Whether text output keeps the glyphs it renders (on by default); with it
// off every character is rendered again each time it is drawn, which gives
// the same pixels more slowly.
void keep_rendered_glyphs(bool keep);
// The fontconfig family a face name of the program stands for.
std::string map_face_name(const std::string& face);
// The font families fontconfig knows, each once, sorted; a font with
// several family names gives its first. Our form of the family enumeration
// (names are kept whole, longer than a LOGFONTA face could hold).
std::vector<std::string> font_families();
// The file fontconfig picked for a face name (after mapping), for tests and
// diagnostics; empty when nothing matched.
std::string resolved_font_file(const std::string& face, bool bold, bool italic);

}  // namespace platform
