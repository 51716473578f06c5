// Opening, creating, saving and duplicating pictures through the
// application, with fake views and queued dialog answers.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "document_fixture.h"
#include "formats/raster_files.h"
#include "foundation/busy_window.h"
#include "foundation/command_ids.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/clock.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/core/string_list.h"
#include "platform/user/window.h"
#include "ui/window_manager.h"

namespace app_test {
namespace {

using paint::exec_cmd;

// The macro gives the folder of the sample files. Tests use this one wherever a read has to fail,
// since each caller reports the failure in its own way.
std::string damaged_psd() { return std::string(FP_FORMATS_FIXTURES) + "/damaged_signature.psd"; }

using Documents = document_fixture;

// Writes one picture and opens it by path: first fresh, then again while it is open, and last with
// paths that cannot be opened. View count and active picture tell the outcomes apart.
TEST_F(Documents, OpeningByExtension)
{
    start();
    paint::Pic* made = new_picture(40, 30);
    const std::string upper = folder.path() + "/A.PSD";
    ASSERT_TRUE(app()->write_picture(made, upper.c_str()));
    // Taken after made got its view, so the first open must add exactly one.
    const int views = app()->open_views.size();
    // Capital letters in the extension still choose the PSD reader.
    paint::CPicture* opened = app()->open_file(upper.c_str());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->width, 40);
    EXPECT_EQ(opened->height, 30);
    EXPECT_EQ(opened->file_folder, (folder.path() + "/").c_str());
    EXPECT_EQ(opened->file_name, "A.PSD");
    EXPECT_NE(opened->current_layer(), nullptr);
    EXPECT_EQ(app()->open_views.size(), views + 1);
    EXPECT_EQ(paint::get_active_picture(), opened);
    // The same path again: the open picture, no view, no activation.
    app()->set_active_view(app()->open_views[0u]);
    EXPECT_EQ(app()->open_file(upper.c_str()), opened);
    EXPECT_EQ(app()->open_views.size(), views + 1);
    // The first view was activated just before the second open. Had that open switched views,
    // opened would be the active picture here and not made.
    EXPECT_EQ(paint::get_active_picture(), made);
    // Missing files and unknown extensions give null without a message.
    std::ofstream(folder.path() + "/notes.txt") << "text";
    // One path does not exist and the other exists with a kind that has no reader. Both end in the
    // same quiet null, so a caller cannot tell them apart by the result.
    for (const std::string& path : {folder.path() + "/missing.psd", folder.path() + "/notes.txt"})
        EXPECT_EQ(app()->open_file(path.c_str()), nullptr) << path;
    EXPECT_TRUE(screen().modal_log().empty());
}

// The open command goes through the dispatcher, so the reader's failure comes out as its general
// message, and neither a picture nor a view is left over.
TEST_F(Documents, ADamagedFileFromTheOpenDialogOpensNothing)
{
    start();
    answer_dialogs({damaged_psd()});
    screen().expect_message_box("Unknown Error", 1);
    exec_cmd(cmd::open);
    EXPECT_EQ(screen().expectations_left(), 0u);
    EXPECT_EQ(app()->open_pictures.size(), 0);
    EXPECT_EQ(app()->open_views.size(), 0);
    // Cancel opens nothing and says nothing.
    answer_dialogs({""});
    exec_cmd(cmd::open);
    EXPECT_EQ(app()->open_pictures.size(), 0);
    // Still the one box of the damaged file: the cancelled dialog added none.
    EXPECT_EQ(screen().modal_log().size(), 1u);
}

// Escape pressed while a file is read gives the open up: nothing of the
// file stays, and the pictures open before stay as they were. A press
// from before the open does not count.
TEST_F(Documents, EscapeDuringALongOpenGivesItUp)
{
    start();
    // Stays open through the whole test and is looked for at the end, to show that neither given
    // up nor finished opens disturb it.
    paint::Pic* kept = new_picture(64, 64);
    // 300 layers of a tile each, in the formats read with the progress
    // window, and a tall picture read in bands.
    paint::Pic* made = new_picture(128, 128);
    // The tiles alternate between the two columns of the 128-wide picture. The fill value wraps at
    // 256, so layer 257 is filled with 1.
    for (int i = 0; i < 300; ++i) {
        paint::Layer* layer = made->new_layer(made->layer_count(), "");
        auto* tile = layer->base_tile(i % 2, 0);
        // Storage has to exist before the writer is set on the tile.
        paint::get_tile_mgr()->alloc(tile);
        paint::t_tile_w<64, 4> w(tile);
        std::fill(w.pixels, w.pixels + 64 * 64 * 4, static_cast<unsigned char>(i));
    }
    const std::vector<std::string> layered = {folder.path() + "/many.psd", folder.path() + "/many.apd"};
    for (const std::string& path : layered)
        ASSERT_TRUE(app()->write_picture(made, path.c_str())) << path;
    paint::Pic* tall = new_picture(128, 4096);
    const std::vector<std::string> raster = {folder.path() + "/tall.bmp", folder.path() + "/tall.png"};
    for (const std::string& path : raster)
        ASSERT_TRUE(app()->write_picture(tall, path.c_str())) << path;

    // Every look at the clock takes 5 ms, so the reading answers the
    // windows as it goes; Escape goes down at the third answer.
    std::uint32_t now = screen().time();
    // The clock goes on from the backend's time, so it does not jump back, and each call moves it.
    // The function refers to the local now, which is why another clock is set before the test
    // ends.
    platform::set_clock([&now] { return now += 5; });
    int answers = 0;
    bool press = true;
    set_busy_window_observer([&](busy_event e) {
        // The order of the conditions matters. Answers are counted for each answered event even
        // when press is off, because press is tested last. Comparing with exactly 3 sends the key
        // once per open.
        if (e == busy_event::answered && ++answers == 3 && press) {
            screen().key_down(VK_ESCAPE);
            screen().key_up(VK_ESCAPE);
        }
    });
    // Freed tiles go to pools and still count as allocated, so the pooled ones of the three types
    // are subtracted. With 400 allocated and 100 pooled, 300 are in use. The plain allocation
    // count could rise without anything being kept.
    auto tiles_in_use = [] {
        paint::TileMgr* mgr = paint::get_tile_mgr();
        return mgr->alloc_count() - mgr->pooled(paint::tile_type_full) - mgr->pooled(paint::tile_type_bits) -
               mgr->pooled(paint::tile_type_alpha);
    };
    std::vector<std::string> files = layered;
    files.insert(files.end(), raster.begin(), raster.end());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        // Taken anew for each file, since the second half of every round leaves one more picture
        // open.
        const int pictures = app()->open_pictures.size(), views = app()->open_views.size();
        paint::CPicture* active = paint::get_active_picture();
        const int tiles = tiles_in_use();
        const std::vector<std::string> recent_before = recent();
        answers = 0;
        press = true;
        EXPECT_EQ(app()->open_file(path.c_str()), nullptr);
        // Exactly three: the reading stopped at the answer during which Escape went down and did
        // not go on to a fourth.
        EXPECT_EQ(answers, 3);
        EXPECT_EQ(app()->open_pictures.size(), pictures);
        EXPECT_EQ(app()->open_views.size(), views);
        EXPECT_EQ(paint::get_active_picture(), active);
        // Layers already read when the open was given up must have returned their tiles, or the
        // count would be higher than before.
        EXPECT_EQ(tiles_in_use(), tiles);
        EXPECT_EQ(recent(), recent_before);
        // The press was the open's: no window takes it afterwards.
        MSG msg;
        // Looks at the queue without removing anything. A key message left here would reach some
        // window later as an Escape meant for it.
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));

        // Pressed before the open: the file opens whole.
        screen().key_down(VK_ESCAPE);
        // The press waits in the queue when the open starts. With press off below, it is the one
        // Escape the open could mistake for its own.
        screen().key_up(VK_ESCAPE);
        answers = 0;
        press = false;
        paint::CPicture* opened = app()->open_file(path.c_str());
        ASSERT_NE(opened, nullptr);
        // Going past the third answer shows that the open passed the point where the first attempt
        // stopped.
        EXPECT_GT(answers, 3);
        // The two layered files must return the full layer count, the two raster files a single
        // layer.
        EXPECT_EQ(opened->layer_count(), path.find("many") != std::string::npos ? made->layer_count() : 1);
        EXPECT_EQ(opened->height, path.find("many") != std::string::npos ? 128 : 4096);
        // Lets the application handle what is still queued, so that this round's early key press
        // cannot affect the next file.
        harness.app().ProcessMessages();
    }
    // The observer refers to locals of this test and has to go before they do.
    set_busy_window_observer(nullptr);
    platform::headless_backend& backend = screen();
    // Puts back a clock that reads the backend, in place of the one counting in a local variable.
    platform::set_clock([&backend] { return backend.time(); });
    EXPECT_NE(std::find(app()->open_pictures.begin(), app()->open_pictures.end(), kept), app()->open_pictures.end());
    EXPECT_TRUE(screen().modal_log().empty());
}

// Runs sizes at and past the limits through new_image, then the preset command before and after a
// preset is set. Some refusals are silent, so the message log is checked for each row.
TEST_F(Documents, NewImageSizesAndMessages)
{
    start();
    struct size_case {
        int width, height;
        bool made;
        const char* message;
    };
    // The limit is 30000 inclusive on either side. Sizes above it and negative ones are refused
    // without a word, while zero gets a message. The width is looked at first: 0 x 0 reports the
    // width alone.
    const std::vector<size_case> cases = {
        {30000, 1, true, nullptr}, {1, 30000, true, nullptr}, {30001, 1, false, nullptr},
        {1, 30001, false, nullptr}, {-5, 10, false, nullptr}, {0, 0, false, "幅が0です"},
        {10, 0, false, "高さが0です"}};
    for (const size_case& c : cases) {
        if (c.message)
            screen().expect_message_box(c.message, 1);
        // Counted before the call, so a row without a message also proves that no box came up.
        const std::size_t boxes = screen().modal_log().size();
        paint::CPicture* picture = app()->new_image(c.width, c.height, 72, "");
        EXPECT_EQ(picture != nullptr, c.made) << c.width << " x " << c.height;
        EXPECT_EQ(screen().modal_log().size(), boxes + (c.message ? 1 : 0)) << c.width << " x " << c.height;
    }
    // From seven rows just two pictures exist, 30000 x 1 and 1 x 30000. A refused size leaves
    // nothing in the list.
    EXPECT_EQ(app()->open_pictures.size(), 2);
    auto* first = dynamic_cast<paint::Pic*>(app()->open_pictures[0]);
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(first->layer_count(), 1);
    EXPECT_EQ(first->current_layer()->name, "レイヤー1");
    EXPECT_TRUE(first->file_folder.IsEmpty());
    // The preset command before a preset was chosen.
    screen().expect_message_box("幅が0です", 1);
    // The fixture set the preset sizes to zero, so this fails on the width like the 0 x 0 row
    // above.
    exec_cmd(cmd::new_image_from_preset);
    EXPECT_EQ(screen().expectations_left(), 0u);
    // The start page's request sets the next preset picture.
    paint::services().set_new_image_request(64, 48, 350);
    exec_cmd(cmd::new_image_from_preset);
    auto* preset = dynamic_cast<paint::Pic*>(paint::get_active_picture());
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->width, 64);
    EXPECT_EQ(preset->height, 48);
    EXPECT_EQ(preset->resolution(), 350);
}

// The value is stored with 16 fraction bits, so the result is dpi * 65536: 72 gives 4718592 and
// 0.5 gives 32768.
TEST(DocumentResolution, FixedPointSaturates)
{
    // 32767 still fits as 2147418112. 32768 would need 2147483648, one more than the largest
    // 32-bit value, and is held at 2147483647. Below the range the smallest value is used, written
    // as a subtraction because its positive part does not fit an int.
    const std::vector<std::pair<double, std::int32_t>> cases = {
        {72, 4718592}, {600, 39321600}, {0.5, 32768}, {32767, 2147418112}, {32768, 2147483647},
        {40000, 2147483647}, {1e300, 2147483647}, {-40000, -2147483647 - 1}, {0, 0}};
    for (const auto& [dpi, fixed] : cases)
        EXPECT_EQ(paint::resolution_to_fixed(dpi), fixed) << dpi;
    // NaN compares false with any limit, so clamping alone does not catch it, and converting it to
    // an integer is undefined in C++. Zero is the agreed result.
    EXPECT_EQ(paint::resolution_to_fixed(std::nan("")), 0);
}

TEST_F(Documents, NewImageStoresTheResolution)
{
    start();
    // One ordinary and one saturating value, to show that new_image stores the clamped result and
    // not a wrapped one.
    for (const auto& [dpi, fixed] : std::vector<std::pair<double, std::int32_t>>{{72, 4718592}, {40000, 2147483647}}) {
        auto* pic = dynamic_cast<paint::Pic*>(app()->new_image(8, 8, dpi, "n"));
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->resolution_record[0], fixed);
        EXPECT_EQ(pic->resolution_record[3], fixed);
    }
}

// Takes one picture through a cancelled save, a first save with a chosen name and a second save.
// The modified state and the file name are checked as it goes.
TEST_F(Documents, SavingANewPictureAsksForAName)
{
    start();
    paint::Pic* pic = new_picture();
    // Makes the picture modified, so that the cancelled save can be seen to leave it so.
    exec_cmd(cmd::new_layer);
    // Cancel: nothing shown, nothing changed.
    answer_dialogs({""});
    exec_cmd(cmd::save);
    EXPECT_TRUE(pic->file_folder.IsEmpty());
    EXPECT_FALSE(pic->is_unmodified());
    // The dialog adds the default extension.
    const std::string sub = folder.path() + "/pics";
    // The folder must exist beforehand, as a save into a missing one fails.
    std::filesystem::create_directories(sub);
    answer_dialogs({sub + "/t"});
    exec_cmd(cmd::save);
    EXPECT_EQ(pic->file_folder, (sub + "/").c_str());
    EXPECT_EQ(pic->file_name, "t.psd");
    EXPECT_TRUE(std::filesystem::exists(sub + "/t.psd"));
    // The PSD save counts as complete, which clears the modified state. The flattened JPEG in the
    // next test does not.
    EXPECT_TRUE(pic->is_unmodified());
    EXPECT_EQ(recent(), std::vector<std::string>{sub + "/t.psd"});
    // Saved again under its name: no dialog.
    exec_cmd(cmd::new_layer);
    // No answer is queued any more, so a dialog here would throw and the dispatcher would show an
    // error box. The empty message log at the end rules that out.
    exec_cmd(cmd::save);
    EXPECT_TRUE(pic->is_unmodified());
    EXPECT_TRUE(dialog_answers.empty());
    EXPECT_TRUE(screen().modal_log().empty());
}

TEST_F(Documents, SaveAsByExtension)
{
    start();
    paint::Pic* pic = new_picture(20, 10);
    exec_cmd(cmd::new_layer);
    // A JPEG is written flattened; the picture stays modified and the
    // path stays out of the recent list.
    const std::string jpg = folder.path() + "/flat.jpg";
    answer_dialogs({jpg});
    exec_cmd(cmd::save_as);
    // The caller owns the picture that open_raster_image returns. It is read straight from the
    // file, past the application's list of open pictures.
    std::unique_ptr<paint::Pic> reread(paint::open_raster_image(jpg.c_str()));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->width, 20);
    EXPECT_FALSE(pic->is_unmodified());
    EXPECT_TRUE(recent().empty());
    // The name follows the JPEG even though the picture still counts as modified, so the two must
    // not be taken as one state.
    EXPECT_EQ(pic->file_name, "flat.jpg");
    // Extensions without a writer fail with the message and change nothing.
    for (const char* name : {"/x.jpeg", "/x.fp", "/x.txt"}) {
        answer_dialogs({folder.path() + name});
        screen().expect_message_box("ファイルの保存に失敗しました", 1);
        exec_cmd(cmd::save_as);
        EXPECT_EQ(screen().expectations_left(), 0u) << name;
        // The refusal comes before a file is created, so not even an empty one is left.
        EXPECT_FALSE(std::filesystem::exists(folder.path() + name)) << name;
        EXPECT_EQ(pic->file_name, "flat.jpg") << name;
    }
}

// Compares two formats by what they keep. Whether a save clears the modified state depends on
// that, not on whether the writing succeeded.
TEST_F(Documents, OwnFormatsSaveOpenAndKeepTheSavedState)
{
    start();
    paint::Pic* pic = new_picture(30, 20);
    exec_cmd(cmd::new_layer);
    // The single-image format keeps only the composite: the picture stays
    // modified, while its path joins the recent list.
    const std::string fpi = folder.path() + "/one.fpi";
    answer_dialogs({fpi});
    exec_cmd(cmd::save_as);
    EXPECT_FALSE(pic->is_unmodified());
    EXPECT_EQ(recent(), std::vector<std::string>{fpi});
    // APD keeps plain layers whole: saved.
    const std::string apd = folder.path() + "/two.apd";
    answer_dialogs({apd});
    exec_cmd(cmd::save_as);
    EXPECT_TRUE(pic->is_unmodified());
    // Both paths must open again and give a current layer, which commands that act on a layer
    // depend on.
    for (const std::string& path : {fpi, apd}) {
        paint::CPicture* opened = app()->open_file(path.c_str());
        ASSERT_NE(opened, nullptr) << path;
        EXPECT_EQ(opened->width, 30) << path;
        EXPECT_NE(opened->current_layer(), nullptr) << path;
    }
}

TEST_F(Documents, AFailedVectorLayerExportShowsTheSaveError)
{
    start();
    paint::Pic* pic = new_picture(30, 20);
    paint::Layer* layer = pic->layer_at(0);
    // Setting the flag is enough to make it a vector layer for the export. It has no strokes, and
    // the second export shows that this is accepted.
    layer->vector_flag = 1;
    // Nothing creates this subfolder, so the file cannot be written. The same layer then goes into
    // an existing folder, which puts the failure down to the path alone.
    answer_dialogs({folder.path() + "/missing/strokes.fv"});
    screen().expect_message_box("ファイルの保存に失敗しました", 1);
    // The failure comes back as false after the message, not as an exception.
    EXPECT_FALSE(app()->export_vector_layer(pic, layer));
    EXPECT_EQ(screen().expectations_left(), 0u);
    const std::string good = folder.path() + "/strokes.fv";
    answer_dialogs({good});
    EXPECT_TRUE(app()->export_vector_layer(pic, layer));
    EXPECT_TRUE(std::filesystem::exists(good));
}

TEST_F(Documents, ImportingAVectorLayerFileMakesANewLayerEvenWhenTheFileIsDamaged)
{
    start();
    paint::Pic* pic = new_picture(30, 20);
    const int layers = pic->layer_count();
    const std::string file = folder.path() + "/strokes.fv";
    {
        // The inner block closes the stream, so the bytes are in the file before the import reads
        // it. The length is passed because the data contains zero bytes.
        std::ofstream out(file, std::ios::binary);
        out.write("fvec\x01\0\0\0\x1e\0\0\0\x14\0\0\0\x05\0\0\0", 20);  // five strokes promised, none there
    }
    answer_dialogs({file});
    // The read error reaches the caller, but the layer made before the reading stays. Code that
    // calls this must expect a changed picture even after an exception.
    EXPECT_THROW(app()->import_vector_layer(pic), Exception);
    ASSERT_EQ(pic->layer_count(), layers + 1);
    paint::Layer* added = pic->layer_at(layers);
    EXPECT_TRUE(added->vector_flag);
    EXPECT_EQ(added->strokes.size(), 0);
    EXPECT_EQ(pic->current_layer(), added);
    // The new layer has its undo record in spite of the exception, so one undo brings back the old
    // layer count.
    ASSERT_TRUE(pic->can_undo());
    pic->undo();
    EXPECT_EQ(pic->layer_count(), layers);
}

// A picture with more alpha channels than a PSD file counts is refused with
// the reason under the general message; nothing is written.
TEST_F(Documents, APsdSaveOfTooManyAlphaChannelsSaysWhy)
{
    start();
    paint::Pic* pic = new_picture(30, 20);
    // 54 is one more than the 53 the message allows, the smallest count that is refused.
    while (pic->alpha_channels.size() < 54)
        pic->new_alpha_channel();
    const std::string path = folder.path() + "/many.psd";
    answer_dialogs({path});
    // The second line carries both the limit and this picture's own count. The two adjacent
    // literals form one string.
    screen().expect_message_box("ファイルの保存に失敗しました\nPSD ファイルに保存できるアルファチャンネルは 53 個までです"
                                "（この画像は 54 個）",
                                1);
    exec_cmd(cmd::save_as);
    EXPECT_EQ(screen().expectations_left(), 0u);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(pic->is_unmodified());
    // The next failure says only what it knows.
    pic->file_folder = (folder.path() + "/gone/").c_str();
    // With folder and name set by hand, save goes straight to that path without a dialog. It fails
    // for another reason, so the alpha channel line must not appear again.
    pic->file_name = "p.fpi";
    screen().expect_message_box("ファイルの保存に失敗しました", 1);
    exec_cmd(cmd::save);
    EXPECT_EQ(screen().expectations_left(), 0u);
}

TEST_F(Documents, ASaveIntoAMissingFolderKeepsEverything)
{
    start();
    paint::Pic* pic = new_picture();
    exec_cmd(cmd::new_layer);
    // Nothing creates this folder. Since the path is already set, the save tries it without
    // asking, and afterwards path, modified state and recent list must be as before.
    pic->file_folder = (folder.path() + "/gone/").c_str();
    pic->file_name = "p.psd";
    screen().expect_message_box("ファイルの保存に失敗しました", 1);
    exec_cmd(cmd::save);
    EXPECT_EQ(screen().expectations_left(), 0u);
    EXPECT_EQ(pic->file_folder, (folder.path() + "/gone/").c_str());
    EXPECT_EQ(pic->file_name, "p.psd");
    EXPECT_FALSE(pic->is_unmodified());
    EXPECT_TRUE(recent().empty());
}

// The copy gets a place in the source's folder before any file exists there. It becomes the active
// picture, so the later save acts on it and not on the source.
TEST_F(Documents, DuplicateTakesTheSourcesPlaceAndName)
{
    start();
    paint::Pic* source = new_picture(30, 20);
    exec_cmd(cmd::new_layer);
    const std::string cat = folder.path() + "/cat.psd";
    answer_dialogs({cat});
    exec_cmd(cmd::save_as);
    const std::vector<std::string> recent_before = recent();
    auto* copy = dynamic_cast<paint::Pic*>(app()->duplicate_picture(source, source->width, source->height));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->file_folder, (folder.path() + "/").c_str());
    // The suffix goes between the name and the extension, which keeps the PSD writer chosen:
    // cat.psd gives catのコピー.psd.
    EXPECT_EQ(copy->file_name, "catのコピー.psd");
    EXPECT_EQ(copy->width, 30);
    EXPECT_EQ(copy->height, 20);
    EXPECT_EQ(copy->layer_count(), source->layer_count());
    EXPECT_EQ(paint::get_active_picture(), copy);
    // Nothing has been written yet, so the recent list does not name the copy.
    EXPECT_EQ(recent(), recent_before);
    // Its first save goes to that place without a dialog.
    exec_cmd(cmd::save);
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/catのコピー.psd"));
    EXPECT_TRUE(screen().modal_log().empty());
}

TEST_F(Documents, RecentFilesMoveToTheEndAndKeepLetterCase)
{
    start();
    paint::Pic* pic = new_picture();
    // Two of the names differ only in the case of one letter and must stay two separate entries.
    const std::string lower = folder.path() + "/a.psd", upper = folder.path() + "/A.psd",
                      other = folder.path() + "/b.psd";
    // Writing is enough to enter a path, in the order written. The picture itself need not be
    // opened from it.
    for (const std::string& path : {lower, upper, other})
        ASSERT_TRUE(app()->write_picture(pic, path.c_str()));
    EXPECT_EQ(recent(), (std::vector<std::string>{lower, upper, other}));
    // Opened, closed and opened again: moved to the end, one line.
    paint::CPicture* opened = app()->open_file(lower.c_str());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(recent(), (std::vector<std::string>{upper, other, lower}));
    // The newest view belongs to the picture just opened. It has to be closed, as opening a path
    // that is still open would return that picture without reading the file.
    app()->close_view(app()->open_views[unsigned(app()->open_views.size() - 1)]);
    ASSERT_FALSE(app()->open_pictures.contains(opened));
    app()->open_file(upper.c_str());
    app()->open_file(lower.c_str());
    // From upper, other, lower: opening upper gives other, lower, upper, and opening lower then
    // gives other, upper, lower. Moving removes the old entry, so the list stays at three.
    EXPECT_EQ(recent(), (std::vector<std::string>{other, upper, lower}));
}

TEST_F(Documents, CommandLineFilesOpenAndADamagedOneDoesNotStopStartUp)
{
    std::string good;
    {
        // A first run is needed just to write the good file. It is stopped so that the second
        // start begins with no open pictures and handles the command line.
        start();
        good = folder.path() + "/good.psd";
        ASSERT_TRUE(app()->write_picture(new_picture(12, 12), good.c_str()));
        stop();
    }
    // The damaged file comes first on purpose: the good one can open only if the start-up goes on
    // after the failure.
    paint::command_line_files = {damaged_psd().c_str(), good.c_str()};
    // Start-up reports with its own short text, not with the one the command dispatcher shows.
    screen().expect_message_box("error", 1);
    start();
    EXPECT_EQ(screen().expectations_left(), 0u);
    EXPECT_TRUE(app()->started);
    ASSERT_EQ(app()->open_pictures.size(), 1);
    EXPECT_EQ(app()->open_pictures[0]->file_name, "good.psd");
    EXPECT_EQ(app()->open_pictures[0]->width, 12);
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// Sends real drop events through the window layer instead of calling the application, and compares
// the names of the open pictures in order.
class Drops : public document_fixture {
protected:
    // Drops the paths on image window 0, as the file manager does.
    void drop(const std::vector<std::string>& paths)
    {
        auto* window = dynamic_cast<TWinControl*>(paint::ui_mgr->find_window(0));
        // In a helper, a failed ASSERT leaves only drop() and not the test, so the checks after
        // the call would still run.
        ASSERT_NE(window, nullptr);
        screen().drop_files(platform::window_surface_id(window->Handle()), 10, 10, paths);
        // Handles the pending drop at once, so callers can look at the result as soon as drop()
        // returns.
        harness.run_pending();
    }
    std::vector<std::string> open_names()
    {
        std::vector<std::string> names;
        for (paint::CPicture* picture : app()->open_pictures)
            names.emplace_back(dynamic_cast<paint::Pic*>(picture)->file_name.c_str());
        return names;
    }
    // Writes a small picture and returns its path. The picture used for it stays open without that
    // name, so callers restart before they count open pictures.
    std::string saved(const std::string& name)
    {
        const std::string path = folder.path() + "/" + name;
        EXPECT_TRUE(app()->write_picture(new_picture(8, 8), path.c_str()));
        return path;
    }
};

TEST_F(Drops, OpenInOrderSkipUnknownKindsAndStopAtAFailure)
{
    std::string a, b, c, d;
    {
        start();
        a = saved("a.psd");
        b = saved("b.psd");
        c = saved("c.psd");
        d = saved("d.psd");
        // Closes the four pictures made for writing. After the next start the list holds only what
        // the drops open.
        stop();
    }
    start();
    drop({a, b});
    EXPECT_EQ(open_names(), (std::vector<std::string>{"a.psd", "b.psd"}));
    const std::size_t views = app()->open_views.size();
    // An open file comes back without a new view.
    drop({a});
    EXPECT_EQ(app()->open_views.size(), views);
    EXPECT_EQ(open_names().size(), 2u);
    // Another kind of file is passed over, the next one opens.
    const std::string text = folder.path() + "/notes.txt";
    // The file exists and can be read, so it is skipped for its kind and not because it is
    // missing.
    test::write_file(text, "not a picture");
    drop({text, c});
    EXPECT_EQ(open_names(), (std::vector<std::string>{"a.psd", "b.psd", "c.psd"}));
    // A file that fails to read ends the drop.
    screen().expect_message_box("error", 1);
    // The intact d.psd comes after the damaged file and must stay closed. A drop ends at the first
    // failure, whereas the command line carries on with its next file.
    drop({damaged_psd(), d});
    EXPECT_EQ(screen().expectations_left(), 0u);
    EXPECT_EQ(open_names(), (std::vector<std::string>{"a.psd", "b.psd", "c.psd"}));
}

}  // namespace
}  // namespace app_test
