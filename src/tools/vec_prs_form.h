// The pressure editor of vector strokes: a small stay-on-top window showing
// the pressures of the stroke last picked on a vector layer as dots, four
// columns per path node (at the anchor and at 1/4, 2/4 and 3/4 of the
// segment leaving it). Dragging a dot sets its pressure; the release
// renders the stroke again. Pressure edits make no undo record.
#pragma once

#include <vector>

#include "platform/vcl/forms.h"
#include "ui/control_bases.h"

namespace paint {

class CCanvasUI;
class Pic;
class c_pen_points;

class TVecPrs : public sgui::TWinControl2 {
public:
    explicit TVecPrs(TComponent* owner);
    ~TVecPrs() override;

    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;
    void on_key_down(int vk) override;
    void on_paint() override;

    // The stroke shown and the view it belongs to (both borrowed).
    c_pen_points* stroke = nullptr;
    CCanvasUI* view = nullptr;
    int margin = 5;
    int step = 12;
    // The dot centres of the last paint, in paint order.
    std::vector<POINT> painted_dots;

private:
    // The picture to work on, with the stroke dropped when it is no longer
    // in the current layer; null when there is nothing to do.
    Pic* check_stroke();
    void set_pressure_at(int x, int y);
};

class TVecPrsForm : public TForm {
public:
    explicit TVecPrsForm(TComponent* owner);
    ~TVecPrsForm() override;

    void FormCreate();
    void FormDestroy() {}

    TVecPrs* editor = nullptr;  // a child of the form
};

// Hands the editor of the pressure window, when there is one, a stroke to
// show in a view, and repaints it.
void show_vector_stroke_pressure(CCanvasUI* view, c_pen_points* stroke);
// The program's pressure window; the application sets it at start-up.
TVecPrsForm*& vector_pressure_form();
// A canvas view going away: every editor showing it forgets it and its
// stroke.
void forget_pressure_view(CCanvasUI* view);

}  // namespace paint
