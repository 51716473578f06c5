/*
 * Shows the pen pressures of one vector stroke as a row of dots and lets the user redraw them with
 * the mouse. Pressing and dragging only change the numbers; the release replaces the stroke's
 * rendered object through the brush engine. The view and the stroke are borrowed pointers set by
 * show_vector_stroke_pressure, so the stroke is looked up in the current layer before each use,
 * and a view that goes away has to be reported through forget_pressure_view.
 */
#include "tools/vec_prs_form.h"

#include <algorithm>

#include "brush/engine/brush_engine.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "image/vector/vec_path.h"
#include "foundation/services.h"
#include "tools/canvas_ui.h"

namespace paint {

namespace {

constexpr double full_pressure = 4096.0;
// The release renders the stroke and lets the view redraw this long (ms).
constexpr int render_budget_ms = 200;

// Constructor and destructor keep this list in step with the existing editors, so
// forget_pressure_view can reach each of them.
std::vector<TVecPrs*>& live_editors()
{
    static std::vector<TVecPrs*> editors;
    return editors;
}

}  // namespace

TVecPrs::TVecPrs(TComponent* owner) : TWinControl2(owner) { live_editors().push_back(this); }

TVecPrs::~TVecPrs() { std::erase(live_editors(), this); }

Pic* TVecPrs::check_stroke()
{
    Pic* pic = get_current_pic();
    if (!pic)
        return nullptr;
    Layer* layer = pic->current_layer();
    // The pointer is only compared with the layer's strokes, not followed, so a deleted stroke is
    // dropped without being touched. Changing to another layer drops it too.
    if (stroke && !(layer && layer->strokes.contains(stroke)))
        stroke = nullptr;
    return stroke ? pic : nullptr;
}

void TVecPrs::set_pressure_at(int x, int y)
{
    if (!check_stroke() || !stroke->path || x <= margin)
        return;
    // Each node covers four columns of step pixels. With a margin of 10 and a step of 5, x = 37
    // falls on node 1, column 1.
    const int k = (x - margin) / (4 * step);
    if (k < 0 || k >= stroke->path->items.size())
        return;
    const int column = (x - margin - 4 * step * k) / step;
    const int h = std::max(1, ClientHeight());
    const int clamped = std::clamp(y, 0, h);
    // The top edge is full pressure and the bottom 0: at height 120, y = 30 stores 3072. Clamping
    // y keeps drags beyond the window in range.
    stroke->path->items[k]->pressure[column] = full_pressure * (h - clamped) / h;
    invalidate_no_erase();
}

void TVecPrs::on_left_down(int x, int y, int) { set_pressure_at(x, y); }

void TVecPrs::on_left_drag(int x, int y, int) { set_pressure_at(x, y); }

void TVecPrs::on_left_up(int, int, int)
{
    Pic* pic = check_stroke();
    if (!pic || !stroke->path)
        return;
    Layer* layer = pic->current_layer();
    BrushEngine* engine = get_brush_engine();
    if (!engine)
        return;
    // The old object leaves the layer before it is deleted, or the layer would keep a dangling
    // pointer. The engine was checked earlier, so without one the old drawing survives.
    if (stroke->object) {
        layer->detach_object(stroke->object);
        delete stroke->object;
        stroke->object = nullptr;
    }
    ImageObject* drawn = engine->draw_pen_path(pic, view ? view->edit_owner() : nullptr, stroke);
    stroke->object = dynamic_cast<c_vec_object*>(drawn);
    stroke->build_segments();
    if (view) {
        int budget = render_budget_ms;
        bool done = false;
        view->render_step(1, &budget, &done);
    }
}

void TVecPrs::on_key_down(int vk)
{
    services().route_key_down(vk, 0);
    if (view)
        view->key_down(vk);
}

void TVecPrs::on_paint()
{
    painted_dots.clear();
    TCanvas* c = Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(ClientRect());
    if (!check_stroke() || !stroke->path)
        return;
    const int h = ClientHeight();
    auto dot = [&](int x, double p) {
        const int y = static_cast<int>(h - h * p / full_pressure);
        c->Ellipse(x - 2, y - 2, x + 2, y + 2);
        painted_dots.push_back({x, y});
    };
    const int n = stroke->path->items.size();
    int x = margin;
    for (int k = 0; k < n; ++k) {
        const vec::c_path_item& node = *stroke->path->items[k];
        dot(x, node.pressure[0]);
        // Pressures 1 to 3 lie between a node and the next, so the last node gets one dot: three
        // nodes make nine.
        if (k + 1 < n) {
            for (int q = 1; q <= 3; ++q)
                dot(x + q * step, node.pressure[q]);
            x += 4 * step;
        } else {
            x += step;
        }
    }
}

TVecPrsForm::TVecPrsForm(TComponent* owner) : TForm(owner)
{
    SetCaption("ベクター　筆圧");
    SetClientWidth(486);
    SetClientHeight(125);
    FormStyle = fsStayOnTop;
    Font()->SetName("ＭＳ Ｐゴシック");
    Font()->SetHeight(-12);
    FormCreate();
}

TVecPrsForm::~TVecPrsForm() { FormDestroy(); }

void TVecPrsForm::FormCreate()
{
    editor = new TVecPrs(this);
    editor->SetParent(this);
    editor->SetAlign(alClient);
}

TVecPrsForm*& vector_pressure_form()
{
    static TVecPrsForm* form = nullptr;
    return form;
}

void show_vector_stroke_pressure(CCanvasUI* view, c_pen_points* stroke)
{
    TVecPrsForm* form = vector_pressure_form();
    if (!form || !form->editor)
        return;
    form->editor->view = view;
    form->editor->stroke = stroke;
    form->editor->invalidate_no_erase();
}

void forget_pressure_view(CCanvasUI* view)
{
    for (TVecPrs* editor : live_editors())
        if (editor->view == view) {
            // The stroke goes with the view, leaving the editor blank until another stroke is
            // shown.
            editor->view = nullptr;
            editor->stroke = nullptr;
        }
}

}  // namespace paint
