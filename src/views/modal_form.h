// The free-transform dialog: a preview view of the picture on a control
// that takes the drags (plain: move, Ctrl: scale, Alt: rotate), and the
// form around it with its OK button. The lifted pixels float over the layer
// while it runs and are put back transformed, as one undo step, when it has
// closed (by OK or by its close box alike).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "platform/vcl/forms.h"
#include "ui/control_bases.h"
#include "views/pic_view.h"

class TButton;
class TPanel;

namespace paint {

class FloatObject;
class Layer;
class Pic;
class TModalForm;
class UndoPaintData;
class c_transform_src;

// The preview: a picture view with nothing of its own.
class c_modal_ui : public PicView {
public:
    using PicView::PicView;
    using PicView::visible_pic_tiles;
};

class TModalCtrl : public sgui::TWinControl2 {
public:
    TModalCtrl(TComponent* owner, Pic* pic);
    ~TModalCtrl() override;

    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;
    void on_paint() override;
    void on_resized() override;
    void WndProc(TMessage& message) override;

    // The source point shown at picture point p.
    Pos2d src_of(Pos2d p) const;
    // Whether the parameters differ from those of the object last built.
    bool parameters_changed() const;

    std::unique_ptr<c_modal_ui> view;
    std::int32_t last_x = 0, last_y = 0;
    TModalForm* form = nullptr;
    double tx = 0, ty = 0;
    double scale = 1.0;
    double angle = 0;
    double built_tx = 0, built_ty = 0, built_scale = 1.0, built_angle = 0;
    std::uint8_t ctrl_drag = 0, alt_drag = 0;
    double saved_scale = 1.0, saved_angle = 0;
    Pos2d press_src;
    std::uint8_t preview_done = 1;
    Pic* pic;
};

class TModalForm : public TForm {
public:
    // The form over the picture (the application's active one).
    TModalForm(TComponent* owner, Pic* pic);
    ~TModalForm() override;

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);

    // Lifts the current layer's pixels into the transform source.
    void begin_transform();
    // One idle step: the floating object follows changed parameters, then
    // the preview renders within 300 ms.
    void idle_step(bool* done);
    // Puts the transformed pixels back as one undo record (a folder: every
    // layer inside it, as one set) and ends the source.
    void apply_transform();
    // Lifts one layer, builds its object with the source's parameters and
    // commits it; returns that layer's undo record.
    UndoPaintData* transform_layer(Layer* target);

    TPanel* Panel1 = nullptr;
    TButton* ok_btn = nullptr;
    TButton* cancel_btn = nullptr;
    std::unique_ptr<c_transform_src> source;
    TModalCtrl* ctrl = nullptr;
    Layer* layer = nullptr;
    Pic* pic;

private:
    // The floating object for the control's parameters, floating on the
    // current layer; nothing is composited, and the tiles the workers render
    // wait for the source's render_some.
    void build_from_parameters();
    // Sets covered for every picture tile the object covers.
    void mark_object_tiles(const FloatObject* object, std::vector<std::uint8_t>& covered) const;
};

}  // namespace paint
