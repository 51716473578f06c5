// The free-transform command's dialog around the picture: the dialog lifts
// the current layer, the idle pass feeds only it while it runs, and closing
// it (OK or the close box) puts the pixels back transformed.
#include <memory>

#include "app/accessors.h"
#include "app/app_chain.h"
#include "foundation/services.h"
#include "image/document/pic.h"
#include "platform/vcl/application.h"
#include "platform/vcl/std_controls.h"
#include "ui/window_manager.h"
#include "views/modal_form.h"
#include "views/pic_view.h"

namespace paint {

void c_app0::free_transform(CPicture* picture)
{
    auto* pic = dynamic_cast<Pic*>(picture);
    if (!pic || free_transform_form)
        return;
    c_modal_topmost modal;
    auto form = std::make_unique<TModalForm>(Application, pic);
    if (active_image_window)
        form->SetBounds(active_image_window->Left(), active_image_window->Top(), active_image_window->Width(),
                        active_image_window->Height());
    else
        form->SetBounds(0, 0, 800, 600);
    if (PicView* view = picture_view_of(active_view); view && view->pic == pic)
        form->ctrl->view->set_view(view->center_x, view->center_y, view->zoom, view->angle);
    form->cancel_btn->SetVisible(false);
    form->begin_transform();
    form->SetCaption("変形 ctrl+ドラッグ 拡大縮小 alt+ドラッグ 回転");
    // However the dialog ends, the idle pass stops serving it.
    struct serve_scope {
        TModalForm*& served;
        ~serve_scope() { served = nullptr; }
    } serving{free_transform_form};
    free_transform_form = form.get();
    form->ShowModal();
    form->apply_transform();
}

}  // namespace paint
