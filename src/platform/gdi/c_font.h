// A font kept for a drawing that changes its text style now and then: set()
// makes a new font only when something really changed.
#pragma once

#include "platform/core/ansi_string.h"
#include "platform/gdi/pen_brush.h"

namespace paint {

class c_font {
public:
    c_font() = default;
    virtual ~c_font();
    c_font(const c_font&) = delete;
    c_font& operator=(const c_font&) = delete;

    // Keeps the current font when face, height, width, italic and bold are
    // unchanged and a font exists; otherwise makes a new one (bold: FW_BOLD,
    // else FW_DONTCARE; variable pitch, default character set and quality).
    // A null face stands for the empty one.
    void set(const char* face, int height, int width, bool bold, bool italic);

    int height = 0;
    int width = 0;
    AnsiString face;
    bool italic = false;
    bool bold = false;
    int underline = 0;
    int strike_out = 0;
    HFONT handle = nullptr;
};

}  // namespace paint
