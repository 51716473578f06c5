// The script functions for commands, pictures and layers, run as snippets
// against small pictures.
#include <array>
#include <cstring>

#include "app/command_dispatch.h"
#include "brush/color_mgr.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"
#include "platform/user/clipboard.h"
#include "script/script_types.h"
#include "script_fixture.h"
#include "ui/tab_set.h"
#include "ui/window_manager.h"

namespace script_test {
namespace {

using namespace AngelScript;
using paint::exec_cmd;

// Registered for scripts as number_of, so that a snippet can print or compare a handle; the tests
// expect -1 where there is no such layer or picture.
int number_of_layer_handle(paint::fas::fp_layer layer) { return layer.handle; }
int number_of_image_handle(paint::fas::fp_image image) { return image.handle; }

// Names from index 0, the bottom layer, upwards, copied so that they stay valid when the picture
// changes.
std::vector<std::string> layer_names(const paint::Pic* picture)
{
    std::vector<std::string> names;
    for (int i = 0; i < picture->layer_count(); ++i)
        names.emplace_back(picture->layer_at(i)->name.c_str());
    return names;
}

// A bottom-up 32-bit DIB: blue, green, red, alpha per pixel, rows of width.
std::vector<unsigned char> dib32(const std::vector<std::array<unsigned char, 4>>& pixels, int width)
{
    // Zeroed first, so that the fields not set below, such as the image size and the colour count,
    // hold 0, which BI_RGB allows.
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    // A positive height marks the rows as bottom-up. The pixel count must be a multiple of width:
    // 40000 pixels at width 200 give 200 rows.
    header.biHeight = LONG(pixels.size()) / width;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    // The pixels follow the header directly, as 32-bit BI_RGB has no colour table, and four bytes
    // a pixel leave no row padding to add.
    std::vector<unsigned char> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (const auto& pixel : pixels)
        bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    return bytes;
}

// Starts the program with its script host and adds number_of, overloaded for layers and pictures,
// to the script functions.
class Api : public script_fixture {
protected:
    void SetUp() override
    {
        script_fixture::SetUp();
        // The base SetUp installs the script registry and this starts the program; host() is used
        // only after both, so the registrations come last.
        start_with_host();
        host()->register_function("int number_of(fp_layer)", asFUNCTION(number_of_layer_handle));
        host()->register_function("int number_of(fp_image)", asFUNCTION(number_of_image_handle));
    }
    // Runs the statements inside main() with i the active picture and l its
    // current layer.
    void run_on_active(const std::string& statements)
    {
        // Both handles are fetched before the statements run, so l still names the old layer after
        // a statement deletes it or adds another.
        run_snippet("void main() { fp_image i = get_active_image(); fp_layer l = get_active_layer(i);\n" + statements +
                    "\n}");
        // Whatever the host printed fails the test. The message is evaluated only on failure, so
        // front() is not reached on an empty list.
        EXPECT_TRUE(printed().empty()) << printed().front();
    }
    // Tests compare this before and after a snippet to count the undo records it made.
    std::size_t undo_depth(paint::Pic* picture) { return std::size_t(picture->undo_list.size()); }
};

// Runs the same command by exec_cmd on one picture and by fp_cmd on an equal one, then compares
// names, current layer and undo records. The twin gets its command first, because the second new
// picture becomes the active one.
TEST_F(Api, FpCmdRunsACommandAsTheMenuDoes)
{
    paint::Pic* twin = new_picture(32, 32);
    const std::size_t fresh = undo_depth(twin);
    exec_cmd(cmd::new_layer);
    paint::Pic* picture = new_picture(32, 32);
    run_on_active("fp_cmd(FP_NEW_LAYER);");
    EXPECT_EQ(layer_names(picture), layer_names(twin));
    EXPECT_EQ(picture->current_layer()->name, twin->current_layer()->name);
    EXPECT_EQ(undo_depth(picture), fresh + 1);
    EXPECT_EQ(undo_depth(twin), fresh + 1);
}

// A folder takes two entries in the list, an end marker below its contents and the folder itself
// above. Moving the layer to index 1 puts it between them, so the order from 0 is marker, layer,
// folder. The snippet walks down from 2 and expects level 0 for the folder and 1 for the other
// two; the indexes 3 and -1 lie outside and give -1.
TEST_F(Api, FoldersAndTheirEndMarkersInTheFlatList)
{
    paint::Pic* picture = new_picture(16, 16);
    paint::Layer* layer = picture->current_layer();
    picture->new_folder(0);
    get_layer_ops(picture)->move_layer(layer, 1);
    ASSERT_EQ(picture->layer_at(0)->kind, paint::layer_kind_folder_end);
    ASSERT_EQ(picture->layer_at(1), layer);
    ASSERT_EQ(picture->layer_at(2)->kind, paint::layer_kind_open_folder);
    run_on_active(
        "say('' + get_layer_count(i));\n"
        "for (int n = 2; n >= 0; n--) { fp_layer x = get_layer(i, n);\n"
        "  say(get_name(x) + ' ' + is_folder(x) + ' ' + is_open_folder(x) + ' ' + get_level(x)); }\n"
        "say('' + number_of(get_layer(i, 3)) + ' ' + number_of(get_layer(i, -1)));");
    const std::string folder_name = picture->layer_at(2)->name.c_str();
    EXPECT_EQ(said(), (std::vector<std::string>{"3", folder_name + " true true 0", "レイヤー1 false false 1",
                                                "</Layer group> false false 1", "-1 -1"}));
}

// 300 is stored as 300 - 256 = 44. Three changes in a row to the same layer leave a single undo
// record and the last value.
TEST_F(Api, OpacityKeepsItsLowByteAndJoinsOneRecord)
{
    paint::Pic* picture = new_picture(16, 16);
    const std::size_t fresh = undo_depth(picture);
    run_on_active("set_opacity(l, 300); say('' + get_opacity(l));");
    EXPECT_EQ(said(), std::vector<std::string>{"44"});
    EXPECT_EQ(undo_depth(picture), fresh + 1);
    // A new picture starts from the fresh depth again, so the record of the first snippet does not
    // count here.
    paint::Pic* other = new_picture(16, 16);
    run_on_active("set_opacity(l, 10); set_opacity(l, 20); set_opacity(l, 30);");
    EXPECT_EQ(other->current_layer()->opacity, 30);
    EXPECT_EQ(undo_depth(other), fresh + 1);
}

TEST_F(Api, BlendKeysAndTheirNames)
{
    // The first character of a key sits in its lowest byte, which makes 'qass' exactly one more
    // than 'pass'.
    struct key_case {
        int key;
        const char* name;
        int pass_through;
    };
    const key_case cases[] = {
        {543978861, "乗算", 0},         // 'mul '
        {1836216174, "通常", 0},        // 'norm'
        {1852990060, "焼き込み（リニア)", 0},  // 'lbrn'
        {1936941424, "?", 1},          // 'pass'
        {1936941425, "?", 0},          // 'qass'
    };
    paint::Pic* picture = new_picture(16, 16);
    // All cases run on one layer, so the 0 expected after 'pass' also shows that another key
    // clears pass_through. A key without a name gives "?" but is stored all the same.
    for (const key_case& c : cases) {
        // The reported lines pile up over snippets, so they are cleared for each key to compare
        // its own answer alone.
        said().clear();
        run_on_active("set_blend_mode(l, " + std::to_string(c.key) + "); say(get_blend_mode_name(get_blend_mode(l)));");
        EXPECT_EQ(said(), std::vector<std::string>{c.name}) << c.key;
        EXPECT_EQ(picture->current_layer()->blend_key, c.key);
        EXPECT_EQ(picture->current_layer()->pass_through, c.pass_through) << c.key;
    }
}

// The handle kept in gone still reads the layer after the delete, while the four setters leave it
// alone and make no undo record.
TEST_F(Api, ADeletedLayerIsReadButNotChanged)
{
    paint::Pic* picture = new_picture(16, 16);
    exec_cmd(cmd::new_layer);
    paint::Layer* deleted = picture->current_layer();
    deleted->name = "deleted";
    const std::size_t before = undo_depth(picture);
    run_on_active("fp_layer gone = l; fp_cmd(FP_DELETE_LAYER);\n"
                  "set_visible(gone, false); set_opacity(gone, 7); set_name(gone, 'x'); set_blend_mode(gone, 543978861);\n"
                  "say(get_name(gone) + ' ' + get_opacity(gone) + ' ' + get_visible(gone));");
    EXPECT_EQ(said(), std::vector<std::string>{"deleted 255 true"});
    ASSERT_EQ(picture->layer_index(deleted), -1);
    // The one new record is the delete itself. Undoing it puts the same Layer object back at index
    // 1, which is why the pointer taken earlier can be used below.
    EXPECT_EQ(undo_depth(picture), before + 1);
    picture->undo();
    EXPECT_EQ(picture->layer_index(deleted), 1);
    EXPECT_EQ(deleted->opacity, 255);
    EXPECT_EQ(deleted->visible, 1);
}

// Reads a pixel after each change to see that the colour is current. The pasted pixels are blue 0,
// green 0, red 200, so 150,150 goes from white to 200,0,0 and back to white at opacity 0. The
// first read, at x equal to the width, is just outside the picture and gives white.
TEST_F(Api, GetColorReadsThePictureAsItIsNow)
{
    new_picture(200, 200);
    // Pasting changes the picture without recompositing at once.
    test::ui_harness::set_clipboard_from_elsewhere(CF_DIB, dib32(std::vector<std::array<unsigned char, 4>>(
                                                                     200 * 200, {0, 0, 200, 255}),
                                                                 200));
    run_on_active(
        "fp_rgb c = get_color(i, get_width(i), 0); say('' + c.r + ',' + c.g + ',' + c.b);\n"
        "l = paste(i, false);\n"
        "c = get_color(i, 150, 150); say('' + c.r + ',' + c.g + ',' + c.b);\n"
        "set_opacity(l, 0);\n"
        "c = get_color(i, 150, 150); say('' + c.r + ',' + c.g + ',' + c.b);\n"
        "c = get_color(i, 3, 3); say('' + c.r + ',' + c.g + ',' + c.b);");
    EXPECT_EQ(said(), (std::vector<std::string>{"255,255,255", "200,0,0", "255,255,255", "255,255,255"}));
}

TEST_F(Api, NewImageSizesAndResolution)
{
    // Registered before the snippet, since the box comes up while new_image runs for the width of
    // 0. The width of 30001 is refused as well; both calls give -1 and no picture is opened.
    screen().expect_message_box("幅が0です", 1);
    run_snippet("void main() { say('' + number_of(new_image(0, 10, 72)) + ' ' + number_of(new_image(30001, 1, 72))); }");
    EXPECT_EQ(screen().expectations_left(), 0u);
    EXPECT_EQ(said(), std::vector<std::string>{"-1 -1"});
    EXPECT_TRUE(app()->open_pictures.size() == 0);
    run_snippet("void main() { fp_size s; s.width = 64; s.height = 48; fp_image i = new_image(s, 350);\n"
                "  say('' + get_width(i) + 'x' + get_height(i) + ' ' + (number_of(i) == number_of(get_active_image()))); }");
    EXPECT_EQ(said().back(), "64x48 true");
    // The active picture comes as a more general type; the cast gives null for any other kind, and
    // the assertion stops the test before the pointer is used.
    auto* made = dynamic_cast<paint::Pic*>(paint::get_active_picture());
    ASSERT_NE(made, nullptr);
    // The resolution is held in 16.16 fixed point, so 350 is stored as 350 * 65536 = 22937600.
    EXPECT_EQ(made->resolution_record[0], 350 * 65536);
    EXPECT_EQ(made->resolution_record[3], 350 * 65536);
}

TEST_F(Api, OpenImageOfAnOpenFileOnlyGivesItsHandle)
{
    paint::Pic* picture = new_picture(12, 12);
    const std::string path = folder.path() + "/open.psd";
    ASSERT_TRUE(app()->write_picture(picture, path.c_str()));
    // Folder, with its closing slash, and name together must spell the path given to open_image,
    // so that the picture is found as already open.
    picture->file_folder = (folder.path() + "/").c_str();
    picture->file_name = "open.psd";
    // Counted beforehand to show that asking for the open file adds no second view. The other
    // path, x.txt, gives -1.
    const int views = app()->open_views.size();
    run_snippet("void main() { say('' + number_of(open_image('" + path + "', 2)) + ' ' + number_of(open_image('" +
                folder.path() + "/x.txt'))); }");
    EXPECT_EQ(said(), std::vector<std::string>{std::to_string(picture->script_handle) + " -1"});
    EXPECT_EQ(app()->open_views.size(), views);
    // The window number waits for the next view placed.
    EXPECT_EQ(paint::next_view_window, 2);
    // This is a global that outlives the test, so the waiting window number is taken back before
    // another test places a view.
    paint::next_view_window = -1;
}

// With nothing on the clipboard, paste gives -1. Then a picture two pixels wide and one high is
// pasted while the bottom layer of two is current, so the new layer lands at index 1, between
// them, and becomes current.
TEST_F(Api, PasteAddsTheClipboardAboveTheCurrentLayer)
{
    paint::Pic* picture = new_picture(8, 8);
    exec_cmd(cmd::new_layer);
    paint::Layer* below = picture->layer_at(0);
    picture->set_current_layer(below);
    run_on_active("say('' + number_of(paste(i, true)));");
    EXPECT_EQ(said(), std::vector<std::string>{"-1"});
    test::ui_harness::set_clipboard_from_elsewhere(CF_DIB, dib32({{0, 0, 255, 128}, {0, 255, 0, 255}}, 2));
    run_on_active("fp_layer p = paste(i, true); say('' + (number_of(p) == number_of(get_active_layer(i))));");
    EXPECT_EQ(said().back(), "true");
    ASSERT_EQ(picture->layer_count(), 3);
    paint::Layer* pasted = picture->layer_at(1);
    EXPECT_EQ(picture->current_layer(), pasted);
    // The source pixel 0,0,255,128 is in blue, green, red, alpha order, so red 255 and alpha 128
    // are expected at the left.
    const paint::layer_pixel left = pasted->pixel_at(0, 0);
    EXPECT_EQ(left.red, 255);
    EXPECT_EQ(left.alpha, 128);
    EXPECT_EQ(pasted->pixel_at(1, 0).alpha, 255);
}

// The first and third numbers change the width, the second and fourth the height: 40 + 10 + 10 =
// 60 and 30 + 0 - 4 = 26. The second call would leave a height of 26 - 13 - 13 = 0, so it is
// refused and the size stays.
TEST_F(Api, AddSizeMovesTheFourSides)
{
    paint::Pic* picture = new_picture(40, 30);
    run_on_active("say('' + add_size(i, 10, 0, 10, -4) + ' ' + add_size(i, 0, -13, 0, -13));");
    EXPECT_EQ(said(), std::vector<std::string>{"true false"});
    EXPECT_EQ(picture->width, 60);
    EXPECT_EQ(picture->height, 26);
}

// The first query shows that a changed picture brings up the question, answered here with No.
// After the script turns confirmation off, the same query must pass without a box.
TEST_F(Api, ClosingWithoutConfirmationAsksNothing)
{
    paint::Pic* picture = new_picture(8, 8);
    exec_cmd(cmd::new_layer);
    ASSERT_TRUE(paint::picture_has_changes(picture));
    screen().expect_message_box("", IDNO);
    bool ok = true;
    paint::query_save_picture(picture, ok);
    EXPECT_EQ(screen().expectations_left(), 0u);
    run_on_active("set_confirm_save_changes(i, false); set_name(i, 'named');");
    // Taken after the snippet, so that only boxes from the second query would raise the count.
    const std::size_t boxes = screen().modal_log().size();
    paint::query_save_picture(picture, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(screen().modal_log().size(), boxes);
    EXPECT_EQ(picture->file_name, "named");
}

}  // namespace
}  // namespace script_test
