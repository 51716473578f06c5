#include "platform/vcl/forms.h"

#include <vector>

#include "platform/backend/backend.h"
#include "platform/vcl/application.h"

namespace {

// Posted to a form by Release; the form deletes itself on it.
constexpr UINT CM_RELEASE = 0xB021;

}  // namespace

// ---- TForm ----

TForm::TForm(TComponent* owner) : TCustomControl(owner)
{
    class_name_ = "TForm";
    visible_ = false;
    width_ = 320;
    height_ = 240;
}

TForm::~TForm()
{
    if (OnDestroy)
        OnDestroy(this);
    if (Application && Application->MainForm == this)
        Application->MainForm = nullptr;
}

void TForm::CreateParams(window_create& params)
{
    TCustomControl::CreateParams(params);
    params.parent = nullptr;
    params.visible = false;
    params.style.borderless = BorderStyle == bsNone;
    params.style.tool_window = BorderStyle == bsToolWindow || BorderStyle == bsSizeToolWin;
    params.style.resizable = BorderStyle == bsSizeable || BorderStyle == bsSizeToolWin;
    params.style.stay_on_top = FormStyle == fsStayOnTop;
}

void TForm::Show()
{
    SetVisible(true);
    if (HandleAllocated()) {
        BringWindowToTop(Handle());
        SetActiveWindow(Handle());
    }
}

void TForm::SetVisible(bool visible)
{
    if (visible == visible_ && (!visible || (HandleAllocated() && IsWindowVisible(Handle()))))
        return;
    visible_ = visible;
    if (!visible && !HandleAllocated())
        return;
    HWND h = Handle();
    if (visible) {
        if (OnShow)
            OnShow(this);
        ShowWindow(h, SW_SHOW);
    } else {
        if (OnHide)
            OnHide(this);
        ShowWindow(h, SW_HIDE);
    }
    VisibleChanged();
}

bool TForm::Showing() const { return visible_ && HandleAllocated() && IsWindowVisible(const_cast<TForm*>(this)->Handle()); }

bool TForm::Active() const { return HandleAllocated() && GetActiveWindow() == const_cast<TForm*>(this)->Handle(); }

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

bool TForm::CloseQuery()
{
    bool can_close = true;
    if (OnCloseQuery)
        OnCloseQuery(this, can_close);
    return can_close;
}

void TForm::DoClose(TCloseAction& action)
{
    if (OnClose)
        OnClose(this, action);
}

void TForm::Close()
{
    if (modal_) {
        ModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application && Application->MainForm == this)
        Application->Terminate();
    else if (action == caHide || action == caMinimize)
        Hide();
    else if (action == caFree)
        Release();
}

void TForm::Release()
{
    PostMessageA(Handle(), CM_RELEASE, 0, 0);
}

bool TForm::close_modal()
{
    if (!CloseQuery())
        return false;
    TCloseAction action = caHide;
    DoClose(action);
    return action != caNone;
}

int TForm::ShowModal()
{
    if (visible_ || modal_)
        throw Exception("Cannot make a visible window modal");
    if (!Application)
        throw Exception("no application");
    if (platform::backend* b = platform::current_backend()) {
        platform::modal_request request;
        request.kind = platform::modal_request::form;
        request.caption = caption_.str();
        int result = 0;
        if (b->answer_modal(request, result)) {
            ModalResult = result;
            return result;
        }
    }
    HWND previous = GetActiveWindow();
    modal_ = true;
    ModalResult = mrNone;
    // The other windows take no input while the form runs.
    std::vector<HWND> disabled;
    HWND own = Handle();
    for (HWND top : platform::top_level_windows())
        if (top != own && IsWindowEnabled(top) && top != Application->Handle()) {
            EnableWindow(top, FALSE);
            disabled.push_back(top);
        }
    auto restore = [&] {
        for (HWND w : disabled)
            EnableWindow(w, TRUE);
        modal_ = false;
        if (HandleAllocated())
            Hide();
        if (IsWindow(previous))
            SetActiveWindow(previous);
    };
    try {
        Show();
        do {
            Application->HandleMessage();
            if (Application->Terminated)
                ModalResult = mrCancel;
            else if (ModalResult != mrNone && !close_modal())
                ModalResult = mrNone;
        } while (ModalResult == mrNone);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return ModalResult;
}

void TForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

void TForm::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_CLOSE:
        Close();
        return;
    case WM_ACTIVATE:
        if (LOWORD(m.WParam) != WA_INACTIVE) {
            if (OnActivate)
                OnActivate(this);
        } else if (OnDeactivate) {
            OnDeactivate(this);
        }
        TCustomControl::Dispatch(m);
        return;
    case CM_RELEASE:
        delete this;
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}
