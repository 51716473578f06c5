// The canvas: draws with its pen, brush and font on a device context.
#pragma once

#include "platform/vcl/graphics.h"

class TBitmap;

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
    // Puts the context's own pen, brush and font back and lets go of tool
    // handles that were replaced while selected; the next drawing selects
    // the current ones again.
    void Refresh() { deselect(); }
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
    // The last text measured and its extent, with the font's face count.
    AnsiString extent_text_;
    TSize extent_;
    unsigned extent_face_ = 0;
    bool extent_known_ = false;
    void deselect();
};
