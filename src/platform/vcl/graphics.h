// Drawing tools of the class library: fonts, pens and brushes. Each makes
// its window-system object on demand and again after a change.
#pragma once

#include <functional>

#include "platform/gdi/device_context.h"
#include "platform/gdi/pen_brush.h"
#include "platform/vcl/classes.h"
#include "platform/vcl/colors.h"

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
    // Counts the changes that give the font another face or size (not its
    // colour): a text measured at the same count has the same extent.
    unsigned FaceChanges() const { return face_changes_; }

    std::function<void()> OnChange;

private:
    void changed();
    unsigned face_changes_ = 0;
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
    // Whether the handle is one this pen still keeps (and deletes itself).
    bool Keeps(HGDIOBJ handle) const { return handle && (handle == kept_[0].handle || handle == kept_[1].handle); }

private:
    void changed();
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
    // The pens of the last two looks, the newer first: a pen that goes back
    // and forth between two colours (a button's light and dark edges on
    // every paint) makes no new pens.
    struct kept_pen {
        HPEN handle = nullptr;
        int style = 0, width = 0;
        COLORREF color = 0;
    };
    kept_pen kept_[2];
    HPEN handle_ = nullptr;  // the pen of the current look (one of kept_), made on demand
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
    // Whether the handle is one this brush still keeps (and deletes itself).
    bool Keeps(HGDIOBJ handle) const { return handle && (handle == kept_[0].handle || handle == kept_[1].handle); }

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    // The solid brushes of the last two colours, the newer first: a row
    // painted selected and then not makes no new brushes.
    struct kept_brush {
        HBRUSH handle = nullptr;
        COLORREF color = 0;
    };
    kept_brush kept_[2];
    HBRUSH solid_ = nullptr;   // the solid brush of color_ (one of kept_), made on demand
};
