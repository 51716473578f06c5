// Keys typed in the script console: Alt and Alt+Space reach its focused
// control and leave the image windows' key routing alone, while Alt in any
// other window still goes to the routing.
#include <memory>
#include <vector>

#include "foundation/key_state.h"
#include "platform/vcl/forms.h"
#include "script/script_console.h"
#include "script_fixture.h"

namespace script_test {
namespace {

class ConsoleKeys : public script_fixture {
protected:
    // Takes every queued message the way the program's loop does, through
    // the application's message hook.
    static void run_program_loop() { Application->ProcessMessages(); }
    // Alt, then Space with Alt held, as the window system sends them.
    void press_alt_and_alt_space()
    {
        screen().key_down(VK_MENU, platform::mod_alt);
        screen().key_down(VK_SPACE, platform::mod_alt);
        run_program_loop();
    }
    void release_alt_and_space()
    {
        screen().key_up(VK_SPACE, platform::mod_alt);
        screen().key_up(VK_MENU, 0);
        run_program_loop();
        paint::route_key_up(VK_SPACE, 0);
        paint::route_key_up(VK_MENU, 0);
    }
};

TEST_F(ConsoleKeys, AltInTheConsoleReachesItsControlNotTheKeyRouting)
{
    start_with_host();
    host()->show_console();
    paint::fas::TScriptForm* console = host()->console;
    ASSERT_NE(console, nullptr);
    std::vector<WORD> memo_keys;
    console->code_memo->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { memo_keys.push_back(key); };
    console->code_memo->SetFocus();
    ASSERT_EQ(GetFocus(), console->code_memo->Handle());

    press_alt_and_alt_space();
    EXPECT_EQ(memo_keys, (std::vector<WORD>{VK_MENU, VK_SPACE}));
    EXPECT_EQ(key_state[key_state_alt], 0);
    EXPECT_EQ(key_state[key_state_space], 0);
    release_alt_and_space();

    // Another window of the program: the routing takes Alt and Alt+Space
    // before the window sees them.
    auto other = std::make_unique<TForm>(nullptr);
    other->SetBounds(0, 0, 100, 100);
    std::vector<WORD> other_keys;
    other->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { other_keys.push_back(key); };
    other->Show();
    ASSERT_EQ(GetFocus(), other->Handle());
    press_alt_and_alt_space();
    EXPECT_TRUE(other_keys.empty());
    release_alt_and_space();
    screen().key_down('A');
    run_program_loop();
    EXPECT_EQ(other_keys, (std::vector<WORD>{'A'}));
    EXPECT_EQ(memo_keys.size(), 2u);
}

}  // namespace
}  // namespace script_test
