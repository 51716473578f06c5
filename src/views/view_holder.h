// One open view of a picture: the holder owns the canvas control (a tab of
// an image window) and the editing view drawn into it. A holder made
// without a window has neither and only names its picture.
#pragma once

#include <cstdint>

#include "foundation/services.h"
#include "ui/tab_set.h"

namespace paint {

class CanvasView;
class Pic;
class PicView;
class TCUI;

class c_view : public i_document_view, public i_view_canvas {
public:
    // Holder, control placed as a tab, canvas view, one resize, in that
    // order; only the serial without a window.
    c_view(Pic* picture, bool no_window);
    // Control detached from its window first, then the canvas view, the
    // tablet and the control: no paint reaches a half-destroyed view.
    ~c_view() override;
    c_view(const c_view&) = delete;
    c_view& operator=(const c_view&) = delete;

    static CanvasView* get_canvas_view(const c_view* view);
    static Pic* get_picture(const c_view* view);
    static double get_angle(const c_view* view);
    static int get_mirror_h(const c_view* view);

    // The control and the window that shows it take the cursor.
    void set_cursor(int cursor) override;
    // The view's idle render, then the linked view follows.
    void render_step(int* budget, bool* done);
    // view's linked view := other, brought to follow it at once.
    static void link_sub_view(PicView* view, PicView* other);

    // ---- the tab ----
    TControl* canvas_control() override;
    CPicture* picture() override;

    // ---- the canvas, as the application asks ----
    void set_tool(short tool) override;
    short tool() const override;
    i_document_view* linked_view() override;
    void set_linked_view(i_document_view* view) override;
    bool fast_draw() const override;
    bool left_held() const override;
    // The hint of the canvas's active ui mode; empty when none is active.
    AnsiString mode_hint() const override;
    int height() const override;
    int& ants_row() override;
    // The keys the image window passes on reach the canvas view's tools.
    void key_down(int key, unsigned shift) override;
    void key_up(int key, unsigned shift) override;

    CanvasView* canvas_view = nullptr;  // owned
    Pic* pic = nullptr;
    TCUI* control = nullptr;  // owned
    std::int32_t serial = 0;

private:
    int no_ants_row_ = 0;
};

}  // namespace paint
