// The application object with its message loop and idle event, and message
// boxes.
#pragma once

#include <functional>

#include "platform/core/exception.h"
#include "platform/user/message_queue.h"
#include "platform/vcl/forms.h"

// The application object: one per program (and per test).
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize() {}
    // Makes a form owned by the application (the first becomes the main
    // form) and runs its OnCreate.
    template <typename Form>
    void CreateForm(Form*& reference)
    {
        reference = new Form(this);
        if (!MainForm)
            MainForm = reference;
        reference->DoCreate();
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
    // Iconifies every shown top-level window of the program.
    void Minimize();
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
