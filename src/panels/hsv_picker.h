// The HSV colour picker in its two styles: a hue ring around a
// saturation/value triangle, and a saturation/value square above a hue bar
// (setting::hsv_picker_style: 1 ring, 0 square). THSVControl wraps one picker of the
// current style; the colour manager lists every wrapper so that the style
// switch rebuilds them all.
#pragma once

#include <cstdint>
#include <memory>

#include "brush/color_mgr.h"
#include "foundation/dib.h"
#include "ui/control_bases.h"

class THSVControlBase : public sgui::TWinControl2 {
public:
    explicit THSVControlBase(TComponent* owner) : sgui::TWinControl2(owner) {}
    // Makes the picker for a side of n pixels.
    virtual void set_size(int n) { (void)n; }
};

// The ring style. Geometry for a side N: centre c = N / 2, outer radius c,
// inner radius 0.75 c; the triangle's corners lie on the inner circle, full
// hue to the right, white up-left, black down-left.
class v_hsv_ctrl2 : public THSVControlBase {
public:
    explicit v_hsv_ctrl2(TComponent* owner);
    ~v_hsv_ctrl2() override;

    void set_size(int n) override;
    virtual void on_color_changed();
    // Creates the display bitmap and renders the ring into it.
    virtual void create_bitmap();

    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;
    void on_paint() override;
    void on_resized() override;

    // The hue (0..359) of the direction from the centre to (x, y).
    int hue_at(double x, double y) const;
    // The triangle's saturation and value (0..255) for a pointer at (x, y).
    void point_to_sv(double x, double y, int& s, int& v);
    // Where the markers of the select colour go.
    POINT hue_marker() const;
    POINT triangle_marker();
    // Renders the triangle when flagged; builds what is missing.
    void render();

    class hsv_color_ui : public paint::ColorListener {
    public:
        explicit hsv_color_ui(v_hsv_ctrl2* owner) : owner_(owner) {}
        void on_color_changed(c_color, int) override { owner_->on_color_changed(); }
        void on_select_index_changed(c_color, int) override { owner_->on_color_changed(); }

    private:
        v_hsv_ctrl2* owner_;
    };

    std::uint8_t redraw = 1;
    std::unique_ptr<c_dib24> display;
    std::unique_ptr<c_dib24> map;
    double inner_ratio = 0.75;
    int drag_mode = 0;
    hsv_color_ui listener{this};

private:
    struct triangle_geometry {
        double c, r, x1, x3, y1, y2, step;
        // The column's upper and lower edge.
        double upper(double x) const { return y1 + (x - x1) * step; }
        double lower(double x) const { return y2 - (x - x1) * step; }
    };
    triangle_geometry geometry() const;
    void build_map();
    void render_ring();
    void hue_step(int x, int y);
    void triangle_step(int x, int y);
    int side() const;
};

namespace hsv_old {

// The saturation/value square of the square style.
class TSVCtrl : public sgui::TGraphicControl2 {
public:
    explicit TSVCtrl(TComponent* owner);
    ~TSVCtrl() override;

    // Renders the bitmap for a side of n pixels.
    void set_size(int n);
    virtual void on_color_changed(c_color color);
    // Re-renders when the select hue or the inversion switch differ from
    // what the bitmap shows; true when it did.
    bool render_if_needed();

    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_paint() override;
    void paint_at(TCanvas* canvas, int x, int y) override;
    void on_idle() override;

    class c_sv_color_ui : public paint::ColorListener {
    public:
        explicit c_sv_color_ui(TSVCtrl* owner) : owner_(owner) {}
        void on_color_changed(c_color color, int) override { owner_->on_color_changed(color); }
        void on_select_index_changed(c_color color, int) override { owner_->on_color_changed(color); }

    private:
        TSVCtrl* owner_;
    };

    std::unique_ptr<c_dib24> bitmap;
    int rendered_hue = 361;
    bool rendered_inverted = false;
    double drag_x = 0, drag_y = 0;
    c_sv_color_ui listener{this};

private:
    void pick(int x, int y);
};

// The hue bar of the square style.
class THCtrl : public sgui::TGraphicControl2 {
public:
    explicit THCtrl(TComponent* owner);
    ~THCtrl() override;

    void set_size(int n);
    virtual void on_color_changed(c_color color);

    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_paint() override;
    void paint_at(TCanvas* canvas, int x, int y) override;

    class c_h_color_ui : public paint::ColorListener {
    public:
        explicit c_h_color_ui(THCtrl* owner) : owner_(owner) {}
        void on_color_changed(c_color color, int) override { owner_->on_color_changed(color); }
        void on_select_index_changed(c_color color, int) override { owner_->on_color_changed(color); }

    private:
        THCtrl* owner_;
    };

    std::unique_ptr<c_dib24> bitmap;
    double drag_x = 0, drag_y = 0;
    c_h_color_ui listener{this};

private:
    void pick(int x);
};

class THSVControl : public THSVControlBase {
public:
    explicit THSVControl(TComponent* owner);
    // Square at (5, 5) n x n, hue bar at (5, n + 10) n x 10; the control
    // becomes (n + 10) x (n + 20).
    void set_size(int n) override;

    TSVCtrl* sv = nullptr;
    THCtrl* hue = nullptr;
};

}  // namespace hsv_old

// The wrapper: one picker of the current style, margin 5 around a ring and
// none around the square style.
class THSVControl : public sgui::TWinControl2 {
public:
    explicit THSVControl(TComponent* owner);
    ~THSVControl() override;

    void fit_width(int width) override;
    void on_resized() override;
    // Replaces the inner picker by one of the style (1 ring, 0 square) that
    // fits the remembered outer size.
    void rebuild(int style);
    // Gives the inner picker a side of n, keeps the place and takes its size
    // plus the margins as the outer size.
    void resize_inner(int n);

    THSVControlBase* inner = nullptr;
    int margin = 5;
    int outer_width = 0;
    int outer_height = 0;

private:
    void make_inner(int style);
};

namespace paint {

// setting::hsv_picker_style := 1 - itself; every wrapper is rebuilt in the new style.
void toggle_hsv_picker_style();

}  // namespace paint
