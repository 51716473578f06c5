// Text boxes, combo boxes, buttons and the dialog keys of modal forms on the
// headless screen, driven by injected keys, text and clicks.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/user/clipboard.h"
#include "platform/user/window.h"
#include "platform/vcl/combo_box.h"
#include "platform/vcl/edit.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/std_controls.h"
#include "support/ui_harness.h"

namespace {

// Tests edits, combo boxes, buttons and modal dialogs by injecting input into a headless screen
// and reading the controls back. Injected keys and text wait in a queue, so a test runs the
// pending work, or lets a modal loop do so, before it checks a result. Modal tests register their
// expectation first, because ShowModal returns only when the form has closed; the scripted actions
// run inside that loop and have to end it. The fixture supplies the form, the key helpers and a
// clipboard that is reset around each test.
class StdControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::reset_clipboard();
        form = new TForm(&ui.app());
        // run_modal expects a form with exactly this caption, so the two strings have to change
        // together.
        form->SetCaption("Controls");
        form->SetBounds(100, 100, 300, 200);
    }
    void TearDown() override { platform::reset_clipboard(); }
    void show_and_focus(TWinControl* control)
    {
        // The form is shown first, since a control can take the focus only when its window is
        // visible.
        form->Show();
        control->SetFocus();
        ui.run_pending();
    }
    // Only queues the press and the release; the caller decides when they are handled.
    void key(unsigned vk) { ui.screen().key_down(vk), ui.screen().key_up(vk); }
    // A key with a modifier held (VK_SHIFT, VK_CONTROL).
    void chord(unsigned modifier, unsigned vk)
    {
        ui.screen().key_down(modifier);
        key(vk);
        ui.screen().key_up(modifier);
    }

    // Runs the form modally; the actions run once it is on the screen.
    int run_modal(std::function<void()> actions)
    {
        ui.screen().expect_modal_run("Controls", [this, actions] { ui.screen().after(1, actions); });
        return form->ShowModal();
    }

    test::ui_harness ui;
    TForm* form = nullptr;
};

TEST_F(StdControls, Edit_TypingCaretSelectionAndDeletion)
{
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    show_and_focus(edit);

    ui.screen().text("abc");
    ui.screen().text("d");
    ui.run_pending();
    EXPECT_EQ(edit->Text(), "abcd");
    // A change is counted per delivery of text and not per character: "abc" and "d" make two.
    EXPECT_EQ(changes, 2);

    // Moving and selecting do not notify. Delete turns "abcd" into "cd" as change 3, and Backspace
    // at the end leaves "c" as change 4.
    key(VK_HOME);
    chord(VK_SHIFT, VK_RIGHT);
    chord(VK_SHIFT, VK_RIGHT);
    ui.run_pending();
    EXPECT_EQ(edit->SelText(), "ab");
    key(VK_DELETE);
    ui.run_pending();
    EXPECT_EQ(edit->Text(), "cd");
    key(VK_END);
    key(VK_BACK);
    ui.run_pending();
    EXPECT_EQ(edit->Text(), "c");
    EXPECT_EQ(changes, 4);

    // A change from code notifies as well; the same text does not.
    edit->SetText("xyz");
    edit->SetText("xyz");
    EXPECT_EQ(changes, 5);
}

TEST_F(StdControls, Edit_ClipboardAndInputMethodText)
{
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    show_and_focus(edit);
    edit->SetText("幅320");
    // Shift+Left over a multi-byte character selects all of it.
    key(VK_END);
    // Four presses for four characters, although the first one takes several bytes.
    for (int i = 0; i < 4; ++i)
        chord(VK_SHIFT, VK_LEFT);
    ui.run_pending();
    EXPECT_EQ(edit->SelText(), "幅320");
    chord(VK_CONTROL, 'X');
    ui.run_pending();
    EXPECT_EQ(edit->Text(), "");
    // The first paste leaves the caret behind the inserted text, so the second one appends to it.
    chord(VK_CONTROL, 'V');
    chord(VK_CONTROL, 'V');
    ui.run_pending();
    EXPECT_EQ(edit->Text(), "幅320幅320");

    edit->SetText("");
    ui.screen().text("日本語の名前");
    ui.run_pending();
    EXPECT_EQ(edit->Text(), "日本語の名前");
}

TEST_F(StdControls, ComboBox_OnlyTheUsersChangesNotify)
{
    auto* box = new TComboBox(form);
    box->SetParent(form);
    box->SetItemsText("12.5\n25\n50");
    int changes = 0;
    box->OnChange = [&](TObject*) { ++changes; };
    box->SetText("100");
    // The index counts from 0, so 1 picks "25" out of the three newline-separated items.
    box->SetItemIndex(1);
    EXPECT_EQ(box->Text(), "25");
    EXPECT_EQ(changes, 0);

    show_and_focus(box);
    // With everything selected the typed "7" replaces "25"; otherwise it would be inserted into
    // it.
    box->SelectAll();
    ui.screen().text("7");
    ui.run_pending();
    EXPECT_EQ(box->Text(), "7");
    EXPECT_EQ(changes, 1);

    // A click on the arrow drops the list in a popup; the pick is a change.
    ui.screen().expect_popup(2);
    // Six pixels from the right edge is on the arrow and not in the text part.
    ui.down(box, box->Width() - 6, 10);
    ui.up(box, box->Width() - 6, 10);
    ui.run_pending();
    EXPECT_EQ(box->Text(), "50");
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(ui.screen().popups().size(), 1u);
    EXPECT_EQ(ui.screen().popups()[0].captions, (std::vector<std::string>{"12.5", "25", "50"}));
}

// A dialog with an edit, a memo, a default OK and a cancelling Cancel.
struct dialog_fixture {
    // The edit is created first and so comes first in the tab order, with the memo after it. Enter
    // reaches OK through SetDefault and Escape reaches Cancel through its Cancel flag; either
    // button's ModalResult then closes the form. The form owns the controls, and this struct holds
    // plain pointers to them.
    explicit dialog_fixture(TForm* form)
    {
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetText("first");
        memo = new TMemo(form);
        memo->SetParent(form);
        ok = new TButton(form);
        ok->SetParent(form);
        ok->SetCaption("OK");
        ok->ModalResult = mrOk;
        ok->SetDefault(true);
        cancel = new TButton(form);
        cancel->SetParent(form);
        cancel->SetCaption("Cancel");
        cancel->ModalResult = mrCancel;
        cancel->Cancel = true;
    }
    TEdit* edit;
    TMemo* memo;
    TButton* ok;
    TButton* cancel;
};

TEST_F(StdControls, ModalForm_EnterEscapeAndTheCloseBox)
{
    dialog_fixture d(form);
    struct step {
        const char* what;
        unsigned vk;  // 0: the close box
        int result;
    };
    const step steps[] = {{"enter", VK_RETURN, mrOk}, {"escape", VK_ESCAPE, mrCancel}, {"close box", 0, mrCancel}};
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        const int result = run_modal([&] {
            // Enter must start from the edit: in the memo it would break the line and leave the
            // form open.
            d.edit->SetFocus();
            if (s.vk)
                key(s.vk);
            else
                ui.screen().close_request(platform::window_surface_id(form->Handle()));
        });
        EXPECT_EQ(result, s.result);
    }
}

TEST_F(StdControls, ModalForm_TheFirstControlInTabOrderHasTheKeys)
{
    dialog_fixture d(form);
    HWND focused = nullptr;
    run_modal([&] {
        // Read inside the modal run, while the form still holds the focus.
        focused = GetFocus();
        ui.screen().text("x");
        key(VK_RETURN);
    });
    EXPECT_EQ(focused, d.edit->Handle());
    // Reached like Tab reaches it: its text is selected, and typing replaces it.
    EXPECT_EQ(d.edit->Text(), "x");
}

TEST_F(StdControls, ModalForm_EnterInAMemoBreaksTheLineAndTabSelectsTheNextEdit)
{
    dialog_fixture d(form);
    // The last Enter is pressed in the edit, so it goes to the default button and ends the run
    // with mrOk, whereas the first one only adds a line to the memo.
    const int result = run_modal([&] {
        d.memo->SetFocus();
        ui.screen().text("a");
        key(VK_RETURN);
        ui.screen().text("b");
        // Shift+Tab from the memo goes back to the edit and selects its text.
        ui.screen().key_down(VK_SHIFT);
        key(VK_TAB);
        ui.screen().key_up(VK_SHIFT);
        ui.screen().text("second");
        key(VK_RETURN);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(d.memo->Text(), "a\nb");
    EXPECT_EQ(d.memo->LineCount(), 2);
    EXPECT_EQ(d.edit->Text(), "second");
}

TEST_F(StdControls, ModalForm_AHandlersErrorIsShownOnceAndTheFormStays)
{
    dialog_fixture d(form);
    int clicks = 0;
    // Without a result of its own the button cannot close the form, so only the handler's second
    // run does.
    d.ok->ModalResult = mrNone;
    d.ok->OnClick = [&](TObject*) {
        if (++clicks == 1)
            throw EConvertError("'x' is not a valid integer value");
        form->ModalResult = mrOk;
    };
    // Expectations are consumed in order, so the message box has to be registered between the
    // modal run and ShowModal. run_modal would leave no room for that.
    ui.screen().expect_modal_run("Controls", [&] {
        ui.screen().after(1, [&] {
            d.edit->SetFocus();
            key(VK_RETURN);
            key(VK_RETURN);
        });
    });
    ui.screen().expect_message_box("'x' is not a valid integer value", IDOK);
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(clicks, 2);
    // Nothing left over means that the message box really came up.
    EXPECT_EQ(ui.screen().expectations_left(), 0u);
}

TEST_F(StdControls, ModalForm_PositionCentresOnTheScreen)
{
    form->Position = poScreenCenter;
    run_modal([&] { form->ModalResult = mrOk; });
    // The form keeps its 300 × 200 size from SetUp on a 1280 × 1024 screen, which gives left 490
    // and top 412.
    EXPECT_EQ(form->Left(), (1280 - 300) / 2);
    EXPECT_EQ(form->Top(), (1024 - 200) / 2);
}

TEST_F(StdControls, Grids_EmptyEditEnabledAndDisabledAndTheDefaultButtonsFrame)
{
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(0, 0, 12, 8);
    auto* plain = new TButton(form);
    plain->SetParent(form);
    plain->SetBounds(20, 0, 8, 6);
    auto* chosen = new TButton(form);
    chosen->SetParent(form);
    chosen->SetBounds(30, 0, 8, 6);
    chosen->SetDefault(true);
    form->Show();
    ui.run_pending();
    const std::map<COLORREF, char> legend = {
        {RGB(255, 255, 255), 'w'}, {RGB(0, 0, 0), 'k'}, {RGB(160, 160, 160), 's'}, {RGB(240, 240, 240), 'f'}};
    // A sunken frame (shadow and black outside, face and light inside)
    // around the window colour; disabled, the inside is the face colour.
    EXPECT_EQ(test::ui_harness::grid(form->Handle(), RECT{0, 0, 12, 8}, legend),
              "sssssssssssw\n"
              "skkkkkkkkkfw\n"
              "skwwwwwwwwfw\n"
              "skwwwwwwwwfw\n"
              "skwwwwwwwwfw\n"
              "skwwwwwwwwfw\n"
              "skfffffffffw\n"
              "swwwwwwwwwww\n");
    // Only the inside may turn from w to f; the frame has to stay as it was.
    edit->SetEnabled(false);
    ui.run_pending();
    EXPECT_EQ(test::ui_harness::grid(form->Handle(), RECT{0, 0, 12, 8}, legend),
              "sssssssssssw\n"
              "skkkkkkkkkfw\n"
              "skfffffffffw\n"
              "skfffffffffw\n"
              "skfffffffffw\n"
              "skfffffffffw\n"
              "skfffffffffw\n"
              "swwwwwwwwwww\n");

    // The default button has a black frame; the plain one starts with its
    // light bevel.
    const std::string buttons = test::ui_harness::grid(form->Handle(), RECT{20, 0, 38, 6}, legend);
    // Rows of this grid are 18 pixels wide and start at x = 20, so characters 10 to 17 are the top
    // edge of the chosen button at x = 30 to 37.
    EXPECT_EQ(buttons.substr(10, 8), "kkkkkkkk") << buttons;
    EXPECT_NE(buttons[0], 'k') << buttons;
}

}  // namespace
