// The brush option lists and the image choosers: items in both modes and
// languages, what a choice writes, how the lists follow the brush, and the
// folder and file lists with their broadcasts and layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/root_form.h"
#include "brush/brush_mgr.h"
#include "foundation/app_globals.h"
#include "panels/brush_image_choosers.h"
#include "panels/brush_option_lists.h"
#include "panels/brush_test_helpers.h"
#include "platform/vcl/menus.h"
#include "support/ui_harness.h"

namespace {

using brush_test::captions;
using brush_test::choose;

// The application that records its broadcasts.
class broadcast_log_app : public paint::c_paint_app {
public:
    // Notes the text before passing it to the base class, so a broadcast sent from within the
    // handling of another is listed after the one that caused it.
    void broadcast(const AnsiString& message, void* data, int value) override
    {
        messages.push_back(message.c_str());
        c_paint_app::broadcast(message, data, value);
    }
    std::vector<std::string> messages;
};

// Runs each test against an application that keeps its broadcasts, so a test can check both what a
// choice changed and which messages went out with it.
class BrushOptionLists : public app_test::app_fixture {
protected:
    void SetUp() override
    {
        // The factory has to be in place before start(): broadcasts() casts the running
        // application to broadcast_log_app without a check.
        paint::application_factory = [] { return new broadcast_log_app(); };
        start();
    }
    void TearDown() override
    {
        // The application goes first, while the factory and flags are still as the test left them.
        // Both are globals, so they are then put back to keep a test's mode or language out of the
        // next one.
        app_fixture::TearDown();
        paint::application_factory = nullptr;
        developer_mode_flag = false;
        english_ui_flag = 0;
    }
    paint::c_brush_mgr* manager() { return paint::get_brush_mgr(); }
    paint::c_brush* brush() { return paint::get_current_brush(); }
    // Returns the live record by reference, so a test can clear it just before the step it wants
    // to observe.
    std::vector<std::string>& broadcasts() { return static_cast<broadcast_log_app*>(app())->messages; }
    // Brush images a (top folder) and b (folder x), textures s (top) and
    // u (folder t).
    void add_sources()
    {
        // The last argument is the folder the lists filter by, and "/" stands for the top one. The
        // name alone is what the file lists show.
        manager()->add_brush_bitmap_source("a", "a.bmp", "/");
        manager()->add_brush_bitmap_source("b", "x/b.bmp", "x");
        manager()->add_texture("s", "s.bmp", "/");
        manager()->add_texture("u", "t/u.bmp", "t");
    }
};

TEST_F(BrushOptionLists, ItemsByDeveloperModeAndLanguage)
{
    struct count_case {
        bool developer;
        int type_items, blend_items;
    };
    // The lists are built inside the loop because the flag must be set before their constructors
    // fill them. Developer mode takes the type list from 8 items to 14 and the blend list from 16
    // to 17.
    for (const count_case& c : {count_case{false, 8, 16}, count_case{true, 14, 17}}) {
        developer_mode_flag = c.developer;
        paint::s_brush_type_list type(nullptr);
        paint::s_brush_blend_mode_list blend(nullptr);
        EXPECT_EQ(int(type.items.size()), c.type_items) << c.developer;
        EXPECT_EQ(int(blend.items.size()), c.blend_items) << c.developer;
    }
    // Switched before the two lists below are built. The pressure captions are expected in
    // Japanese even so.
    english_ui_flag = 1;
    paint::s_brush_prs_mode_list pressure(nullptr);
    EXPECT_EQ(captions(&pressure), (std::vector<std::string>{"なし", "ｻｲｽﾞ", "濃度", "ｻｲｽﾞ+濃度"}));
    paint::s_brush_mix_mode_list mix(nullptr);
    EXPECT_EQ(captions(&mix), (std::vector<std::string>{"rough", "fine", "rough2", "fine2"}));
}

TEST_F(BrushOptionLists, ChoicesWriteTheBrush)
{
    paint::s_brush_blend_mode_list blend(nullptr);
    paint::s_brush_prs_mode_list pressure(nullptr);
    paint::s_brush_type_list type(nullptr);
    paint::s_brush_rot_mode_list rotation(nullptr);
    // The blend list shows the brush's mode straight after construction, before any choice or
    // notification.
    EXPECT_EQ(std::string(blend.text.c_str()), std::string(brush()->blend_mode.c_str()));

    choose(&blend, "乗算");
    EXPECT_EQ(std::string(brush()->blend_mode.c_str()), "乗算");
    choose(&pressure, "ｻｲｽﾞ+濃度");
    // The combined caption sets both bits of the mask, so size and opacity respond to pressure
    // together.
    EXPECT_EQ(brush()->pressure_target, paint::pressure_size_bit | paint::pressure_opacity_bit);
    choose(&type, "文字");
    EXPECT_EQ(manager()->get_param(brush(), 22), 4);

    // The rotation list follows parameter 25 after a notification of any id.
    manager()->remove_listener(&rotation.listener);
    // With the rotation list off the manager's listeners, this write cannot reach it. The 3
    // checked below must therefore come from the notification for id 2, which shows that the list
    // does not filter by id.
    manager()->set_param(brush(), 25, 3);
    manager()->add_listener(&rotation.listener);
    manager()->notify_param_changed(brush(), 2);
    EXPECT_EQ(rotation.value, 3);
    EXPECT_EQ(std::string(rotation.text.c_str()), "一定");

    // The blend list follows the brush's blend mode.
    brush()->set_blend_mode("スクリーン", true);
    // No explicit notification is sent here: set_blend_mode with true as its second argument is
    // enough to bring the list along.
    EXPECT_EQ(std::string(blend.text.c_str()), "スクリーン");
}

TEST_F(BrushOptionLists, BrushImageFolderAndFiles)
{
    add_sources();
    paint::TBrushBitmapSelect chooser(nullptr);
    // The expected names are gathered from the manager instead of written out, so the check holds
    // whatever other sources are registered besides a and b.
    std::vector<std::string> every;
    for (const auto& source : manager()->tip_sources)
        every.push_back(source->name.c_str());
    choose(chooser.folder_list, "all");
    EXPECT_EQ(captions(chooser.file_list), every);
    EXPECT_EQ(std::string(app()->bitmap_folder.c_str()), "all");
    // Looks at the last message only, since the log has been filling since the application was
    // made.
    EXPECT_EQ(broadcasts().back(), "bitmap_folder_changed");
    choose(chooser.folder_list, "x");
    EXPECT_EQ(captions(chooser.file_list), (std::vector<std::string>{"b"}));

    choose(chooser.file_list, "b");
    // Stops the test on a null tip, which the next line would dereference.
    ASSERT_NE(brush()->tip, nullptr);
    EXPECT_EQ(std::string(brush()->tip->folder.c_str()), "x");

    // A brush whose image lies in another folder moves the folder list
    // there without telling the tool windows.
    manager()->tool_brushes[1]->set_brush_bitmap_by_name("b", "x", false);
    choose(chooser.folder_list, "all");
    // Cleared after choosing "all", because that choice broadcasts too. Starting from "all" also
    // makes the move to "x" visible when the brush is switched.
    broadcasts().clear();
    manager()->set_current_brush(manager()->tool_brushes[1].get(), true);
    EXPECT_EQ(std::string(chooser.folder_list->text.c_str()), "x");
    EXPECT_EQ(captions(chooser.file_list), (std::vector<std::string>{"b"}));
    EXPECT_EQ(std::string(chooser.file_list->text.c_str()), "b");
    EXPECT_TRUE(broadcasts().empty());
}

TEST_F(BrushOptionLists, TextureFolderAndFiles)
{
    add_sources();
    paint::TTextureBitmapSelect chooser(nullptr);
    // The texture list opens with an entry for no texture, and keeps it in whichever folder is
    // chosen. The image list above has no such entry.
    std::vector<std::string> every{"なし"};
    for (const auto& texture : manager()->textures)
        every.push_back(texture->name.c_str());
    choose(chooser.folder_list, "all");
    EXPECT_EQ(captions(chooser.file_list), every);
    choose(chooser.folder_list, "t");
    EXPECT_EQ(captions(chooser.file_list), (std::vector<std::string>{"なし", "u"}));

    choose(chooser.file_list, "u");
    ASSERT_NE(brush()->texture, nullptr);
    EXPECT_EQ(std::string(brush()->texture->name.c_str()), "u");
    choose(chooser.file_list, "なし");
    // The first entry writes a null texture to the brush and not a texture of that name.
    EXPECT_EQ(brush()->texture, nullptr);

    // A brush whose texture lies in "t" moves the folder list there, tells
    // the tool windows and refills.
    choose(chooser.folder_list, "/");
    // Choosing "/" has just broadcast as well, so the log is emptied to leave only what
    // set_texture_by_name causes. The comparison below is with the whole log: one message, no
    // repeats.
    broadcasts().clear();
    brush()->set_texture_by_name("u", "t", true);
    EXPECT_EQ(std::string(chooser.folder_list->text.c_str()), "t");
    EXPECT_EQ(std::string(app()->texture_folder.c_str()), "t");
    EXPECT_EQ(broadcasts(), (std::vector<std::string>{"texture_folder_changed"}));
    EXPECT_EQ(captions(chooser.file_list), (std::vector<std::string>{"なし", "u"}));
    EXPECT_EQ(std::string(chooser.file_list->text.c_str()), "u");
}

TEST_F(BrushOptionLists, ChooserLayout)
{
    paint::TBrushBitmapSelect images(nullptr);
    paint::TTextureBitmapSelect textures(nullptr);
    for (sgui::TWinControl2* panel : {static_cast<sgui::TWinControl2*>(&images), static_cast<sgui::TWinControl2*>(&textures)}) {
        panel->fit_width(200);
        EXPECT_EQ(panel->Width(), 200);
    }
    for (auto [folders, files] : {std::pair<TControl*, TControl*>{images.folder_list, images.file_list},
                                  std::pair<TControl*, TControl*>{textures.folder_list, textures.file_list}}) {
        // At a width of 200 the folder list covers 2 to 76 and the file list 80 to 196, which
        // leaves 4 pixels between them and 4 at the right edge.
        EXPECT_EQ(folders->Left(), 2);
        EXPECT_EQ(folders->Width(), 74);
        EXPECT_EQ(files->Left(), 80);
        EXPECT_EQ(files->Width(), 116);
        EXPECT_EQ(files->Top(), 1);
    }
    // The texture file list has a fixed height of 18, while the image file list follows its panel:
    // starting at 1 and 2 shorter than the panel, it leaves one pixel above and below.
    EXPECT_EQ(textures.file_list->Height(), 18);
    EXPECT_EQ(images.file_list->Height(), images.Height() - 2);
}

// Without the application there is no brush manager.
TEST(BrushChoosersAlone, WithoutBrushManagerListsStayEmptyAndReachNoBrush)
{
    // Supplies the window support the controls need without making an application, which is why
    // the brush manager is null below.
    test::ui_harness harness;
    ASSERT_EQ(paint::get_brush_mgr(), nullptr);
    paint::TBrushBitmapSelect images(nullptr);
    paint::TTextureBitmapSelect textures(nullptr);
    EXPECT_TRUE(images.folder_list->items.empty());
    EXPECT_TRUE(textures.folder_list->items.empty());
    // The handlers are called directly because an empty list has nothing to choose. The folder
    // handlers would refill the file lists, and the file and blend handlers would write to a
    // brush; with a null manager they must return without touching either. The last three calls
    // have no expectation after them, so getting through them is the check.
    textures.folder_list->on_select();
    images.folder_list->on_select();
    EXPECT_TRUE(textures.file_list->items.empty());
    EXPECT_TRUE(images.file_list->items.empty());
    textures.file_list->on_select();
    images.file_list->on_select();
    paint::s_brush_blend_mode_list blend(nullptr);
    blend.on_select();
}

}  // namespace
