// The step lookups, the blend-key setter, the file dialogs and the root
// form's key hook and layer popup.
#include "app_fixture.h"

#include "foundation/app_globals.h"
#include "foundation/key_state.h"
#include "foundation/settings/config_file.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/core/string_list.h"
#include "platform/user/message_queue.h"

namespace app_test {
namespace {

using paint::get_app;

// Checks the step lookups, name helpers and blend-key packing on hand-built values with no
// application running, then starts one through the fixture for the dialogs and the root form. The
// dialog and popup tests swap in a lambda for a global hook, let the code under test call it, and
// compare what it recorded. These hooks and the key_state array outlive a test, so a test that
// sets a hook clears it again, and the pressed keys are released.
TEST(AppSteps, LookupsOnTheDefaultAndAnEmptyList)
{
    TStringList zoom, sizes, empty;
    zoom.SetText("0.125\n0.25\n0.3333\n0.5\n1\n2\n4\n8");
    // The blank third line becomes an empty entry between 2.0 and 8.0. The step down from 8
    // expects 2, so the lookup must pass over it.
    sizes.SetText("1.0\n2.0\n\n8.0\n10.0\n12.0\n350.0");
    // Each row holds list, lookup, argument and expected result. At either end, and on an empty
    // list, the argument comes back unchanged. A value between entries goes to the next one in
    // that direction, so 3 becomes 4. The argument 9.9995 gives 12 and not 10: an entry that close
    // counts as the current size.
    const std::vector<std::tuple<TStringList*, double (*)(const TStringList*, double), double, double>> cases = {
        {&zoom, paint::next_zoom_in, 1, 2},          {&zoom, paint::prev_zoom_in, 1, 0.5},
        {&zoom, paint::next_zoom_in, 8, 8},          {&zoom, paint::prev_zoom_in, 0.125, 0.125},
        {&zoom, paint::next_zoom_in, 3, 4},          {&zoom, paint::next_zoom_in, 0.33331, 0.5},
        {&sizes, paint::next_brush_size_in, 10, 12}, {&sizes, paint::next_brush_size_in, 9.9995, 12},
        {&sizes, paint::prev_brush_size_in, 10, 8},  {&sizes, paint::prev_brush_size_in, 1, 1},
        {&sizes, paint::next_brush_size_in, 350, 350}, {&sizes, paint::prev_brush_size_in, 8, 2},
        {&empty, paint::next_zoom_in, 3, 3},         {&empty, paint::prev_zoom_in, 3, 3},
        {&empty, paint::next_brush_size_in, 5, 5},   {&empty, paint::prev_brush_size_in, 5, 5},
    };
    for (const auto& [list, lookup, argument, expected] : cases)
        EXPECT_DOUBLE_EQ(lookup(list, argument), expected) << argument;
    EXPECT_EQ(paint::max_zoom_in(&zoom), 8);
    EXPECT_EQ(paint::min_zoom_in(&zoom), 0.125);
    // Without entries the limits are fixed fallbacks, and the lower one, 0.0625, lies below the
    // smallest entry of the list above.
    EXPECT_EQ(paint::max_zoom_in(&empty), 8);
    EXPECT_EQ(paint::min_zoom_in(&empty), 0.0625);
    EXPECT_EQ(paint::strip_extension("a.b.psd"), "a.b");
    EXPECT_EQ(paint::strip_extension("name"), "name");
}

TEST(AppSteps, BlendKeyPacksEachByteUnsigned)
{
    test::program_folder_scope folder;
    // The manager is declared before the picture that is given its address, so that it is
    // destroyed after it.
    paint::TileMgr mgr;
    paint::Pic pic(&mgr, 64, 64);
    paint::Layer* layer = pic.new_layer(0, "l");
    // Four characters without a terminating zero, so the setter must read exactly four bytes and
    // not treat the key as a string.
    const char multiply[4] = {'m', 'u', 'l', ' '};
    paint::set_layer_blend_key(layer, multiply);
    EXPECT_EQ(std::uint32_t(layer->blend_key), std::uint32_t('m' | 'u' << 8 | 'l' << 16 | ' ' << 24));
    // Where char is signed, 0x80 and 0xFF are negative. Widened without a cast to unsigned, 0x80
    // would fill the bytes above it with ones and the 'b' (0x62) would be lost; the right result
    // is 0x61, 0x80, 0x62, 0xFF from the low byte up.
    const char high[4] = {'a', char(0x80), 'b', char(0xFF)};
    paint::set_layer_blend_key(layer, high);
    EXPECT_EQ(std::uint32_t(layer->blend_key), 0xFF628061u);
    EXPECT_EQ(layer->blend_func, nullptr);
}

TEST(AppFileDialogs, NamesAndValidity)
{
    EXPECT_EQ(paint::strip_extension_mbcs("cat.psd"), "cat");
    EXPECT_EQ(paint::strip_extension_mbcs("猫.の絵.psd"), "猫.の絵");
    EXPECT_EQ(paint::strip_extension_mbcs("猫"), "猫");
    // An empty name passes the check, which looks only for forbidden characters.
    EXPECT_TRUE(paint::is_valid_file_name(""));
    // Comma and semicolon are refused along with the characters Windows reserves.
    for (const char* bad : {"a,b.psd", "a;b", "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"})
        EXPECT_FALSE(paint::is_valid_file_name(bad)) << bad;
}

using AppDialogs = app_fixture;

TEST_F(AppDialogs, SaveDialogOffersRemembersAndShares)
{
    start();
    std::vector<paint::file_dialog_request> offered;
    // Answers are used up in order, one per dialog: a name without extension, an empty string for
    // cancel, and a full path for the open dialog.
    std::vector<std::string> answers = {folder.path() + "/pictures/cat", "", folder.path() + "/other/x.psd"};
    paint::file_chooser = [&](paint::file_dialog_request& request) {
        // The request is copied before the answer overwrites file_name, so the checks below see
        // what the dialog proposed.
        offered.push_back(request);
        std::string answer = answers.front();
        answers.erase(answers.begin());
        if (answer.empty())
            return false;
        request.file_name = answer.c_str();
        return true;
    };
    auto* app = get_app();
    ASSERT_TRUE(app->save_dialog.execute("cat.psd"));
    EXPECT_EQ(offered[0].file_name, "cat");
    EXPECT_EQ(offered[0].initial_dir, AnsiString(folder.path().c_str()));
    EXPECT_TRUE(offered[0].overwrite_prompt);
    EXPECT_TRUE(offered[0].hide_read_only);
    // The answer had no extension, so the default one is added; the suggested name "cat.psd" was
    // offered without its own.
    EXPECT_EQ(app->save_dialog.get_file_name(), AnsiString((folder.path() + "/pictures/cat.psd").c_str()));
    const AnsiString remembered = get_main_config()->get_string("file_dialog.dir", "");
    EXPECT_EQ(remembered, AnsiString((folder.path() + "/pictures").c_str()));

    // Cancel leaves the key; an invalid suggestion offers an empty name;
    // the open dialog of the same name starts in the shared folder.
    EXPECT_FALSE(app->save_dialog.execute("a,b.psd"));
    EXPECT_EQ(offered[1].file_name, "");
    EXPECT_EQ(get_main_config()->get_string("file_dialog.dir", ""), remembered);
    ASSERT_TRUE(app->open_dialog.execute());
    EXPECT_EQ(offered[2].initial_dir, remembered);
    EXPECT_FALSE(offered[2].overwrite_prompt);
    // The lambda holds references to locals of this test, so the hook must not survive it.
    paint::file_chooser = nullptr;
}

TEST_F(AppDialogs, StartUpSetsTheJapaneseFiltersAndDefaultExtensions)
{
    start();
    auto* app = get_app();
    // Labels and patterns alternate, separated by "|", and one entry may join several patterns
    // with ";". The order matters, since the first entry is the combined one here and psd, the
    // default extension, for saving.
    EXPECT_EQ(app->open_dialog.request.filter,
              "すべてのﾌｧｲﾙ|*.fp;*.psd;*.apd;*.fpi;*.bmp;*.jpg;*.jpeg;*.png|psdﾌｧｲﾙ|*.psd|fpiﾌｧｲﾙ|*.fpi|apdﾌｧｲﾙ|*.apd|"
              "bmpﾌｧｲﾙ|*.bmp|jpgﾌｧｲﾙ|*.jpg;*.jpeg");
    EXPECT_EQ(app->save_dialog.request.filter,
              "psdﾌｧｲﾙ|*.psd|fpiﾌｧｲﾙ|*.fpi|apdﾌｧｲﾙ|*.apd|bmpﾌｧｲﾙ|*.bmp|jpegﾌｧｲﾙ|*.jpg|pngﾌｧｲﾙ|*.png");
    EXPECT_EQ(app->save_dialog.request.default_ext, "psd");
    EXPECT_EQ(app->brush_open_dialog.request.filter, "fpb|*.fpb");
    EXPECT_EQ(app->brush_save_dialog.request.default_ext, "fpb");
}

using AppRootForm = app_fixture;

TEST_F(AppRootForm, AltAloneReachesTheKeyRoutingAndOpensNoMenu)
{
    start();
    // 18 is Alt and 32 is the space bar. Alt with space would open the window's system menu, so
    // the hook has to report both as handled.
    for (int key : {18, 32}) {
        MSG msg;
        msg.message = WM_SYSKEYDOWN;
        msg.wParam = WPARAM(key);
        bool handled = false;
        form->on_message(msg, handled);
        EXPECT_TRUE(handled);
    }
    EXPECT_EQ(key_state[key_state_alt], 1);
    EXPECT_EQ(key_state[key_state_space], 1);
    // Releasing both keys brings the state back to 0; otherwise the last check could not tell
    // whether the plain WM_KEYDOWN had set it.
    paint::route_key_up(18, 0);
    paint::route_key_up(32, 0);
    MSG other;
    other.message = WM_KEYDOWN;
    other.wParam = 18;
    bool handled = false;
    form->on_message(other, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(key_state[key_state_alt], 0);
}

TEST_F(AppRootForm, LayerPopupPicksAnotherLayerOnly)
{
    start();
    {
        // The inner block destroys the picture while the application and its tile manager still
        // exist.
        paint::Pic pic(paint::get_tile_mgr(), 64, 64);
        paint::Layer* bottom = pic.new_layer(0, "bottom");
        paint::Layer* top = pic.new_layer(1, "top");
        pic.set_current_layer(top);
        int shown = -1;
        int choose = 0;
        // Returning null means that nothing was picked, which is also the outcome when the index
        // lies past the end of the menu.
        paint::popup_menu_runner = [&](TMenuItem* menu, int, int) -> TMenuItem* {
            shown = menu->Count();
            return choose < menu->Count() ? menu->Items(choose) : nullptr;
        };
        form->popup_layer_menu({top, bottom}, 10, 10);  // the current one
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(pic.current_layer(), top);
        EXPECT_EQ(form->layer_popup->Items(0)->Caption, "top");
        choose = 1;
        form->popup_layer_menu({top, bottom}, 10, 10);
        EXPECT_EQ(pic.current_layer(), bottom);
        // The runner is still called for an empty list, as shown drops to 0, and its null result
        // leaves the current layer alone.
        form->popup_layer_menu({}, 10, 10);
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(pic.current_layer(), bottom);
        paint::popup_menu_runner = nullptr;
    }
}

}  // namespace
}  // namespace app_test
