// The class library's dialogs on the real desktop: GTK's save dialog driven
// by xdotool (the typed name gets the default extension, and replacing an
// existing "x.psd" typed as "x" is asked first), our message box closed by
// Enter, and our popup menu clicked.
#include "desktop/desktop_support.h"

#include "platform/user/message_queue.h"
#include "platform/vcl/application.h"
#include "platform/vcl/edit.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/std_controls.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/popup_menu.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace desktop_test {
namespace {

// Runs a shell script beside the test (it drives the X server while the
// test's thread sits in a dialog).
void in_background(const std::string& script) { run("( " + script + " ) >/dev/null 2>&1 &"); }

// Focuses the window of that title once it is shown, then types the keys.
std::string keys_to(const std::string& title, const std::string& keys)
{
    return "xdotool search --sync --onlyvisible --name '^" + title + "$' windowfocus --sync; sleep 0.6; xdotool " +
           keys;
}

TEST(DesktopDialogs, SaveDialogAddsTheExtensionAndAsksBeforeReplacing)
{
    ASSERT_TRUE(desktop());
    platform::reset_message_queue();
    TApplication application;
    test::temp_dir dir;
    std::ofstream(dir.file("x.psd")) << "old";
    struct typed_case {
        const char* name;
        std::string typed;
        bool asks;
        std::string expected;
    };
    const typed_case cases[] = {
        {"new name", "fresh", false, dir.file("fresh.psd")},
        {"x asks about x.psd", "x", true, dir.file("x.psd")},
    };
    for (const typed_case& c : cases) {
        SCOPED_TRACE(c.name);
        TSaveDialog save;
        save.Title = "fp save test";
        save.Filter = "PSD|*.psd|All|*.*";
        save.DefaultExt = "psd";
        save.InitialDir = dir.path().c_str();
        save.Options << ofOverwritePrompt;
        std::string script = keys_to("fp save test", "type --delay 80 '" + c.typed + "'") +
                             "; sleep 0.5; xdotool key Return";
        // The question is our own box of the same title; Enter says yes.
        if (c.asks)
            script += "; sleep 1.5; xdotool search --sync --onlyvisible --name '^fp save test$' windowfocus "
                      "--sync; sleep 0.5; xdotool key Return";
        in_background(script);
        ASSERT_TRUE(save.Execute());
        EXPECT_EQ(save.FileName, c.expected.c_str());
    }
}

TEST(DesktopDialogs, MessageBoxClosesOnEnterWithOk)
{
    ASSERT_TRUE(desktop());
    platform::reset_message_queue();
    TApplication application;
    in_background(keys_to("fp box test", "key Return"));
    EXPECT_EQ(MessageBoxA(nullptr, "A long message that the box shows with its icon.", "fp box test",
                          MB_OK | MB_ICONINFORMATION),
              IDOK);
}

TEST(DesktopDialogs, PopupMenuItemIsClicked)
{
    ASSERT_TRUE(desktop());
    platform::reset_message_queue();
    TApplication application;
    TPopupMenu menu;
    std::string clicked;
    for (const char* caption : {"first", "second", "third"}) {
        auto* item = new TMenuItem(nullptr);
        item->Caption = caption;
        item->OnClick = [&clicked, item](TObject*) { clicked = item->Caption.str(); };
        menu.Items->Add(item);
    }
    // Items are 22 pixels high below a 2-pixel border: the second one's
    // middle is 35 pixels below the menu's top.
    in_background(
        "xdotool search --sync --onlyvisible --name '^popup menu$'; sleep 0.6; xdotool mousemove 230 236; sleep 0.3; "
        "xdotool click 1");
    menu.Popup(200, 200);
    Application->ProcessMessages();
    EXPECT_EQ(clicked, "second");
}

TEST(DesktopDialogs, ModalFormTakesTypedTextAndEnterPressesItsDefaultButton)
{
    ASSERT_TRUE(desktop());
    platform::reset_message_queue();
    TApplication application;
    auto* form = new TForm(&application);
    form->SetCaption("fp edit test");
    form->SetBounds(100, 100, 300, 120);
    form->Position = poScreenCenter;
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 150, 21);
    edit->SetText("0");
    auto* ok = new TButton(form);
    ok->SetParent(form);
    ok->SetBounds(200, 10, 75, 25);
    ok->SetCaption("OK");
    ok->ModalResult = mrOk;
    ok->SetDefault(true);
    // A click in the edit (the form is centred on the screen), End, erase
    // the "0", type, then Enter.
    const screen_extent screen = screen_of_display();
    const std::string edit_point =
        std::to_string((screen.width - 300) / 2 + 20) + " " + std::to_string((screen.height - 120) / 2 + 20);
    in_background(keys_to("fp edit test", "mousemove " + edit_point + " click 1; sleep 0.3; xdotool key End BackSpace; "
                                          "xdotool type --delay 80 320; sleep 0.3; xdotool key Return"));
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(edit->Text(), "320");
}

}  // namespace
}  // namespace desktop_test
