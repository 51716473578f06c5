// Forms: top-level windows, shown plainly or modally.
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
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter };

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
    // Runs OnCreate. A form made by TApplication::CreateForm gets it right
    // after construction, as a form loaded from its description would.
    virtual void DoCreate();
    bool Active() const;
    bool Modal() const { return modal_; }
    // The innermost form running its modal loop, or null.
    static TForm* current_modal();
    // Dialog keys of a modal form, asked before a key message is
    // dispatched: Enter presses the default button (not in a memo), Escape
    // the cancel button, Tab and Shift+Tab move the focus in creation order
    // (an edit reached so selects its text). True when the key was taken.
    bool dialog_key(const MSG& msg);
    // Moves the focus to the next (or previous) focusable control.
    void select_next(bool forward);
    // Makes the form belong to another top-level form (null: to none): on
    // the desktop it stays above its owner and goes with it when the owner
    // is minimised, as tool windows do.
    void set_owner_form(TForm* owner);

    TModalResult ModalResult = mrNone;
    TFormBorderStyle BorderStyle = bsSizeable;
    TFormStyle FormStyle = fsNormal;
    // Where Show and ShowModal place the form: as designed (Left, Top),
    // centred on the screen, or (poDefault, poDefaultPosOnly) where the
    // program's default placement puts a window at its first showing.
    TPosition Position = poDesigned;
    TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate, OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Places a menu bar in the strip above the client, then lays out the
    // aligned children below it.
    void AlignControls() override;

protected:
    // The height of the visible menu bar, if the form has one.
    int top_inset() const override;
    void CreateParams(window_create& params) override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    virtual void DoClose(TCloseAction& action);

private:
    bool close_modal();
    void place_for_showing();
    bool modal_ = false;
    bool placed_by_default_ = false;
};

namespace platform {
// The program's default placement: where a form of this size without a
// place of its own opens (left and top of its client); false leaves the
// form where it is.
extern std::function<bool(TForm& form, int& left, int& top)> default_form_place;
}  // namespace platform
