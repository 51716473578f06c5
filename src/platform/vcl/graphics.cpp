#include "platform/vcl/graphics.h"

#include <cstring>
#include <string>

#include "platform/core/exception.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/bmp_file.h"
#include "platform/gdi/pixel_access.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/text.h"

DWORD GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case 23: return RGB(0, 0, 0);           // info text
    case 24: return RGB(255, 255, 225);     // info background
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    default: return RGB(240, 240, 240);
    }
}

COLORREF ColorToRGB(TColor color)
{
    if (color < 0)
        return GetSysColor(color & 0xFF);
    return COLORREF(color) & 0xFFFFFF;
}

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
    if (OnChange)
        OnChange();
}

void TFont::Assign(const TFont& other)
{
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    charset_ = other.charset_;
    pitch_ = other.pitch_;
    changed();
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
    if (handle_)
        DeleteObject(handle_);
}

void TPen::changed()
{
    // A pen still selected stays with its context, which deletes it when
    // the canvas selects the new one.
    if (handle_)
        DeleteObject(handle_);
    handle_ = nullptr;
}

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
    if (!handle_) {
        static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        handle_ = CreatePen(styles[style_], width_, ColorToRGB(color_));
    }
    return handle_;
}

// ---- TBrush ----

TBrush::~TBrush()
{
    if (handle_)
        DeleteObject(handle_);
}

void TBrush::changed()
{
    if (handle_)
        DeleteObject(handle_);
    handle_ = nullptr;
}

void TBrush::SetColor(TColor color)
{
    if (color != color_) {
        color_ = color;
        if (style_ == bsClear)
            style_ = bsSolid;
        changed();
    }
}

void TBrush::SetStyle(TBrushStyle style)
{
    if (style != style_) {
        style_ = style;
        changed();
    }
}

HBRUSH TBrush::Handle()
{
    if (!handle_) {
        if (style_ == bsClear)
            handle_ = new gdi_brush(BS_NULL, 0);
        else
            handle_ = CreateSolidBrush(ColorToRGB(color_));
    }
    return handle_;
}

// ---- TCanvas ----

TCanvas::TCanvas() = default;

TCanvas::~TCanvas() { deselect(); }

void TCanvas::deselect()
{
    if (!dc_)
        return;
    // Put back the context's own objects; ours stay alive in their owners
    // unless they were replaced meanwhile.
    HGDIOBJ pen_now = GetCurrentObject(dc_, OBJ_PEN), brush_now = GetCurrentObject(dc_, OBJ_BRUSH),
            font_now = GetCurrentObject(dc_, OBJ_FONT);
    if (old_pen_) {
        SelectObject(dc_, old_pen_);
        if (pen_now != pen_.Handle())
            DeleteObject(pen_now);
    }
    if (old_brush_) {
        SelectObject(dc_, old_brush_);
        if (brush_now != brush_.Handle())
            DeleteObject(brush_now);
    }
    if (old_font_) {
        SelectObject(dc_, old_font_);
        if (font_now != font_.Handle())
            DeleteObject(font_now);
    }
    old_pen_ = old_brush_ = old_font_ = nullptr;
}

HDC TCanvas::Handle()
{
    if (!dc_)
        CreateHandle();
    return dc_;
}

void TCanvas::SetHandle(HDC dc)
{
    if (dc == dc_)
        return;
    deselect();
    dc_ = dc;
}

void TCanvas::realize()
{
    HDC dc = dc_;
    auto put = [&](HGDIOBJ& old, HGDIOBJ object) {
        HGDIOBJ current = GetCurrentObject(dc, dynamic_cast<gdi_pen*>(object)     ? OBJ_PEN
                                                   : dynamic_cast<gdi_brush*>(object) ? OBJ_BRUSH
                                                                                      : OBJ_FONT);
        if (current == object)
            return;
        HGDIOBJ was = SelectObject(dc, object);
        if (!old)
            old = was;
        else if (was)
            DeleteObject(was);  // a handle of ours that its owner already dropped
    };
    put(old_pen_, pen_.Handle());
    put(old_brush_, brush_.Handle());
    put(old_font_, font_.Handle());
    SetROP2(dc, pen_mode_rop2(pen_.Mode()));
    SetTextColor(dc, ColorToRGB(font_.Color()));
    SetBkColor(dc, ColorToRGB(brush_.Color()));
    SetBkMode(dc, brush_.Style() == bsClear ? TRANSPARENT : OPAQUE);
}

void TCanvas::MoveTo(int x, int y)
{
    pen_pos_ = TPoint(x, y);
    if (HDC dc = Handle())
        MoveToEx(dc, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y)
{
    if (HDC dc = Handle()) {
        realize();
        MoveToEx(dc, pen_pos_.x, pen_pos_.y, nullptr);
        ::LineTo(dc, x, y);
    }
    pen_pos_ = TPoint(x, y);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (HDC dc = Handle()) {
        realize();
        ::Rectangle(dc, left, top, right, bottom);
    }
}

void TCanvas::FillRect(const TRect& r)
{
    if (HDC dc = Handle()) {
        realize();
        RECT rr{r.Left, r.Top, r.Right, r.Bottom};
        ::FillRect(dc, &rr, brush_.Handle());
    }
}

void TCanvas::FrameRect(const TRect& r)
{
    if (HDC dc = Handle()) {
        realize();
        RECT rr{r.Left, r.Top, r.Right, r.Bottom};
        ::FrameRect(dc, &rr, brush_.Handle());
    }
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    if (HDC dc = Handle()) {
        realize();
        ::Ellipse(dc, left, top, right, bottom);
    }
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int corner_width, int corner_height)
{
    if (HDC dc = Handle()) {
        realize();
        ::RoundRect(dc, left, top, right, bottom, corner_width, corner_height);
    }
}

void TCanvas::Polygon(const TPoint* points, int last_index)
{
    HDC dc = Handle();
    if (!dc || !points || last_index < 1)
        return;
    realize();
    std::vector<POINT> p(std::size_t(last_index) + 1);
    for (int i = 0; i <= last_index; ++i)
        p[std::size_t(i)] = POINT{points[i].x, points[i].y};
    ::Polygon(dc, p.data(), int(p.size()));
}

void TCanvas::Polyline(const TPoint* points, int last_index)
{
    HDC dc = Handle();
    if (!dc || !points || last_index < 1)
        return;
    realize();
    std::vector<POINT> p(std::size_t(last_index) + 1);
    for (int i = 0; i <= last_index; ++i)
        p[std::size_t(i)] = POINT{points[i].x, points[i].y};
    ::Polyline(dc, p.data(), int(p.size()));
    pen_pos_ = points[last_index];
}

void TCanvas::TextOut(int x, int y, const AnsiString& text)
{
    if (HDC dc = Handle()) {
        realize();
        TextOutA(dc, x, y, text.c_str(), text.Length());
        pen_pos_ = TPoint(x + TextWidth(text), y);
    }
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text)
{
    if (HDC dc = Handle()) {
        realize();
        RECT rr{r.Left, r.Top, r.Right, r.Bottom};
        UINT options = ETO_CLIPPED | (brush_.Style() != bsClear ? ETO_OPAQUE : 0);
        ExtTextOutA(dc, x, y, options, &rr, text.c_str(), UINT(text.Length()), nullptr);
    }
}

TSize TCanvas::TextExtent(const AnsiString& text)
{
    TSize s;
    if (HDC dc = Handle()) {
        realize();
        SIZE size;
        GetTextExtentPoint32A(dc, text.c_str(), text.Length(), &size);
        s.cx = size.cx;
        s.cy = size.cy;
    }
    return s;
}

int TCanvas::TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
int TCanvas::TextHeight(const AnsiString& text) { return TextExtent(text).cy; }

void TCanvas::Draw(int x, int y, TBitmap* bitmap)
{
    HDC dc = Handle();
    if (!dc || !bitmap || bitmap->Empty())
        return;
    realize();
    HDC src = bitmap->Canvas()->Handle();
    if (!bitmap->Transparent) {
        BitBlt(dc, x, y, bitmap->Width(), bitmap->Height(), src, 0, 0, CopyMode);
        return;
    }
    // Transparent drawing leaves out the pixels of the transparent colour.
    COLORREF key = bitmap->TransparentColor == int(0x20000000)
                       ? ::GetPixel(src, 0, bitmap->Height() - 1)
                       : ColorToRGB(bitmap->TransparentColor);
    for (int yy = 0; yy < bitmap->Height(); ++yy)
        for (int xx = 0; xx < bitmap->Width(); ++xx) {
            COLORREF c = ::GetPixel(src, xx, yy);
            if (c != key)
                ::SetPixel(dc, x + xx, y + yy, c);
        }
}

void TCanvas::StretchDraw(const TRect& r, TBitmap* bitmap)
{
    HDC dc = Handle();
    if (!dc || !bitmap || bitmap->Empty())
        return;
    realize();
    StretchBlt(dc, r.Left, r.Top, r.Width(), r.Height(), bitmap->Canvas()->Handle(), 0, 0, bitmap->Width(),
               bitmap->Height(), CopyMode);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& source_rect)
{
    HDC dc = Handle();
    if (!dc || !source)
        return;
    realize();
    StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), source->Handle(), source_rect.Left,
               source_rect.Top, source_rect.Width(), source_rect.Height(), CopyMode);
}

TColor TCanvas::Pixel(int x, int y)
{
    HDC dc = Handle();
    return dc ? TColor(::GetPixel(dc, x, y)) : clNone;
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (HDC dc = Handle())
        ::SetPixel(dc, x, y, ColorToRGB(color));
}

// ---- TBitmap ----

class TBitmap::bitmap_canvas : public TCanvas {
public:
    explicit bitmap_canvas(TBitmap* owner) : owner_(owner) {}
    ~bitmap_canvas() override { release(); }

    // Frees the context (before the bitmap changes); the next drawing makes it again.
    void release()
    {
        HDC dc = HandleAllocated() ? Handle() : nullptr;
        SetHandle(nullptr);
        if (dc)
            DeleteDC(dc);
    }

protected:
    void CreateHandle() override
    {
        HDC dc = CreateCompatibleDC(nullptr);
        if (HBITMAP b = owner_->handle_)
            SelectObject(dc, b);
        SetHandle(dc);
    }

private:
    TBitmap* owner_;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap()
{
    delete canvas_;
    if (handle_)
        DeleteObject(handle_);
}

namespace {

int format_bits(TPixelFormat f)
{
    switch (f) {
    case pf1bit: return 1;
    case pf8bit: return 8;
    case pf24bit: return 24;
    default: return 32;
    }
}

}  // namespace

void TBitmap::rebuild(int width, int height, TPixelFormat format)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (canvas_)
        canvas_->release();
    HBITMAP fresh = nullptr;
    if (width > 0 && height > 0) {
        BITMAPINFO info;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biBitCount = WORD(format_bits(format));
        if (format == pf8bit)
            for (int i = 0; i < 256; ++i)
                info.bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        if (format == pf1bit)
            info.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
        fresh = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        if (!fresh)
            throw Exception("out of memory");
        if (handle_) {
            int w = std::min(width, handle_->width()), h = std::min(height, handle_->height());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    gdi_detail::write_pixel(*fresh, x, y, gdi_detail::read_pixel(*handle_, x, y));
        }
    }
    if (handle_)
        DeleteObject(handle_);
    handle_ = fresh;
    width_ = width;
    height_ = height;
    format_ = format;
}

void TBitmap::SetSize(int width, int height)
{
    if (width != width_ || height != height_)
        rebuild(width, height, format_);
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format != format_)
        rebuild(width_, height_, format);
}

HBITMAP TBitmap::Handle()
{
    // A bitmap goes into one context at a time: whoever asks for the handle
    // gets it free of the canvas's context (the canvas makes a new one).
    if (canvas_)
        canvas_->release();
    return handle_;
}

TCanvas* TBitmap::Canvas()
{
    if (!canvas_)
        canvas_ = new bitmap_canvas(this);
    return canvas_;
}

void* TBitmap::ScanLine(int y)
{
    if (!handle_ || y < 0 || y >= height_)
        throw Exception("Scan line index out of range");
    return handle_->row(y);
}

void TBitmap::LoadFromFile(const AnsiString& path)
{
    std::string error;
    HBITMAP loaded = platform::load_bmp_file(path.str(), &error);
    if (!loaded)
        throw Exception(AnsiString("Cannot load bitmap ") + path + ": " + error.c_str());
    if (canvas_)
        canvas_->release();
    if (handle_)
        DeleteObject(handle_);
    handle_ = loaded;
    width_ = loaded->width();
    height_ = loaded->height();
    format_ = loaded->bits_per_pixel() == 32 ? pf32bit : pf24bit;
}

void TBitmap::Assign(TBitmap* other)
{
    if (!other || other == this)
        return;
    if (canvas_)
        canvas_->release();
    if (handle_)
        DeleteObject(handle_);
    handle_ = nullptr;
    width_ = height_ = 0;
    format_ = other->format_;
    rebuild(other->width_, other->height_, other->format_);
    if (handle_ && other->handle_)
        std::memcpy(handle_->bits(), other->handle_->bits(),
                    std::size_t(handle_->stride()) * std::size_t(handle_->height()));
    Transparent = other->Transparent;
    TransparentColor = other->TransparentColor;
}
