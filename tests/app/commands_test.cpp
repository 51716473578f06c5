// The command set, the enabling rules and the dispatcher: which object or
// range answers, what runs, which sound plays, and that a failing command
// ends in one "Unknown Error" with the picture's bracket closed.
#include <stdexcept>

#include "app/app_registry.h"
#include "app/commands.h"
#include "document_fixture.h"
#include "foundation/settings/setting_values.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_mgr.h"
#include "support/debug_capture.h"

namespace app_test {
namespace {

using paint::AppCommandSet;
using paint::exec_cmd;
using paint::is_cmd_enabled;

TEST(CommandSet, RegistersEveryObjectUnderItsName)
{
    const std::vector<std::pair<int, const char*>> objects = {
        {0x8201, "new"}, {0x8205, "new2"}, {0x8202, "open"}, {0x8203, "save"}, {0x8204, "save as"},
        {0x8206, "save web as"}, {0x8301, "undo"}, {0x8302, "redo"}, {0x8311, "copy clipboard"},
        {0x8326, "copy clipboard with alpha"}, {0x8312, "cut"}, {0x8314, "erase"}, {0x8313, "paste clipboard"},
        {0x8325, "paste clipboard with alpha"}, {0x830A, "fill"}, {0x8501, "new layer"}, {0x8539, "new group"},
        {0x850A, "clear layer"}, {0x8502, "duplicate layer"}, {0x8517, "duplicate folder"},
        {0x8518, "duplicate folder visible"}, {0x8503, "delete layer"}, {0x8504, "merge down layer"},
        {0x8552, "dry layer"}, {0x8510, "extract line"}, {0x8512, "v reverse layer"}, {0x8511, "h reverse layer"},
        {0x8601, "select all"}, {0x8602, "deselect"}, {0x8603, "select inverse"}, {0x8610, "select expand"},
        {0x8611, "select contract"}, {0x8630, "select expand 1px"}, {0x8631, "select contract 1px"},
        {0x8613, "show select"}};
    for (const auto& [id, name] : objects) {
        const paint::Command* command = AppCommandSet::find(id);
        ASSERT_NE(command, nullptr) << std::hex << id;
        EXPECT_EQ(command->name(), name);
    }
    // Range commands have no object.
    for (int id : {0x8401, 0x8C01, 0x8000, 0, 0x82FF})
        EXPECT_EQ(AppCommandSet::find(id), nullptr) << std::hex << id;
    // Found without any picture, and then disabled.
    ASSERT_NE(AppCommandSet::find(0x8504), nullptr);
    EXPECT_FALSE(AppCommandSet::find(0x8504)->enabled());
}

using Commands = document_fixture;

TEST_F(Commands, UndoWaitsWhileTheButtonIsHeldOnTheActiveView)
{
    start();
    new_picture();
    exec_cmd(0x8501);
    EXPECT_TRUE(is_cmd_enabled(0x8301));
    active()->left_held_ = true;
    for (int id : {0x8301, 0x8501, 0x8C01, 0x8203})
        EXPECT_FALSE(is_cmd_enabled(id)) << std::hex << id;
    active()->left_held_ = false;
    EXPECT_TRUE(is_cmd_enabled(0x8301));
    const int before = paint::undo_command_count;
    exec_cmd(0x8301);
    EXPECT_EQ(paint::undo_command_count, before + 1);
    EXPECT_FALSE(is_cmd_enabled(0x8301));
    EXPECT_TRUE(is_cmd_enabled(0x8302));
}

TEST_F(Commands, LayerRulesFollowTheCurrentLayersKind)
{
    start();
    paint::Pic* pic = new_picture();
    paint::Layer* layer = pic->current_layer();
    // Mirroring asks only for a plain layer, even while the canvas is busy.
    active()->left_held_ = true;
    struct kind_case {
        const char* kind;
        std::function<void()> make;
        bool mirror;
    };
    const std::vector<kind_case> cases = {
        {"ordinary", [] {}, true},
        {"stroke layer", [&] { layer->vector_mark = 1; }, false},
        {"vector layer", [&] { layer->vector_mark = 0, layer->vector_flag = 1; }, false},
    };
    for (const kind_case& c : cases) {
        c.make();
        EXPECT_EQ(is_cmd_enabled(0x8512), c.mirror) << c.kind;
        EXPECT_EQ(is_cmd_enabled(0x8511), c.mirror) << c.kind;
    }
    layer->vector_flag = 0;
    active()->left_held_ = false;
    // Folder duplicates need a folder; a folder cannot be mirrored.
    EXPECT_FALSE(is_cmd_enabled(0x8517));
    EXPECT_FALSE(is_cmd_enabled(0x8518));
    exec_cmd(0x8539);
    paint::Layer* folder = pic->current_layer();
    ASSERT_TRUE(folder->is_open_folder());
    EXPECT_TRUE(is_cmd_enabled(0x8517));
    EXPECT_FALSE(is_cmd_enabled(0x8512));
    // A new layer in an open folder becomes its top member, at the folder's
    // own index.
    const int folder_index = pic->layer_index(folder);
    exec_cmd(0x8501);
    paint::Layer* added = pic->current_layer();
    EXPECT_NE(added, folder);
    EXPECT_EQ(pic->layer_index(added), folder_index);
    EXPECT_EQ(pic->layer_index(folder), folder_index + 1);
    // Above an ordinary layer it goes directly over it.
    exec_cmd(0x8501);
    EXPECT_EQ(pic->layer_index(pic->current_layer()), folder_index + 1);
}

TEST_F(Commands, NothingForZeroOrTheEmptyIdentifier)
{
    start();
    new_picture();
    EXPECT_TRUE(is_cmd_enabled(0));
    EXPECT_FALSE(is_cmd_enabled(0x8000));
    std::vector<std::string> played;
    paint::sound_output = [&](const AnsiString& path, bool) { played.emplace_back(path.c_str()); };
    paint::sound_folder = "wav";
    exec_cmd(0);
    exec_cmd(0x8000);
    paint::sound_folder = "";
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(screen().modal_log().empty());
}

TEST_F(Commands, AFailingCommandShowsOneUnknownErrorAndClosesTheBracket)
{
    start();
    paint::Pic* pic = new_picture();
    int bracket_during_call = -1;
    vapp()->on_select_tool = [&](short) {
        bracket_during_call = pic->command_id;
        throw std::runtime_error("tool failed");
    };
    screen().expect_message_box("Unknown Error", 1);
    test::debug_capture debug;
    exec_cmd(0x8C02);
    // The box says nothing more; the debug output says what and where.
    EXPECT_TRUE(debug.contains("\"tool failed\"")) << debug.lines.size();
    EXPECT_TRUE(debug.contains("command_dispatch.cpp"));
    EXPECT_EQ(bracket_during_call, 0x8C02);
    EXPECT_EQ(pic->command_id, 0);
    EXPECT_EQ(screen().expectations_left(), 0u);
    // A command object whose work is not there yet fails the same way.
    screen().expect_message_box("Unknown Error", 1);
    exec_cmd(0x8206);
    EXPECT_EQ(screen().modal_log().size(), 2u);
}

TEST_F(Commands, EventSoundsComeFromTheSoundFolder)
{
    start();
    std::vector<std::string> played;
    paint::sound_output = [&](const AnsiString& path, bool synchronous) {
        EXPECT_FALSE(synchronous);
        played.emplace_back(path.c_str());
    };
    // A disabled command object plays nothing: save without a view.
    paint::sound_folder = "wav";
    exec_cmd(0x8203);
    EXPECT_TRUE(played.empty());
    new_picture();
    exec_cmd(0x8501);
    paint::sound_folder = "";
    exec_cmd(0x8301);
    EXPECT_EQ(played, std::vector<std::string>{folder.path() + "/wav/new_layer.wav"});
    paint::sound_folder = "wav";
    exec_cmd(0x8302);
    exec_cmd(0x8301);
    exec_cmd(0x8C31);
    paint::sound_folder = "";
    EXPECT_EQ(played, (std::vector<std::string>{folder.path() + "/wav/new_layer.wav", folder.path() + "/wav/redo.wav",
                                                folder.path() + "/wav/undo.wav", folder.path() + "/wav/zoom_tool.wav"}));
}

TEST(CommandDispatch, RecordedCommands)
{
    const std::vector<std::pair<int, bool>> cases = {
        {0x8203, true}, {0x8C01, true}, {0x8E10, true}, {0x8901, true}, {0x9060, true}, {0x9100, true},
        {0x8B00, false}, {0x8BFE, false}, {0x8BFF, true}, {0x8D01, false}, {0x9000, false}, {0x90FE, false},
        {0x9011, false}, {0xA000, true}, {0, true}};
    for (const auto& [id, recorded] : cases)
        EXPECT_EQ(paint::is_recorded_cmd(id), recorded) << std::hex << id;
}

TEST_F(Commands, VectorLayerLocksWhatItDoesNotAdmit)
{
    start();
    paint::Pic* pic = new_picture();
    paint::Layer* layer = pic->current_layer();
    struct lock_case {
        int id;
        bool ordinary, vector;
    };
    const std::vector<lock_case> cases = {
        {0x8C01, true, true}, {0x8C02, true, false}, {0xA000, true, false}, {0x8CA1, true, true},
        {0x8CA2, true, false}, {0x9B00, true, false}, {0x8C00, true, false}, {0x8CFF, false, false},
        {0x830A, true, true}, {0x8901, true, false}, {0x9F10, true, false}, {0x9000, false, false}};
    for (const lock_case& c : cases) {
        layer->vector_flag = 0;
        EXPECT_EQ(is_cmd_enabled(c.id), c.ordinary) << std::hex << c.id;
        layer->vector_flag = 1;
        EXPECT_EQ(is_cmd_enabled(c.id), c.vector) << std::hex << c.id;
    }
    // Fill is decided by its own rule: a hidden current layer disables it
    // whatever the layer's kind.
    layer->visible = 0;
    EXPECT_FALSE(is_cmd_enabled(0x830A));
}

TEST_F(Commands, ToolGroupSelectsToolsAndBrushModes)
{
    start();
    new_picture();
    const std::vector<std::pair<int, short>> tools = {
        {0x8C01, 2}, {0x8C02, 3}, {0x8C03, 5}, {0x8C04, 6}, {0x8C10, 11}, {0x8C20, 8}, {0x8C21, 7}, {0x8C22, 13},
        {0x8C23, 15}, {0x8C24, 17}, {0x8C30, 1}, {0x8C31, 9}, {0x8C32, 10}, {0x8C40, 4}, {0x8C50, 12},
        {0x8C51, 16}, {0x8C60, 29}};
    for (const auto& [id, tool] : tools) {
        exec_cmd(id);
        EXPECT_EQ(paint::get_current_tool(), tool) << std::hex << id;
        EXPECT_EQ(active()->tool_, tool) << std::hex << id;
    }
    for (int mode = 1; mode <= 6; ++mode) {
        exec_cmd(0x8CA0 + mode);
        EXPECT_EQ(paint::get_brush_sub_mode(), mode);
    }
    // An identifier of the group without a tool changes nothing.
    exec_cmd(0x8C99);
    EXPECT_EQ(paint::get_current_tool(), 29);
    EXPECT_EQ(paint::get_brush_sub_mode(), 6);
    active()->left_held_ = true;
    exec_cmd(0x8C01);
    EXPECT_EQ(paint::get_current_tool(), 29);
}

TEST_F(Commands, SelectionCommandsAndTheOutlineSwitch)
{
    start();
    paint::Pic* pic = new_picture();
    for (int id : {0x8602, 0x8603, 0x8311, 0x8312, 0x8314, 0x8630})
        EXPECT_FALSE(is_cmd_enabled(id)) << std::hex << id;
    exec_cmd(0x8601);
    EXPECT_TRUE(pic->selection_exists);
    for (int id : {0x8602, 0x8603, 0x8311, 0x8312, 0x8314, 0x8630})
        EXPECT_TRUE(is_cmd_enabled(id)) << std::hex << id;
    exec_cmd(0x8602);
    EXPECT_FALSE(pic->selection_exists);
    const bool shown = paint::selection_outline_shown;
    exec_cmd(0x8613);
    EXPECT_EQ(paint::selection_outline_shown, !shown);
    exec_cmd(0x8613);
    EXPECT_EQ(paint::selection_outline_shown, shown);
}

// A tool key held past the switch time lends its tool: on release the
// tool chosen before comes back. B selects the brush by default.
TEST_F(Commands, HeldToolKeysLendTheirTool)
{
    start();
    new_picture();
    const int saved_threshold = paint::temp_tool_switch_ms;
    std::vector<std::string> played;
    paint::sound_output = [&](const AnsiString& path, bool) { played.emplace_back(path.c_str()); };
    paint::sound_folder = "wav";
    struct hold_case {
        int threshold;
        std::uint32_t held;
        short after_release;
    };
    const std::vector<hold_case> cases = {{500, 600, 3}, {500, 100, 2}, {1000000, 600, 2}};
    for (const hold_case& c : cases) {
        paint::temp_tool_switch_ms = c.threshold;
        app()->select_tool(3);
        played.clear();
        paint::route_key_down('B', 0);
        EXPECT_EQ(paint::get_current_tool(), 2);
        // The key's auto-repeats run nothing more.
        for (int repeat = 0; repeat < 3; ++repeat) {
            screen().advance(c.held / 4);
            paint::route_key_down('B', 0);
        }
        EXPECT_EQ(played, std::vector<std::string>{folder.path() + "/wav/brush_tool.wav"});
        screen().advance(c.held - 3 * (c.held / 4));
        paint::route_key_up('B', 0);
        EXPECT_EQ(paint::get_current_tool(), c.after_release) << c.threshold << " " << c.held;
    }
    // After a short hold the next command key runs its command.
    paint::temp_tool_switch_ms = 500;
    paint::route_key_down('E', 0);
    EXPECT_EQ(paint::get_current_tool(), 3);
    paint::route_key_up('E', 0);
    paint::temp_tool_switch_ms = saved_threshold;
    paint::sound_folder = "";
}

TEST_F(Commands, CopyThenPasteMakesALayerByTheCopyRule)
{
    start();
    paint::Pic* pic = new_picture(70, 40);
    paint::Layer* first = pic->current_layer();
    // An opaque red pixel beyond the first tile column.
    paint::tile_record* tile = first->base_tile(1, 0);
    app()->tile_mgr->alloc(tile);
    paint::t_tile_w<64, 4> w(tile);
    std::fill(w.pixels, w.pixels + 64 * 64 * 4, 0);
    unsigned char* red = w.pixels + (5 * 64 + 2) * 4;
    red[2] = 255, red[3] = 255;
    EXPECT_FALSE(is_cmd_enabled(0x8311));
    exec_cmd(0x8601);
    exec_cmd(0x8311);
    ASSERT_TRUE(is_cmd_enabled(0x8313));
    exec_cmd(0x8313);
    ASSERT_EQ(pic->layer_count(), 2);
    paint::Layer* pasted = pic->layer_at(1);
    EXPECT_EQ(pic->current_layer(), pasted);
    const paint::layer_pixel copied = paint::get_layer_pixel(pasted, 66, 5);
    EXPECT_EQ(copied.red, 255);
    EXPECT_EQ(copied.alpha, 254);
    EXPECT_EQ(paint::get_layer_pixel(pasted, 10, 10).alpha, 0);
    EXPECT_TRUE(screen().modal_log().empty());
}

}  // namespace
}  // namespace app_test
