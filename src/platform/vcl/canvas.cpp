/*
 * Draws shapes, text and bitmaps on a device context, using the canvas's own pen, brush and font.
 * A drawing call first gets the context from Handle, which may create it, and then calls realize
 * to select the current tools and set the colours. The first object displaced from the context is
 * remembered per kind, and deselect puts it back before the context is swapped or the canvas goes.
 * The pen position is kept in pen_pos_ as well as in the context, so it survives a change of
 * context.
 */
#include "platform/vcl/canvas.h"

#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/text.h"
#include "platform/vcl/bitmap.h"

// ---- TCanvas ----

TCanvas::TCanvas() = default;

// Gives the context its own objects back but does not free it; that is left to whoever supplied
// it, such as TControlCanvas::FreeHandle.
TCanvas::~TCanvas() { deselect(); }

void TCanvas::deselect()
{
    if (!dc_)
        return;
    // Put back the context's own objects; ours stay alive in their owners
    // unless they were replaced meanwhile.
    HGDIOBJ pen_now = GetCurrentObject(dc_, OBJ_PEN), brush_now = GetCurrentObject(dc_, OBJ_BRUSH),
            font_now = GetCurrentObject(dc_, OBJ_FONT);
    // A saved old object means that a tool of ours is selected. The old one goes back first,
    // because GDI does not delete a pen or brush that is still selected in a context. The tool is
    // then deleted if its owner has moved on to another handle and does not keep this one.
    if (old_pen_) {
        SelectObject(dc_, old_pen_);
        if (!pen_.Keeps(pen_now) && pen_now != pen_.Handle())
            DeleteObject(pen_now);
    }
    if (old_brush_) {
        SelectObject(dc_, old_brush_);
        if (brush_now != brush_.Handle() && !brush_.Keeps(brush_now))
            DeleteObject(brush_now);
    }
    if (old_font_) {
        SelectObject(dc_, old_font_);
        if (font_now != font_.Handle())
            DeleteObject(font_now);
    }
    // Null again means nothing of ours is selected, so the next realize saves the context's
    // objects afresh.
    old_pen_ = old_brush_ = old_font_ = nullptr;
}

// May return null: CreateHandle does nothing in this class, which is why the drawing methods test
// the result.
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
    // Must run while dc_ is still the old context, since that is where the tools are selected.
    deselect();
    dc_ = dc;
}

// Needs dc_ to be set, so callers go through Handle first.
void TCanvas::realize()
{
    HDC dc = dc_;
    // Selects an object if it is not the current one. With pen A chosen over the context's pen S,
    // old becomes S; when pen B follows, A comes out, and it is deleted unless the pen or brush
    // keeps it. S stays saved for deselect.
    auto put = [&](HGDIOBJ& old, HGDIOBJ object, UINT kind) {
        HGDIOBJ current = GetCurrentObject(dc, kind);
        if (current == object)
            return;
        HGDIOBJ was = SelectObject(dc, object);
        if (!old)
            old = was;
        else if (was && !brush_.Keeps(was) && !pen_.Keeps(was))
            DeleteObject(was);  // a handle of ours that its owner already dropped
    };
    put(old_pen_, pen_.Handle(), OBJ_PEN);
    put(old_brush_, brush_.Handle(), OBJ_BRUSH);
    put(old_font_, font_.Handle(), OBJ_FONT);
    SetROP2(dc, pen_mode_rop2(pen_.Mode()));
    SetTextColor(dc, ColorToRGB(font_.Color()));
    SetBkColor(dc, ColorToRGB(brush_.Color()));
    SetBkMode(dc, brush_.Style() == bsClear ? TRANSPARENT : OPAQUE);
}

void TCanvas::MoveTo(int x, int y)
{
    // Recorded even without a context, so that a later LineTo starts from here.
    pen_pos_ = TPoint(x, y);
    if (HDC dc = Handle())
        MoveToEx(dc, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y)
{
    if (HDC dc = Handle()) {
        realize();
        // The context may be new or may have been moved by other code, so the line's start is set
        // again from pen_pos_. GDI leaves out the end pixel, which lets joined lines meet without
        // drawing it twice.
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

// The right and bottom edges are left out: a rectangle from 0 to 10 fills pixels 0 to 9.
void TCanvas::FillRect(const TRect& r)
{
    if (HDC dc = Handle()) {
        realize();
        RECT rr{r.Left, r.Top, r.Right, r.Bottom};
        ::FillRect(dc, &rr, brush_.Handle());
    }
}

// Draws a border with the brush; the pen plays no part.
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
    // last_index is inclusive, so 1 means two points, the least that is drawn; 2 makes a vector of
    // three.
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
    // GDI's Polyline does not move the context's position, so the end point is recorded here for
    // the next LineTo.
    pen_pos_ = points[last_index];
}

void TCanvas::TextOut(int x, int y, const AnsiString& text)
{
    if (HDC dc = Handle()) {
        realize();
        TextOutA(dc, x, y, text.c_str(), text.Length());
        // The next position is the right end of the text at the same y: text 30 wide drawn at x =
        // 5 leaves it at 35.
        pen_pos_ = TPoint(x + TextWidth(text), y);
    }
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text)
{
    if (HDC dc = Handle()) {
        realize();
        RECT rr{r.Left, r.Top, r.Right, r.Bottom};
        // The text is cut at the rectangle, which is also filled with the background colour unless
        // the brush is clear. Unlike TextOut, this leaves pen_pos_ alone.
        UINT options = ETO_CLIPPED | (brush_.Style() != bsClear ? ETO_OPAQUE : 0);
        ExtTextOutA(dc, x, y, options, &rr, text.c_str(), UINT(text.Length()), nullptr);
    }
}

TSize TCanvas::TextExtent(const AnsiString& text)
{
    HDC dc = Handle();
    if (!dc)
        return TSize();
    // A control measures its text's height and then draws it, which
    // measures its width: the last extent serves both while the text and
    // the font's face are the same.
    if (extent_known_ && extent_face_ == font_.FaceChanges() && extent_text_ == text)
        return extent_;
    // The font has to be selected before measuring, or the size would belong to whatever font the
    // context held.
    realize();
    SIZE size;
    GetTextExtentPoint32A(dc, text.c_str(), text.Length(), &size);
    extent_.cx = size.cx;
    extent_.cy = size.cy;
    extent_text_ = text;
    extent_face_ = font_.FaceChanges();
    extent_known_ = true;
    return extent_;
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
        // CopyMode applies to this opaque copy; the transparent path below does not use it.
        BitBlt(dc, x, y, bitmap->Width(), bitmap->Height(), src, 0, 0, CopyMode);
        return;
    }
    // Transparent drawing leaves out the pixels of the transparent colour.
    COLORREF key = bitmap->TransparentColor == int(0x20000000)
                       ? ::GetPixel(src, 0, bitmap->Height() - 1)
                       : ColorToRGB(bitmap->TransparentColor);
    copy_unless_key(dc, x, y, src, 0, 0, bitmap->Width(), bitmap->Height(), key);
}

// Scales the whole bitmap to the rectangle. Its Transparent flag is not consulted here.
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
    // clNone has bits above the 24 of an RGB value, so it cannot be mistaken for a pixel's colour.
    return dc ? TColor(::GetPixel(dc, x, y)) : clNone;
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    // Needs no realize, as the colour is passed directly and no tool is used.
    if (HDC dc = Handle())
        ::SetPixel(dc, x, y, ColorToRGB(color));
}
