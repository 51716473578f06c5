#include "views/modal_form.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/busy_window.h"
#include "foundation/debug_print.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/object/image_object.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/keyboard_state.h"
#include "platform/user/messages.h"
#include "platform/vcl/panel.h"
#include "platform/vcl/std_controls.h"
#include "views/transform_source.h"

namespace paint {

namespace {

constexpr double pi = 3.141592653589793;
// Dragging one pixel down enlarges by this factor, one pixel up shrinks by
// 0.99: the two are inverse to each other within rounding.
constexpr double grow_per_pixel = 1.0101010101010102;
constexpr double shrink_per_pixel = 0.99;
constexpr int preview_budget_ms = 300;
// The compositing for the preview stops between bands of tiles after this
// long, and goes on at the next idle step: with the band or part that
// overruns it, an idle step stays well inside the 100 ms a window may
// freeze.
constexpr int composite_part_ms = int(answer_interval_ms);
// As long for the rendering of the floating tiles.
constexpr int build_part_ms = int(answer_interval_ms);

}  // namespace

// ---- the control ----

TModalCtrl::TModalCtrl(TComponent* owner, Pic* pic) : sgui::TWinControl2(owner), pic(pic)
{
    erase_background = false;
    view = std::make_unique<c_modal_ui>(this, Canvas(), pic);
    if (pic) {
        tx = pic->width * 0.5;
        ty = pic->height * 0.5;
    }
}

TModalCtrl::~TModalCtrl() = default;

Pos2d TModalCtrl::src_of(Pos2d p) const
{
    if (scale == 0 || !pic)
        return Pos2d(0, 0);
    const double u = (p.x - pic->width * 0.5) / scale, v = (p.y - pic->height * 0.5) / scale;
    const double c = std::cos(angle), s = std::sin(angle);
    return Pos2d(u * c - v * s + tx, u * s + v * c + ty);
}

bool TModalCtrl::parameters_changed() const
{
    return tx != built_tx || ty != built_ty || scale != built_scale || angle != built_angle;
}

void TModalCtrl::on_left_down(int x, int y, int)
{
    ctrl_drag = GetKeyState(VK_CONTROL) < 0;
    alt_drag = GetKeyState(VK_MENU) < 0;
    last_x = x;
    last_y = y;
    saved_scale = scale;
    saved_angle = angle;
    press_src = src_of(view->view_to_pic(x, y));
}

void TModalCtrl::on_left_drag(int x, int y, int)
{
    const Pos2d p = view->view_to_pic(last_x, last_y);
    const Pos2d before = src_of(p);
    if (ctrl_drag || alt_drag) {
        if (ctrl_drag) {
            const int dy = y - last_y;
            double s = saved_scale;
            // One rounding per factor, as the user's pixels come.
            if (dy > 0)
                for (int i = 0; i < dy && s < max_transform_scale; ++i)
                    s *= grow_per_pixel;
            else
                for (int i = 0; i < -dy && s > min_transform_scale; ++i)
                    s *= shrink_per_pixel;
            scale = std::clamp(s, min_transform_scale, max_transform_scale);
        } else {
            angle = saved_angle + (y - last_y) * pi / 360.0;
        }
        // The press point stays where it is.
        const Pos2d after = src_of(p);
        tx -= after.x - before.x;
        ty -= after.y - before.y;
        return;
    }
    const Pos2d after = src_of(view->view_to_pic(x, y));
    tx -= after.x - before.x;
    ty -= after.y - before.y;
    last_x = x;
    last_y = y;
}

void TModalCtrl::on_left_up(int, int, int) {}

void TModalCtrl::on_paint() { view->repaint(); }

void TModalCtrl::on_resized()
{
    view->resize(ClientWidth(), ClientHeight());
    invalidate_no_erase();
}

void TModalCtrl::WndProc(TMessage& m)
{
    if (m.Msg == WM_ERASEBKGND) {
        m.Result = 1;
        return;
    }
    if (m.Msg == WM_GETDLGCODE) {
        sgui::TWinControl2::WndProc(m);
        m.Result |= 3;  // the arrow keys and Tab come here
        return;
    }
    sgui::TWinControl2::WndProc(m);
}

// ---- the form ----

TModalForm::TModalForm(TComponent* owner, Pic* pic) : TForm(owner), pic(pic)
{
    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetWidth(92);
    Panel1->SetAlign(alRight);
    ok_btn = new TButton(this);
    ok_btn->SetParent(Panel1);
    ok_btn->SetCaption("OK");
    ok_btn->ModalResult = mrOk;
    ok_btn->SetDefault(true);  // Enter closes the dialog and applies
    ok_btn->SetBounds(8, 20, 75, 25);
    cancel_btn = new TButton(this);
    cancel_btn->SetParent(Panel1);
    cancel_btn->SetCaption("Cancel");
    cancel_btn->ModalResult = mrCancel;
    cancel_btn->SetBounds(8, 56, 75, 25);
    // FormDestroy does nothing, and the form's destruction runs OnDestroy
    // after this class is gone: only the create handler is hooked.
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    DoCreate();
}

TModalForm::~TModalForm()
{
    // The preview view goes before the picture may.
    if (ctrl)
        ctrl->view.reset();
    // A form that goes without applying gives the lifted pixels back, as
    // they were, so nothing of the layer is lost.
    if (source && pic) {
        if (pic->float_object2 && pic->float_object2->layer == pic->current_layer())
            pic->drop_float2();
        std::unique_ptr<UndoPaintData> record(source->undo);
        source->undo = nullptr;
        if (record && layer && pic->layer_index(layer) >= 0) {
            Tiles* base = layer->image->base.get();
            for (int r = 0; r < std::min(base->rows, record->saved->rows); ++r)
                for (int c = 0; c < std::min(base->columns, record->saved->columns); ++c)
                    if (record->saved_flags->get(c, r)) {
                        std::swap(*record->saved->tile_at(c, r), *base->tile_at(c, r));
                        pic->mark_tile_dirty(layer, c, r);
                    }
        }
    }
}

void TModalForm::FormCreate(TObject*)
{
    Panel1->SetCaption("");
    ctrl = new TModalCtrl(this, pic);
    ctrl->SetAlign(alClient);
    ctrl->SetParent(this);
    ctrl->form = this;
}

void TModalForm::FormDestroy(TObject*) {}

void TModalForm::begin_transform()
{
    if (!pic)
        return;
    layer = pic->current_layer();
    source = std::make_unique<c_transform_src>(pic, layer);
}

void TModalForm::build_from_parameters()
{
    Layer* current = pic->current_layer();
    FloatObject* previous = pic->float_object2;
    // The first build shows the lifted layer for the first time, and an
    // object that floated on another layer leaves it: the layers are marked
    // whole. From one build to the next only the object moves, so only the
    // tiles it covered or covers change (a layer lifted under a small
    // selection keeps its content everywhere else).
    const bool whole = source->builds == 0 || !previous || !current || previous->layer != current;
    std::vector<std::uint8_t> covered;
    if (whole) {
        if (previous && previous->layer)
            pic->invalidate_layer(previous->layer);
    } else {
        covered.assign(std::size_t(pic->tile_columns) * pic->tile_rows, 0);
        mark_object_tiles(previous, covered);
    }
    FloatObject* object = source->begin_build(ctrl->tx, ctrl->ty, ctrl->scale, ctrl->angle, previous);
    pic->float_object2 = object;
    object->layer = current;
    if (whole) {
        if (current)
            pic->invalidate_layer(current);
    } else {
        // The new object's tiles are made as it renders: those it will have.
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                if (covered[std::size_t(r) * pic->tile_columns + c] || source->builds_tile(c, r))
                    pic->mark_tile_dirty(current, c, r);
    }
    ctrl->built_tx = ctrl->tx;
    ctrl->built_ty = ctrl->ty;
    ctrl->built_scale = ctrl->scale;
    ctrl->built_angle = ctrl->angle;
}

void TModalForm::mark_object_tiles(const FloatObject* object, std::vector<std::uint8_t>& covered) const
{
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            if (object->covers_tile(c, r))
                covered[std::size_t(r) * pic->tile_columns + c] = 1;
}

void TModalForm::idle_step(bool* done)
{
    if (!source || !ctrl || !pic)
        return;
    const auto step_start = std::chrono::steady_clock::now();
    if (ctrl->parameters_changed()) {
        build_from_parameters();
        ctrl->preview_done = 0;
    }
    if (ctrl->preview_done)
        return;
    // The object's tiles render in parts too; nothing is composited from
    // it before it is complete.
    if (!source->render_some(build_part_ms)) {
        *done = false;
        return;
    }
    // What is left of the step's part goes to the compositing (at least one
    // band of tiles, which is the whole of a small picture), so a step does
    // not run a whole part of each.
    const auto spent = std::chrono::steady_clock::now() - step_start;
    const int composite_ms =
        std::max(1, composite_part_ms - int(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()));
    // The tiles the preview shows are composited together over the
    // workers, as the document's own recomposite does, not one by one as
    // the render walks them; in parts that keep the window answering. The
    // view renders once they are all done.
    int c0, r0, c1, r1;
    ctrl->view->visible_pic_tiles(c0, r0, c1, r1);
    if (!pic->recomposite_range(c0, r0, c1 + 1, r1 + 1, 1, composite_ms)) {
        *done = false;
        return;
    }
    int budget = preview_budget_ms;
    ctrl->view->render_idle(&budget, done);
    if (*done)
        ctrl->preview_done = 1;
}

void TModalForm::apply_transform()
{
    if (!source || !pic)
        return;
    // A dialog closed before the idle pass built the object for the last
    // parameters (an answer already queued, Enter at once, a last drag
    // step) puts back what the parameters say, not nothing.
    if (source->builds == 0 || ctrl->parameters_changed())
        build_from_parameters();
    source->render_some(0);
    // The source ends here whatever happens; its record is the apply's.
    struct end_source {
        std::unique_ptr<c_transform_src>& source;
        ~end_source() { source.reset(); }
    } ending{source};
    std::unique_ptr<UndoPaintData> own_record(source->undo);
    source->undo = nullptr;
    if (layer && layer->is_folder()) {
        auto set = std::make_unique<UndoSet>();
        // The folder's own object carries nothing: each member gets its own.
        pic->drop_float2();
        for (int i = 0; i < pic->layer_count(); ++i) {
            Layer* member = pic->layer_at(i);
            if (member->is_folder() || member->is_folder_end() || !pic->layer_in_folder(layer, member))
                continue;
            debug_print(member->name);
            set->members.push_back(transform_layer(member));
        }
        pic->push_undo(set.release());
        pic->commit_paper();
        return;
    }
    pic->paint_record = own_record.get();
    try {
        pic->commit_float2();
    } catch (...) {
        pic->paint_record = nullptr;
        throw;
    }
    pic->paint_record = nullptr;
    pic->push_undo(own_record.release());
}

UndoPaintData* TModalForm::transform_layer(Layer* target)
{
    auto lifted = std::make_unique<c_transform_src>(pic, target);
    FloatObject* object = lifted->build_float(source->tx, source->ty, source->scale, source->angle, pic->float_object2);
    pic->float_object2 = object;
    object->layer = target;
    pic->invalidate_layer(target);
    std::unique_ptr<UndoPaintData> record(lifted->undo);
    lifted->undo = nullptr;
    pic->paint_record = record.get();
    try {
        pic->commit_float2();
    } catch (...) {
        pic->paint_record = nullptr;
        throw;
    }
    pic->paint_record = nullptr;
    return record.release();
}

}  // namespace paint
