#include "platform/vcl/graphics.h"

#include <utility>

#include "platform/gdi/text.h"

// ---- TFont ----

TFont::TFont() = default;

TFont::~TFont()
{
    if (handle_)
        DeleteObject(handle_);
}

void TFont::changed()
{
    // A font still selected somewhere stays with that context, which deletes
    // it when the canvas selects the new one.
    if (handle_) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
    ++face_changes_;
    if (OnChange)
        OnChange();
}

void TFont::Assign(const TFont& other)
{
    // Controls assign their font before every paint: the same face keeps
    // its handle (and the text sizes measured with it).
    const bool same_face = name_ == other.name_ && height_ == other.height_ && style_ == other.style_ &&
                           charset_ == other.charset_ && pitch_ == other.pitch_;
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    charset_ = other.charset_;
    pitch_ = other.pitch_;
    if (!same_face)
        changed();
    else if (OnChange)
        OnChange();
}

void TFont::SetName(const AnsiString& name)
{
    if (name != name_) {
        name_ = name;
        changed();
    }
}

void TFont::SetHeight(int height)
{
    if (height != height_) {
        height_ = height;
        changed();
    }
}

int TFont::Size() const { return -(height_ * 72 + (height_ < 0 ? -48 : 48)) / 96; }

void TFont::SetSize(int points) { SetHeight(-(points * 96 + 36) / 72); }

void TFont::SetColor(TColor color)
{
    if (color != color_) {
        color_ = color;
        if (OnChange)
            OnChange();
    }
}

void TFont::SetStyle(TFontStyles style)
{
    if (style != style_) {
        style_ = style;
        changed();
    }
}

void TFont::SetCharset(BYTE charset)
{
    if (charset != charset_) {
        charset_ = charset;
        changed();
    }
}

void TFont::SetPitch(TFontPitch pitch)
{
    if (pitch != pitch_) {
        pitch_ = pitch;
        changed();
    }
}

HFONT TFont::Handle()
{
    if (!handle_) {
        handle_ = CreateFontA(height_, 0, 0, 0, (style_ & fsBold) ? FW_BOLD : FW_NORMAL, (style_ & fsItalic) != 0,
                              (style_ & fsUnderline) != 0, (style_ & fsStrikeOut) != 0, charset_, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH,
                              name_.c_str());
    }
    return handle_;
}

// ---- TPen ----

int pen_mode_rop2(TPenMode mode)
{
    static const int table[] = {R2_BLACK,       R2_WHITE,      R2_NOP,        R2_NOT,        R2_COPYPEN,
                                R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN,
                                R2_MERGEPEN,    R2_NOTMERGEPEN, R2_MASKPEN,    R2_NOTMASKPEN, R2_XORPEN,
                                R2_NOTXORPEN};
    return table[mode];
}

TPen::~TPen()
{
    for (const kept_pen& k : kept_)
        if (k.handle)
            DeleteObject(k.handle);
}

// The pen of the old look stays kept until a third look needs its place.
void TPen::changed() { handle_ = nullptr; }

void TPen::SetColor(TColor color)
{
    if (color != color_) {
        color_ = color;
        changed();
    }
}

void TPen::SetWidth(int width)
{
    if (width != width_) {
        width_ = width;
        changed();
    }
}

void TPen::SetStyle(TPenStyle style)
{
    if (style != style_) {
        style_ = style;
        changed();
    }
}

HPEN TPen::Handle()
{
    if (handle_)
        return handle_;
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    const kept_pen now{nullptr, styles[style_], width_, ColorToRGB(color_)};
    for (int i = 0; i < 2; ++i) {
        const kept_pen& k = kept_[i];
        if (k.handle && k.style == now.style && k.width == now.width && k.color == now.color) {
            if (i == 1)
                std::swap(kept_[0], kept_[1]);
            handle_ = kept_[0].handle;
            return handle_;
        }
    }
    // A pen still selected stays with its context, which deletes it when
    // the canvas selects another.
    if (kept_[1].handle)
        DeleteObject(kept_[1].handle);
    kept_[1] = kept_[0];
    kept_[0] = now;
    kept_[0].handle = CreatePen(now.style, now.width, now.color);
    handle_ = kept_[0].handle;
    return handle_;
}

// ---- TBrush ----

TBrush::~TBrush()
{
    for (const kept_brush& k : kept_)
        if (k.handle)
            DeleteObject(k.handle);
}

void TBrush::SetColor(TColor color)
{
    if (color != color_) {
        color_ = color;
        if (style_ == bsClear)
            style_ = bsSolid;
        // The brush of the old colour stays kept until a third colour
        // needs its place.
        solid_ = nullptr;
    }
}

// The solid brush outlives a change to the clear style and back: text
// drawn over a filled background toggles the style around every line of
// text, and the colour has not changed.
void TBrush::SetStyle(TBrushStyle style) { style_ = style; }

HBRUSH TBrush::Handle()
{
    // The clear style is the stock null brush: it never changes and is
    // never deleted.
    if (style_ == bsClear)
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    if (solid_)
        return solid_;
    const COLORREF color = ColorToRGB(color_);
    for (int i = 0; i < 2; ++i)
        if (kept_[i].handle && kept_[i].color == color) {
            if (i == 1)
                std::swap(kept_[0], kept_[1]);
            solid_ = kept_[0].handle;
            return solid_;
        }
    // A brush still selected stays with its context, which deletes it when
    // the canvas selects another.
    if (kept_[1].handle)
        DeleteObject(kept_[1].handle);
    kept_[1] = kept_[0];
    kept_[0] = kept_brush{CreateSolidBrush(color), color};
    solid_ = kept_[0].handle;
    return solid_;
}
