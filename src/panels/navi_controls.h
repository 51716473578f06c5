// The navigator and sub-view controls, and the navigator page's zoom and
// rotation rows.
//
// TNaviCtrl shows the whole active picture with the frame of the active
// view and lets the user move, zoom and rotate that view by dragging on it;
// TLayerViewCtrl shows the current layer as the active view sees it. Both
// render in the application's idle pass within its budget and follow the
// active view as the application tells them.
//
// The zoom and rotation rows (controls ctrl::navigator_zoom and
// ctrl::navigator_rotate) act on the active view and follow it: a view's
// zoom or angle change reaches their sliders through the navigator
// listeners, and every idle pass enables them only while a view is active.
// The sliders read the view back after every change, so they show what the
// view took.
#pragma once

#include <memory>

#include "app/app_chain.h"
#include "panels/speed_buttons.h"
#include "ui/control_bases.h"
#include "ui/slider.h"

namespace paint {

class NaviView;
class c_sub_view;
class PicView;

// A navigator listener, registered for its whole life.
class c_navi_ui2 : public c_navi_ui {
public:
    c_navi_ui2();
    ~c_navi_ui2() override;
    c_navi_ui2(const c_navi_ui2&) = delete;
    c_navi_ui2& operator=(const c_navi_ui2&) = delete;
};

// The picture view of the active view, or null.
PicView* active_picture_view();

}  // namespace paint

class TNaviCtrl : public sgui::TWinControl2 {
public:
    // A navigator of the active picture framing the active view.
    TNaviCtrl();
    ~TNaviCtrl() override;

    // The application's active view changed to holder (null: none).
    void set_view(paint::i_document_view* holder);
    void render_step(int* budget, bool* done);

    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;
    void on_mouse_hover(int x, int y, int keys) override;
    void on_paint() override;
    void on_resized() override;

    std::unique_ptr<paint::NaviView> view;

private:
    class link : public paint::c_navi_ui {
    public:
        explicit link(TNaviCtrl* owner) : owner(owner) {}
        bool has_window() const override;
        void render_step(int* budget, bool* done) override { owner->render_step(budget, done); }
        void active_view_changed(paint::i_document_view* view) override { owner->set_view(view); }
        TNaviCtrl* owner;
    };
    link link_{this};
};

class TSubViewCtrl : public sgui::TWinControl2 {
public:
    TSubViewCtrl();
    ~TSubViewCtrl() override;

    virtual void render_step(int* budget, bool* done);
    // Nothing while the control has no view.
    void set_view(paint::i_document_view* holder);
    void on_paint() override;
    void on_resized() override;

    std::unique_ptr<paint::c_sub_view> view;

protected:
    // Called as the main view moves within one picture (erase, fit, draw)
    // or to another picture (fit only); both sub-view kinds leave them empty.
    virtual void erase_frame() {}
    virtual void fit_view() {}
    virtual void draw_frame() {}

private:
    class link : public paint::c_navi_ui {
    public:
        explicit link(TSubViewCtrl* owner) : owner(owner) {}
        bool has_window() const override;
        void render_step(int* budget, bool* done) override { owner->render_step(budget, done); }
        void active_view_changed(paint::i_document_view* view) override { owner->set_view(view); }
        TSubViewCtrl* owner;
    };
    link link_{this};
};

class TLayerViewCtrl : public TSubViewCtrl {
public:
    // A layer view of the active picture whose main view is the active view.
    TLayerViewCtrl();
};

class TNaviScaleSlider : public sgui::TFPSlider2 {
public:
    TNaviScaleSlider();
    ~TNaviScaleSlider() override;
    // The view takes the zoom; the slider then shows the view's zoom.
    void on_changed() override;
    void on_idle() override;

    class c_navi_ui_ : public paint::c_navi_ui2 {
    public:
        explicit c_navi_ui_(TNaviScaleSlider* slider) : slider(slider) {}
        void view_changed(paint::i_document_view* view) override;
        void active_view_changed(paint::i_document_view* view) override;
        TNaviScaleSlider* slider;
    };
    c_navi_ui_ listener{this};
};

class TNaviRotSlider : public sgui::TFPSlider {
public:
    TNaviRotSlider();
    ~TNaviRotSlider() override;
    // The view takes the negated value as its angle in tenths of a degree.
    void on_changed() override;
    void on_idle() override;

    class c_navi_ui_ : public paint::c_navi_ui2 {
    public:
        explicit c_navi_ui_(TNaviRotSlider* slider) : slider(slider) {}
        void view_changed(paint::i_document_view* view) override;
        void active_view_changed(paint::i_document_view* view) override;
        TNaviRotSlider* slider;
    };
    c_navi_ui_ listener{this};
};

// A slider with three command buttons; the rows differ in what they hold.
class TNaviRowCtrl : public sgui::TWinControl2 {
public:
    // Slider (0, 0, W - 60, 20); the buttons at W - 58, W - 42 and W - 22,
    // 16 x 16 at the row's height - 16.
    void fit_width(int width) override;

protected:
    TNaviRowCtrl();
    TCommandButton* add_button(int command, const char* icon);

    sgui::TFPSlider* row_slider = nullptr;
    TCommandButton* row_buttons[3] = {};
};

class TNaviScaleCtrl : public TNaviRowCtrl {
public:
    TNaviScaleCtrl();
    TNaviScaleSlider* slider;
    TCommandButton* zoom_out_button;
    TCommandButton* zoom_in_button;
    TCommandButton* actual_size_button;
};

class TNaviRotCtrl : public TNaviRowCtrl {
public:
    TNaviRotCtrl();
    TNaviRotSlider* slider;
    TCommandButton* ccw_button;
    TCommandButton* cw_button;
    TCommandButton* reset_button;
};
