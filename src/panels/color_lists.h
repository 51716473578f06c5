// Three scrolling lists of one-line items for the side panels: named
// colours from config/col.txt (a click sets the foreground or background
// colour), texts from config/brushtext.txt (a click gives the letter brush
// its text) and the sample brushes (a click applies a built-in preset or a
// shipped brush file).
#pragma once

#include "panels/color_line.h"
#include "ui/control_bases.h"
#include "ui/scroll_box.h"

// Every item: 18 pixels high, a white row (light blue when selected) with
// its text after an 18-pixel square.
class TListItemBase : public sgui::TWinControl2 {
public:
    explicit TListItemBase(TComponent* owner);
    void on_paint() override;
    void paint_to(TCanvas* canvas, int x, int y) override;
    // The name or text drawn after the square.
    virtual const AnsiString& label() const = 0;
    // Draws into the square (the colour item's swatch).
    virtual void paint_square(TCanvas* canvas, int x, int y) { (void)canvas, (void)x, (void)y; }

    bool selected = false;
};

class TNamedColorItem : public TListItemBase {
public:
    explicit TNamedColorItem(TComponent* owner);
    ~TNamedColorItem() override;

    const AnsiString& label() const override { return name; }
    void paint_square(TCanvas* canvas, int x, int y) override;
    void on_left_down(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;
    // Highlighted while the foreground colour is this colour.
    void on_idle() override;

    TNamedColorItem* next = nullptr;  // the item added after it, not owned
    Rgb color;
    AnsiString name;
};

class TBrushTextItem : public TListItemBase {
public:
    explicit TBrushTextItem(TComponent* owner);
    const AnsiString& label() const override { return text; }
    void on_left_down(int x, int y, int keys) override;

    AnsiString text;
};

class TBrushSampleItem : public TListItemBase {
public:
    explicit TBrushSampleItem(TComponent* owner);
    const AnsiString& label() const override { return name; }
    // A preset text is applied to the current brush; without one the
    // program folder's sample_brush/<name>.fpb is loaded into it.
    void on_left_down(int x, int y, int keys) override;

    AnsiString name;
    AnsiString preset_text;
};

// What the three lists share: vertical scrolling only, items placed one
// under the other.
class TItemListBase : public sgui::TFPScrollBox {
public:
    explicit TItemListBase(TComponent* owner);
    // Item i at (0, 18 i), 130 x 18; then the box places and measures them.
    void place_items();

protected:
    void append(sgui::TWinControl2* item);
};

class TNamedColorList : public TItemListBase {
public:
    explicit TNamedColorList(TComponent* owner);
    // Adds an item for every colour line of an existing file.
    void load_file(const AnsiString& path);
    TNamedColorItem* add_color(const Rgb& color, const AnsiString& name);

    TNamedColorItem* last = nullptr;
};

class TBrushTextList : public TItemListBase {
public:
    explicit TBrushTextList(TComponent* owner);
    // Writes the four default lines when the file is missing, then adds an
    // item per line (empty lines too).
    void load_file(const AnsiString& path);
};

class TBrushSampleList : public TItemListBase {
public:
    explicit TBrushSampleList(TComponent* owner);
};
