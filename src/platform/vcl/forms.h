// Forms, the application object with its message loop and idle event, the
// scroll box, and message boxes.
#pragma once

#include <functional>

#include "platform/core/exception.h"
#include "platform/user/message_queue.h"
#include "platform/vcl/controls.h"

constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;
using TModalResult = int;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& can_close)>;

// A top-level window. Forms start hidden; Show shows and activates them;
// ShowModal runs a nested message loop (idle keeps running in it) until
// ModalResult is set, with the other windows disabled meanwhile.
class TForm : public TCustomControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    void Show();
    void SetVisible(bool visible) override;
    bool Showing() const override;
    // Throws Exception when the form is already shown.
    int ShowModal();
    // A modal form ends with mrCancel; another asks OnCloseQuery, then
    // OnClose decides (hide by default; the main form ends the program).
    void Close();
    // Deletes the form once the messages queued now have run.
    void Release();
    virtual bool CloseQuery();
    bool Active() const;
    bool Modal() const { return modal_; }

    TModalResult ModalResult = mrNone;
    TFormBorderStyle BorderStyle = bsSizeable;
    TFormStyle FormStyle = fsNormal;
    TNotifyEvent OnShow, OnHide, OnActivate, OnDeactivate, OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    void CreateParams(window_create& params) override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    virtual void DoClose(TCloseAction& action);

private:
    bool close_modal();
    bool modal_ = false;
};

// The application object: one per program (and per test).
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize() {}
    // Makes a form owned by the application; the first becomes the main form.
    template <typename Form>
    void CreateForm(Form*& reference)
    {
        reference = new Form(this);
        if (!MainForm)
            MainForm = reference;
    }
    // Shows the main form and runs the message loop until Terminate; an
    // exception a handler lets out is shown and the loop goes on. Returns at
    // once without a main form.
    void Run();
    // Runs one message, or the idle event when none waits (then waits for
    // the next message if idle is done).
    void HandleMessage();
    void ProcessMessages();
    void Terminate();
    HWND Handle() const { return handle_; }
    bool Active() const { return active_; }
    // The backend may answer (tests); otherwise the box runs modally.
    int MessageBox(const char* text, const char* caption, int flags);
    void HandleException(Exception& e);
    void ShowException(Exception& e);

    bool Terminated = false;
    TForm* MainForm = nullptr;
    bool ShowMainForm = true;
    AnsiString Title;
    std::function<void(TObject* sender, bool& done)> OnIdle;
    std::function<void(MSG& msg, bool& handled)> OnMessage;
    std::function<void(TObject* sender, Exception& e)> OnException;
    TNotifyEvent OnActivate, OnDeactivate;

private:
    bool ProcessMessage(MSG& msg);
    void Idle();
    HWND handle_ = nullptr;
    bool active_ = false;
};

extern TApplication* Application;

// Message box flags and answers.
constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
               MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
               MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
               MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT flags);

// A box for controls that scroll; the border is painted by PaintWindow,
// which subclasses may replace.
class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* owner);
    TFormBorderStyle BorderStyle = bsSingle;

protected:
    void PaintWindow(HDC dc) override;
};
