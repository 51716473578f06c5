// The command set, the enabling rules and the dispatcher: which object or
// range answers, what runs, which sound plays, and that a failing command
// ends in one "Unknown Error" with the picture's bracket closed.
#include <stdexcept>

#include "app/app_registry.h"
#include "app/commands.h"
#include "document_fixture.h"
#include "foundation/command_ids.h"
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

// Needs no start() and no picture: find() answers from the identifier alone. It runs as a plain
// TEST, so the disabled merge at the end is asked with no active document.
TEST(CommandSet, RegistersEveryObjectUnderItsName)
{
    const std::vector<std::pair<int, const char*>> objects = {
        {cmd::new_image, "new"}, {cmd::new_image_from_preset, "new2"}, {cmd::open, "open"}, {cmd::save, "save"}, {cmd::save_as, "save as"},
        {cmd::save_web_as, "save web as"}, {cmd::undo, "undo"}, {cmd::redo, "redo"}, {cmd::copy, "copy clipboard"},
        {cmd::copy_with_alpha, "copy clipboard with alpha"}, {cmd::cut, "cut"}, {cmd::erase, "erase"}, {cmd::paste, "paste clipboard"},
        {cmd::paste_with_alpha, "paste clipboard with alpha"}, {cmd::fill, "fill"}, {cmd::new_layer, "new layer"}, {cmd::new_folder, "new group"},
        {cmd::clear_layer, "clear layer"}, {cmd::duplicate_layer, "duplicate layer"}, {cmd::duplicate_folder, "duplicate folder"},
        {cmd::duplicate_folder_visible_only, "duplicate folder visible"}, {cmd::delete_layer, "delete layer"}, {cmd::merge_down, "merge down layer"},
        {cmd::dry_layer, "dry layer"}, {cmd::extract_line, "extract line"}, {cmd::mirror_layer_vertically, "v reverse layer"}, {cmd::mirror_layer_horizontally, "h reverse layer"},
        {cmd::select_all, "select all"}, {cmd::deselect, "deselect"}, {cmd::invert_selection, "select inverse"}, {cmd::expand_selection, "select expand"},
        {cmd::contract_selection, "select contract"}, {cmd::expand_selection_1px, "select expand 1px"}, {cmd::contract_selection_1px, "select contract 1px"},
        {cmd::show_selection, "show select"}};
    for (const auto& [id, name] : objects) {
        // A missing object has to stop the test here, because the name check on the next line goes
        // through the pointer.
        const paint::Command* command = AppCommandSet::find(id);
        ASSERT_NE(command, nullptr) << std::hex << id;
        EXPECT_EQ(command->name(), name);
    }
    // Range commands have no object.
    for (int id : {cmd::canvas_size, cmd::brush_tool, 0x8000, 0, 0x82FF})
        EXPECT_EQ(AppCommandSet::find(id), nullptr) << std::hex << id;
    // Found without any picture, and then disabled.
    ASSERT_NE(AppCommandSet::find(cmd::merge_down), nullptr);
    // find() and enabled() are separate questions. A caller has to ask both, since a non-null
    // command does not mean that it may run.
    EXPECT_FALSE(AppCommandSet::find(cmd::merge_down)->enabled());
}

using Commands = document_fixture;

// Sets the fake view's held flag by hand and asks the same identifiers with it on and off. Undo
// then runs once, to show that the enabled state follows the undo list.
TEST_F(Commands, UndoWaitsWhileTheButtonIsHeldOnTheActiveView)
{
    start();
    new_picture();
    // Gives undo its one record. After a single undo the command is off again and redo is on, so
    // new_picture leaves no undo step of its own.
    exec_cmd(cmd::new_layer);
    EXPECT_TRUE(is_cmd_enabled(cmd::undo));
    active()->left_held_ = true;
    // The list mixes command objects (undo, new_layer, save) with brush_tool, which has no object.
    // The held button must therefore block both ways of answering.
    for (int id : {cmd::undo, cmd::new_layer, cmd::brush_tool, cmd::save})
        EXPECT_FALSE(is_cmd_enabled(id)) << std::hex << id;
    active()->left_held_ = false;
    EXPECT_TRUE(is_cmd_enabled(cmd::undo));
    // The counter is a namespace-level variable that earlier tests may have raised, so the check
    // compares a difference and not a fixed number.
    const int before = paint::undo_command_count;
    exec_cmd(cmd::undo);
    EXPECT_EQ(paint::undo_command_count, before + 1);
    EXPECT_FALSE(is_cmd_enabled(cmd::undo));
    EXPECT_TRUE(is_cmd_enabled(cmd::redo));
}

// Changes one layer's flags in place and asks the mirror commands after each change, then goes on
// with a folder in the same picture. The steps build on one another and cannot be reordered
// freely.
TEST_F(Commands, LayerRulesFollowTheCurrentLayersKind)
{
    start();
    paint::Pic* pic = new_picture();
    paint::Layer* layer = pic->current_layer();
    // Mirroring asks only for a plain layer, even while the canvas is busy.
    active()->left_held_ = true;
    // make puts the shared layer into the state to be tested, and mirror is the answer expected
    // from both mirror commands.
    struct kind_case {
        const char* kind;
        std::function<void()> make;
        bool mirror;
    };
    // Order matters, as the lambdas edit the same layer. The stroke case sets vector_mark, and the
    // vector case clears it again before setting vector_flag, so that each refusal is due to one
    // flag.
    const std::vector<kind_case> cases = {
        {"ordinary", [] {}, true},
        {"stroke layer", [&] { layer->vector_mark = 1; }, false},
        {"vector layer", [&] { layer->vector_mark = 0, layer->vector_flag = 1; }, false},
    };
    for (const kind_case& c : cases) {
        c.make();
        EXPECT_EQ(is_cmd_enabled(cmd::mirror_layer_vertically), c.mirror) << c.kind;
        EXPECT_EQ(is_cmd_enabled(cmd::mirror_layer_horizontally), c.mirror) << c.kind;
    }
    // vector_mark was already cleared by the last case. With this flag gone too, the layer is
    // ordinary again for the folder checks.
    layer->vector_flag = 0;
    active()->left_held_ = false;
    // Folder duplicates need a folder; a folder cannot be mirrored.
    EXPECT_FALSE(is_cmd_enabled(cmd::duplicate_folder));
    EXPECT_FALSE(is_cmd_enabled(cmd::duplicate_folder_visible_only));
    exec_cmd(cmd::new_folder);
    paint::Layer* folder = pic->current_layer();
    // The index checks below hold only for an open folder, so anything else ends the test here.
    ASSERT_TRUE(folder->is_open_folder());
    EXPECT_TRUE(is_cmd_enabled(cmd::duplicate_folder));
    EXPECT_FALSE(is_cmd_enabled(cmd::mirror_layer_vertically));
    // A new layer in an open folder becomes its top member, at the folder's
    // own index.
    const int folder_index = pic->layer_index(folder);
    // Example: with the folder at index 1, the new layer takes index 1 and the folder moves up to
    // 2. The following new layer then goes to 2, directly over the first one.
    exec_cmd(cmd::new_layer);
    paint::Layer* added = pic->current_layer();
    EXPECT_NE(added, folder);
    EXPECT_EQ(pic->layer_index(added), folder_index);
    EXPECT_EQ(pic->layer_index(folder), folder_index + 1);
    // Above an ordinary layer it goes directly over it.
    exec_cmd(cmd::new_layer);
    EXPECT_EQ(pic->layer_index(pic->current_layer()), folder_index + 1);
}

// Zero and 0x8000 differ in the enabling rule, the first being enabled and the second not, yet
// running either has no visible effect: no sound and no message box.
TEST_F(Commands, NothingForZeroOrTheEmptyIdentifier)
{
    start();
    new_picture();
    EXPECT_TRUE(is_cmd_enabled(0));
    EXPECT_FALSE(is_cmd_enabled(0x8000));
    std::vector<std::string> played;
    // Replaces the real output with a recorder, so that the test can look at the paths that would
    // have been played.
    paint::sound_output = [&](const AnsiString& path, bool) { played.emplace_back(path.c_str()); };
    paint::sound_folder = "wav";
    exec_cmd(0);
    exec_cmd(0x8000);
    paint::sound_folder = "";
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(screen().modal_log().empty());
}

// Makes a tool command throw from inside the application and checks what the dispatcher leaves
// behind: one message box, debug output with the reason, and a command_id back at 0.
TEST_F(Commands, AFailingCommandShowsOneUnknownErrorAndClosesTheBracket)
{
    start();
    paint::Pic* pic = new_picture();
    // Starts at -1, a value distinct from both 0 and the eraser's identifier, so a hook that never
    // ran cannot pass for an open or a closed bracket.
    int bracket_during_call = -1;
    // view_app calls this hook before the real tool selection. It can therefore read command_id
    // while the command is running, and its exception comes up through the dispatcher like that of
    // any failing command.
    vapp()->on_select_tool = [&](short) {
        bracket_during_call = pic->command_id;
        throw std::runtime_error("tool failed");
    };
    // The expectation is queued before the command runs, because the box is answered during
    // exec_cmd. The later count of 0 left proves that it was shown.
    screen().expect_message_box("Unknown Error", 1);
    test::debug_capture debug;
    exec_cmd(cmd::eraser_tool);
    // The box says nothing more; the debug output says what and where.
    EXPECT_TRUE(debug.contains("\"tool failed\"")) << debug.lines.size();
    EXPECT_TRUE(debug.contains("command_dispatch.cpp"));
    EXPECT_EQ(bracket_during_call, cmd::eraser_tool);
    // The bracket held the eraser's identifier during the call. A value left here after the throw
    // would make the picture look as if a command were still running.
    EXPECT_EQ(pic->command_id, 0);
    EXPECT_EQ(screen().expectations_left(), 0u);
    // A command object whose work is not there yet fails the same way.
    screen().expect_message_box("Unknown Error", 1);
    exec_cmd(cmd::save_web_as);
    // Two failures and two boxes in the log: neither command reported its error twice.
    EXPECT_EQ(screen().modal_log().size(), 2u);
}

// Follows one list of played paths through a disabled command, command objects and a tool command.
// Each comparison covers the whole list, so an extra sound fails as well as a missing one.
TEST_F(Commands, EventSoundsComeFromTheSoundFolder)
{
    start();
    std::vector<std::string> played;
    paint::sound_output = [&](const AnsiString& path, bool synchronous) {
        // Checked inside the recorder, so it applies to each sound of the test: events ask for
        // playback that does not wait.
        EXPECT_FALSE(synchronous);
        played.emplace_back(path.c_str());
    };
    // A disabled command object plays nothing: save without a view.
    paint::sound_folder = "wav";
    exec_cmd(cmd::save);
    EXPECT_TRUE(played.empty());
    new_picture();
    exec_cmd(cmd::new_layer);
    paint::sound_folder = "";
    // Takes the new layer back, which the redo below needs. The next check shows that this undo
    // added no path.
    exec_cmd(cmd::undo);
    EXPECT_EQ(played, std::vector<std::string>{folder.path() + "/wav/new_layer.wav"});
    paint::sound_folder = "wav";
    exec_cmd(cmd::redo);
    exec_cmd(cmd::undo);
    // A tool change has its sound too, named like those of the command objects and found in the
    // same folder.
    exec_cmd(cmd::zoom_tool);
    paint::sound_folder = "";
    EXPECT_EQ(played, (std::vector<std::string>{folder.path() + "/wav/new_layer.wav", folder.path() + "/wav/redo.wav",
                                                folder.path() + "/wav/undo.wav", folder.path() + "/wav/zoom_tool.wav"}));
}

// Asks a function of the identifier alone, without an application. The hexadecimal rows probe
// range edges: 0x8BFE is not recorded but its neighbour 0x8BFF is, and 0x9000 and 0x90FE are both
// left out. Zero counts as recorded although running it does nothing.
TEST(CommandDispatch, RecordedCommands)
{
    const std::vector<std::pair<int, bool>> cases = {
        {cmd::save, true}, {cmd::brush_tool, true}, {cmd::version_info, true}, {cmd::sample_brush_weak_correction, true}, {cmd::crop_to_division, true}, {cmd::first_script_entry, true},
        {0x8B00, false}, {0x8BFE, false}, {0x8BFF, true}, {cmd::brush_window, false}, {0x9000, false}, {0x90FE, false},
        {cmd::brush_size_up, false}, {0xA000, true}, {0, true}};
    for (const auto& [id, recorded] : cases)
        EXPECT_EQ(paint::is_recorded_cmd(id), recorded) << std::hex << id;
}

TEST_F(Commands, VectorLayerLocksWhatItDoesNotAdmit)
{
    start();
    paint::Pic* pic = new_picture();
    paint::Layer* layer = pic->current_layer();
    // The two flags are the expected enabled states of the same command on an ordinary and on a
    // vector layer.
    struct lock_case {
        int id;
        bool ordinary, vector;
    };
    // Rows with two false values, 0x8CFF and 0x9000, are off for either kind, so their refusal is
    // not due to the vector lock. Brush, freehand and fill stay on for both.
    const std::vector<lock_case> cases = {
        {cmd::brush_tool, true, true}, {cmd::eraser_tool, true, false}, {0xA000, true, false}, {cmd::brush_freehand, true, true},
        {cmd::brush_line, true, false}, {0x9B00, true, false}, {0x8C00, true, false}, {0x8CFF, false, false},
        {cmd::fill, true, true}, {cmd::sample_brush_weak_correction, true, false}, {0x9F10, true, false}, {0x9000, false, false}};
    for (const lock_case& c : cases) {
        // The previous row left the flag at 1, so it has to be cleared before the ordinary state
        // is asked.
        layer->vector_flag = 0;
        EXPECT_EQ(is_cmd_enabled(c.id), c.ordinary) << std::hex << c.id;
        layer->vector_flag = 1;
        EXPECT_EQ(is_cmd_enabled(c.id), c.vector) << std::hex << c.id;
    }
    // Fill is decided by its own rule: a hidden current layer disables it
    // whatever the layer's kind.
    layer->visible = 0;
    // The loop ended with vector_flag at 1, a state in which fill was enabled. Visibility is thus
    // the one thing that changed before this refusal.
    EXPECT_FALSE(is_cmd_enabled(cmd::fill));
}

TEST_F(Commands, ToolGroupSelectsToolsAndBrushModes)
{
    start();
    new_picture();
    // Tool numbers do not follow the order of the commands, so the mapping is spelled out. The
    // last row matters below: it leaves tool 29 selected.
    const std::vector<std::pair<int, short>> tools = {
        {cmd::brush_tool, 2}, {cmd::eraser_tool, 3}, {cmd::selection_brush_tool, 5}, {cmd::selection_eraser_tool, 6}, {cmd::eyedropper_tool, 11}, {cmd::bucket_tool, 8}, {cmd::magic_wand_tool, 7}, {cmd::lasso_tool, 13},
        {cmd::shape_tool, 15}, {cmd::gradation_tool, 17}, {cmd::hand_tool, 1}, {cmd::zoom_tool, 9}, {cmd::rotate_tool, 10}, {cmd::move_tool, 4}, {cmd::path_tool, 12},
        {cmd::vector_tool, 16}, {cmd::panel_guide_tool, 29}};
    for (const auto& [id, tool] : tools) {
        exec_cmd(id);
        EXPECT_EQ(paint::get_current_tool(), tool) << std::hex << id;
        // The application and the active view each keep the tool. A change that reached only one
        // of them would let the canvas act with another tool than the one reported.
        EXPECT_EQ(active()->tool_, tool) << std::hex << id;
    }
    for (int mode = 1; mode <= 6; ++mode) {
        // The mode is the offset from 0x8CA0: 0x8CA3 selects mode 3. The loop ends on mode 6,
        // which the next block expects unchanged.
        exec_cmd(0x8CA0 + mode);
        EXPECT_EQ(paint::get_brush_sub_mode(), mode);
    }
    // An identifier of the group without a tool changes nothing.
    exec_cmd(0x8C99);
    EXPECT_EQ(paint::get_current_tool(), 29);
    EXPECT_EQ(paint::get_brush_sub_mode(), 6);
    active()->left_held_ = true;
    exec_cmd(cmd::brush_tool);
    // The brush would be tool 2. Still 29 means that exec_cmd applies the enabling rule itself and
    // does not rely on its caller to ask first.
    EXPECT_EQ(paint::get_current_tool(), 29);
}

TEST_F(Commands, SelectionCommandsAndTheOutlineSwitch)
{
    start();
    paint::Pic* pic = new_picture();
    // The same six commands are asked before and after select_all, so the selection is what turns
    // them on.
    for (int id : {cmd::deselect, cmd::invert_selection, cmd::copy, cmd::cut, cmd::erase, cmd::expand_selection_1px})
        EXPECT_FALSE(is_cmd_enabled(id)) << std::hex << id;
    exec_cmd(cmd::select_all);
    EXPECT_TRUE(pic->selection_exists);
    for (int id : {cmd::deselect, cmd::invert_selection, cmd::copy, cmd::cut, cmd::erase, cmd::expand_selection_1px})
        EXPECT_TRUE(is_cmd_enabled(id)) << std::hex << id;
    exec_cmd(cmd::deselect);
    EXPECT_FALSE(pic->selection_exists);
    // The outline switch is a global setting. The test compares with the value it found and
    // toggles twice, which leaves the setting as it was for later tests.
    const bool shown = paint::selection_outline_shown;
    exec_cmd(cmd::show_selection);
    EXPECT_EQ(paint::selection_outline_shown, !shown);
    exec_cmd(cmd::show_selection);
    EXPECT_EQ(paint::selection_outline_shown, shown);
}

// A tool key held past the switch time lends its tool: on release the
// tool chosen before comes back. B selects the brush by default.
TEST_F(Commands, HeldToolKeysLendTheirTool)
{
    start();
    new_picture();
    // A global setting that the cases overwrite. It is put back at the end.
    const int saved_threshold = paint::temp_tool_switch_ms;
    std::vector<std::string> played;
    paint::sound_output = [&](const AnsiString& path, bool) { played.emplace_back(path.c_str()); };
    paint::sound_folder = "wav";
    struct hold_case {
        int threshold;
        std::uint32_t held;
        short after_release;
    };
    // With a threshold of 500, a hold of 600 brings tool 3 back, while 100 keeps the brush, tool
    // 2. With a threshold of 1000000 even 600 counts as short and the brush stays.
    const std::vector<hold_case> cases = {{500, 600, 3}, {500, 100, 2}, {1000000, 600, 2}};
    for (const hold_case& c : cases) {
        paint::temp_tool_switch_ms = c.threshold;
        // Selects tool 3 directly, so each case starts from a known tool other than the brush.
        // Sounds recorded up to here are dropped on the next line.
        app()->select_tool(3);
        played.clear();
        paint::route_key_down('B', 0);
        EXPECT_EQ(paint::get_current_tool(), 2);
        // The key's auto-repeats run nothing more.
        for (int repeat = 0; repeat < 3; ++repeat) {
            // Repeats arrive at quarters of the hold: for 600 at 150, 300 and 450.
            screen().advance(c.held / 4);
            paint::route_key_down('B', 0);
        }
        EXPECT_EQ(played, std::vector<std::string>{folder.path() + "/wav/brush_tool.wav"});
        // Advances by what is left, 600 - 450 = 150 in the first case, so the total equals held
        // even when it does not divide by four.
        screen().advance(c.held - 3 * (c.held / 4));
        paint::route_key_up('B', 0);
        EXPECT_EQ(paint::get_current_tool(), c.after_release) << c.threshold << " " << c.held;
    }
    // After a short hold the next command key runs its command.
    paint::temp_tool_switch_ms = 500;
    // The last case left the brush selected, so reaching tool 3 proves that E ran and that the
    // released B no longer holds anything back.
    paint::route_key_down('E', 0);
    EXPECT_EQ(paint::get_current_tool(), 3);
    paint::route_key_up('E', 0);
    paint::temp_tool_switch_ms = saved_threshold;
    paint::sound_folder = "";
}

// Sends one pixel through copy and paste and reads it back from the new layer. The picture is 70
// wide, so its second tile column starts at x = 64 and has six columns inside the canvas.
TEST_F(Commands, CopyThenPasteMakesALayerByTheCopyRule)
{
    start();
    paint::Pic* pic = new_picture(70, 40);
    paint::Layer* first = pic->current_layer();
    // An opaque red pixel beyond the first tile column.
    auto* tile = first->base_tile(1, 0);
    // The tile needs its pixel storage before the writer below is set on it.
    app()->tile_mgr->alloc(tile);
    paint::t_tile_w<64, 4> w(tile);
    // Clears the whole tile, 64 * 64 * 4 = 16384 bytes, so that the red pixel is the one thing
    // painted.
    std::fill(w.pixels, w.pixels + 64 * 64 * 4, 0);
    // Row 5, column 2 of the tile. As the tile starts at x = 64, this is picture pixel (66, 5),
    // the one read back after the paste.
    unsigned char* red = w.pixels + (5 * 64 + 2) * 4;
    red[2] = 255, red[3] = 255;
    EXPECT_FALSE(is_cmd_enabled(cmd::copy));
    exec_cmd(cmd::select_all);
    exec_cmd(cmd::copy);
    ASSERT_TRUE(is_cmd_enabled(cmd::paste));
    exec_cmd(cmd::paste);
    ASSERT_EQ(pic->layer_count(), 2);
    paint::Layer* pasted = pic->layer_at(1);
    EXPECT_EQ(pic->current_layer(), pasted);
    const paint::layer_pixel copied = paint::get_layer_pixel(pasted, 66, 5);
    EXPECT_EQ(copied.red, 255);
    // The copy rule lowers full opacity by one: alpha 255 goes in and 254 comes out, while red
    // stays 255.
    EXPECT_EQ(copied.alpha, 254);
    EXPECT_EQ(paint::get_layer_pixel(pasted, 10, 10).alpha, 0);
    EXPECT_TRUE(screen().modal_log().empty());
}

}  // namespace
}  // namespace app_test
