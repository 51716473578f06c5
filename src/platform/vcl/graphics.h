// Drawing objects of the class library: colours, fonts, pens, brushes, the
// canvas that draws with them on a device context, and bitmaps.
#pragma once

#include <functional>

#include "platform/gdi/device_context.h"
#include "platform/gdi/pen_brush.h"
#include "platform/vcl/classes.h"

// 0x00BBGGRR, or a system colour (0x80000000 | index).
using TColor = int;

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000,
                 clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF, clNone = 0x1FFFFFFF;
constexpr TColor clScrollBar = int(0x80000000), clBackground = int(0x80000001), clActiveCaption = int(0x80000002),
                 clWindow = int(0x80000005), clWindowText = int(0x80000008), clHighlight = int(0x8000000D),
                 clHighlightText = int(0x8000000E), clBtnFace = int(0x8000000F), clBtnShadow = int(0x80000010),
                 clGrayText = int(0x80000011), clBtnText = int(0x80000012), clBtnHighlight = int(0x80000014),
                 cl3DDkShadow = int(0x80000015), cl3DLight = int(0x80000016), clInfoText = int(0x80000017),
                 clInfoBk = int(0x80000018);

constexpr int COLOR_SCROLLBAR = 0, COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_HIGHLIGHT = 13,
              COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17,
              COLOR_BTNTEXT = 18, COLOR_BTNHIGHLIGHT = 20, COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22;
DWORD GetSysColor(int index);
// The RGB value of a colour (system colours looked up).
COLORREF ColorToRGB(TColor color);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

// Changes made through the setters reach the next drawing call.
class TFont : public TPersistent {
public:
    TFont();
    ~TFont() override;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;
    void Assign(const TFont& other);

    AnsiString Name() const { return name_; }
    void SetName(const AnsiString& name);
    // Negative: character height in pixels; positive: cell height.
    int Height() const { return height_; }
    void SetHeight(int height);
    // Points at 96 pixels per inch.
    int Size() const;
    void SetSize(int points);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    BYTE Charset() const { return charset_; }
    void SetCharset(BYTE charset);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    HFONT Handle();

    std::function<void()> OnChange;

private:
    void changed();
    AnsiString name_ = "MSゴシック";
    int height_ = -12;
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
    BYTE charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    HFONT handle_ = nullptr;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen, pmMaskNotPen,
    pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
// The binary raster operation of a pen mode.
int pen_mode_rop2(TPenMode mode);

class TPen : public TPersistent {
public:
    TPen() = default;
    ~TPen() override;
    TPen(const TPen&) = delete;
    TPen& operator=(const TPen&) = delete;

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int Width() const { return width_; }
    void SetWidth(int width);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode mode) { mode_ = mode; }
    HPEN Handle();

private:
    void changed();
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
    HPEN handle_ = nullptr;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TPersistent {
public:
    TBrush() = default;
    ~TBrush() override;
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // Hatched styles fill solid here.
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);
    HBRUSH Handle();

private:
    void changed();
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    HBRUSH handle_ = nullptr;
};

class TBitmap;
class TGraphic;

// Draws with its pen, brush and font on a device context. Subclasses that
// make their context on demand override CreateHandle.
class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    HDC Handle();
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return dc_ != nullptr; }
    TPen* Pen() { return &pen_; }
    TBrush* Brush() { return &brush_; }
    TFont* Font() { return &font_; }
    TPoint PenPos() const { return pen_pos_; }
    void SetPenPos(const TPoint& p) { MoveTo(p.x, p.y); }
    DWORD CopyMode = SRCCOPY;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Ellipse(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int corner_width, int corner_height);
    // points[0 .. last_index], as the class library passes open arrays.
    void Polygon(const TPoint* points, int last_index);
    void Polyline(const TPoint* points, int last_index);
    void TextOut(int x, int y, const AnsiString& text);
    void TextRect(const TRect& r, int x, int y, const AnsiString& text);
    int TextWidth(const AnsiString& text);
    int TextHeight(const AnsiString& text);
    TSize TextExtent(const AnsiString& text);
    void Draw(int x, int y, TBitmap* bitmap);
    void StretchDraw(const TRect& r, TBitmap* bitmap);
    void CopyRect(const TRect& dest, TCanvas* source, const TRect& source_rect);
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

protected:
    virtual void CreateHandle() {}
    // Forgets a context that is already gone, touching nothing of it.
    void DropHandle()
    {
        dc_ = nullptr;
        old_pen_ = old_brush_ = old_font_ = nullptr;
    }
    // Selects the pen, brush and font and sets the colours and modes.
    void realize();

private:
    HDC dc_ = nullptr;
    HGDIOBJ old_pen_ = nullptr, old_brush_ = nullptr, old_font_ = nullptr;
    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint pen_pos_;
    void deselect();
};

enum TPixelFormat { pfDevice, pf1bit, pf8bit, pf24bit, pf32bit };

// A DIB-section bitmap with a canvas. New pixels start black.
class TBitmap : public TPersistent {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    // Keeps the pixels that stay inside.
    void SetSize(int width, int height);
    TPixelFormat PixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat format);
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    // Null while empty.
    HBITMAP Handle();
    TCanvas* Canvas();
    // The first byte of row y (from the top).
    void* ScanLine(int y);
    // Raises Exception for a missing or damaged file.
    void LoadFromFile(const AnsiString& path);
    void Assign(TBitmap* other);

    bool Transparent = false;
    // clDefault: the bottom-left pixel decides.
    TColor TransparentColor = int(0x20000000);

private:
    class bitmap_canvas;
    void rebuild(int width, int height, TPixelFormat format);
    int width_ = 0, height_ = 0;
    TPixelFormat format_ = pfDevice;
    HBITMAP handle_ = nullptr;
    bitmap_canvas* canvas_ = nullptr;
};
