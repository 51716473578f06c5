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
#include <functional>
#include <string>
#include <thread>

namespace desktop_test {
namespace {

// Drives the X server on a thread of its own while the test's thread sits
// in a dialog; joined when it goes out of scope. Only xdotool and screen
// shots are used there: the desktop belongs to the test's thread.
class beside_the_dialog {
public:
    explicit beside_the_dialog(std::function<void()> steps) : thread_(std::move(steps)) {}
    ~beside_the_dialog() { thread_.join(); }
    beside_the_dialog(const beside_the_dialog&) = delete;
    beside_the_dialog& operator=(const beside_the_dialog&) = delete;

private:
    std::thread thread_;
};

void xdotool(const std::string& args) { EXPECT_EQ(run("xdotool " + args), 0) << "xdotool " << args; }

// The shown window of that title other than not_this, once it has the
// keyboard and has drawn itself; 0 when none came.
unsigned long focused_when_drawn(const std::string& title, unsigned long not_this = 0)
{
    unsigned long window = 0;
    EXPECT_TRUE(wait_for(title, [&] {
        window = shown_window_by_title(title);
        return window != 0 && window != not_this;
    }));
    if (!window || window == not_this)
        return 0;
    xdotool("windowfocus --sync " + std::to_string(window));
    EXPECT_TRUE(wait_for(title + " to have the keyboard", [&] { return has_focus(window); }));
    EXPECT_TRUE(holds_still(window)) << title << " keeps changing";
    return window;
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
        bool executed = false;
        {
            beside_the_dialog keys([&] {
                const unsigned long chooser = focused_when_drawn("fp save test");
                if (!chooser)
                    return;
                xdotool("type --delay 80 '" + c.typed + "'");
                EXPECT_TRUE(enter_until_closed(chooser)) << "the save dialog stays open";
                // The question is our own box of the same title; Enter says
                // yes.
                if (c.asks)
                    if (focused_when_drawn("fp save test", chooser))
                        xdotool("key Return");
            });
            executed = save.Execute();
        }
        ASSERT_TRUE(executed);
        EXPECT_EQ(save.FileName, c.expected.c_str());
    }
}

TEST(DesktopDialogs, MessageBoxClosesOnEnterWithOk)
{
    ASSERT_TRUE(desktop());
    platform::reset_message_queue();
    TApplication application;
    beside_the_dialog keys([] {
        if (focused_when_drawn("fp box test"))
            xdotool("key Return");
    });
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
    {
        beside_the_dialog pointer([] {
            unsigned long popup = 0;
            EXPECT_TRUE(wait_for("the popup", [&] { return (popup = shown_window_by_title("popup menu")) != 0; }));
            EXPECT_TRUE(holds_still(popup)) << "the popup keeps changing";
            xdotool("mousemove --sync 230 236 click 1");
        });
        menu.Popup(200, 200);
    }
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
    // The form takes the keys in the order they come: the click's focus
    // change before the keys after it.
    int result = mrNone;
    {
        beside_the_dialog keys([&] {
            if (!focused_when_drawn("fp edit test"))
                return;
            xdotool("mousemove --sync " + edit_point + " click 1 key End BackSpace");
            xdotool("type --delay 80 320");
            xdotool("key Return");
        });
        result = form->ShowModal();
    }
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(edit->Text(), "320");
}

}  // namespace
}  // namespace desktop_test
