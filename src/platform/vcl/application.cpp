/*
 * Drives the program's message loop and gives exceptions from handlers one way out. Run repeats
 * HandleMessage, which takes one message through ProcessMessage or, when none waits, goes to Idle,
 * where the thread sleeps until the next one. Exceptions end in HandleException, which hands them
 * to OnException or shows a message box. The loop stops through the Terminated flag, set when
 * WM_QUIT is taken from the queue.
 */
#include "platform/vcl/application.h"

#include <cstdio>

#include "platform/backend/backend.h"
#include "platform/vcl/drag_drop.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/vcl_hooks.h"

TApplication* Application = nullptr;

// ---- TApplication ----

TApplication::TApplication() : TComponent(nullptr)
{
    Application = this;
    window_create params;
    params.class_name = "TApplication";
    params.bounds = RECT{0, 0, 0, 0};
    params.style.borderless = true;
    params.proc = [this](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        if (message == WM_ACTIVATEAPP) {
            active_ = wparam != 0;
            if (active_ && OnActivate)
                OnActivate(this);
            if (!active_ && OnDeactivate)
                OnDeactivate(this);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wparam, lparam);
    };
    handle_ = create_window(params);
    // The lambda holds this, so the destructor has to clear the handler again before the object is
    // gone.
    platform::set_vcl_exception_handler([this](Exception& e) { HandleException(e); });
}

TApplication::~TApplication()
{
    // Owned forms go first (the component destructor), while the
    // application still exists for them.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    DestroyWindow(handle_);
    platform::set_vcl_exception_handler({});
    if (Application == this)
        Application = nullptr;
}

// Returns true whenever a message was taken, even one swallowed here, and false only when the
// queue was empty. HandleMessage relies on that to decide when to idle.
bool TApplication::ProcessMessage(MSG& msg)
{
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        Terminated = true;
        return true;
    }
    // Escape ends a running drag and goes no further.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && platform::drag_running()) {
        platform::cancel_drag();
        return true;
    }
    bool handled = false;
    // A modal form takes its dialog keys, and its keys reach its controls
    // without the program's own key routing.
    TForm* modal = TForm::current_modal();
    const bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
    if (modal && key) {
        // A button pressed by its key reports its handler's error like a
        // click does, and the form stays.
        bool taken = false;
        try {
            taken = modal->dialog_key(msg);
        } catch (Exception& e) {
            HandleException(e);
            taken = true;
        }
        if (taken)
            return true;
    }
    // While a modal form is up, keys it did not take skip OnMessage; handled then stays false, so
    // they are still translated and dispatched.
    if (OnMessage && !(modal && key))
        OnMessage(msg, handled);
    if (!handled) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

void TApplication::Idle()
{
    TControlCanvas::free_all();
    // Starts as true so that without a handler, or when the handler throws before changing it, the
    // loop waits instead of spinning. A handler that sets it to false is called again on the next
    // round if no message has come.
    bool done = true;
    try {
        if (OnIdle)
            OnIdle(this, done);
    } catch (Exception& e) {
        HandleException(e);
    }
    if (done)
        WaitMessage();
}

void TApplication::HandleMessage()
{
    MSG msg;
    if (!ProcessMessage(msg))
        Idle();
}

void TApplication::ProcessMessages()
{
    MSG msg;
    // Drains the queue without idling. A WM_QUIT taken here only sets Terminated, which Run sees
    // once the calling handler has returned.
    while (ProcessMessage(msg)) {
    }
}

void TApplication::Run()
{
    if (!MainForm)
        return;
    if (ShowMainForm)
        MainForm->Show();
    while (!Terminated) {
        // The try sits inside the loop, so an exception costs only the message being handled.
        try {
            HandleMessage();
        } catch (Exception& e) {
            HandleException(e);
        }
    }
}

void TApplication::Terminate()
{
    PostQuitMessage(0);
}

void TApplication::Minimize()
{
    platform::backend* b = platform::current_backend();
    if (!b)
        return;
    // Hidden windows and those without a backend surface (id 0) are skipped.
    for (HWND top : platform::top_level_windows())
        if (IsWindowVisible(top) && platform::window_surface_id(top))
            b->minimize_surface(platform::window_surface_id(top));
}

void TApplication::ShowException(Exception& e)
{
    AnsiString text = e.Message;
    // AnsiString counts from 1, so the index Length() is the last character: "Disk full" gains a
    // full stop, "Disk full." stays as it is. The empty test comes first because an empty text has
    // no last character.
    if (!text.IsEmpty() && text[text.Length()] != '.')
        text += ".";
    // Also on standard error: the text survives a box nobody sees (no
    // desktop, a script driving the program).
    std::fprintf(stderr, "%s: %s\n", Title.IsEmpty() ? "error" : Title.c_str(), text.c_str());
    MessageBox(text.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(Exception& e)
{
    if (OnException)
        OnException(this, e);
    else
        ShowException(e);
}

int TApplication::MessageBox(const char* text, const char* caption, int flags)
{
    return MessageBoxA(nullptr, text, caption, UINT(flags));
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT flags)
{
    // When there is no backend, or it declines by returning false, the box is run here. Null texts
    // become empty strings on both paths.
    if (platform::backend* b = platform::current_backend()) {
        platform::modal_request request;
        request.kind = platform::modal_request::message_box;
        request.caption = caption ? caption : "";
        request.text = text ? text : "";
        request.flags = flags;
        int result = 0;
        if (b->answer_modal(request, result))
            return result;
    }
    return platform::run_message_box(text ? text : "", caption ? caption : "", flags);
}
