/*
 * Builds the brush-set panel's control tree at fixed pixel positions and takes it down again
 * through the root panel.
 */
#include "panels/brush_set_layout.h"

namespace {

template <class T>
T* place(TPanel* root, int left, int top, int width, int height)
{
    T* control = new T(nullptr);
    control->SetParent(root);
    control->SetBounds(left, top, width, height);
    return control;
}

}  // namespace

TBrushCtrl2ObjectBase::TBrushCtrl2ObjectBase()
{
    Panel = new TPanel(nullptr);
    Panel->SetBounds(0, 0, 184, 189);
    BrushSet1 = place<TBrushSet>(Panel, 68, 4, 73, 182);
    BrushSetList1 = place<TBrushSetList>(Panel, 0, 4, 65, 182);
    SpeedButton1 = place<TSpeedButton>(Panel, 148, 28, 33, 21);
    SpeedButton2 = place<TSpeedButton>(Panel, 148, 48, 33, 21);
    SpeedButton3 = place<TSpeedButton>(Panel, 152, 72, 21, 21);
    SpeedButton4 = place<TSpeedButton>(Panel, 152, 92, 21, 21);
    PopupButton1 = place<sgui::TPopupButton>(Panel, 164, 4, 17, 17);
    PopupMenu1 = new TPopupMenu(Panel);
}

TBrushCtrl2ObjectBase::~TBrushCtrl2ObjectBase()
{
    // Deleting the root also frees its child controls, as a VCL parent does, and the menu it owns;
    // deleting them here as well would free them twice.
    delete Panel;
    Panel = nullptr;
}
