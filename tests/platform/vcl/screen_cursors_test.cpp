// The screen's cursor table and the cursor a control shows under the
// pointer.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/embedded_resources.h"
#include "platform/core/screen_cursor.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/screen.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace {

// Checks that loaded cursors enter the screen's table under their number, and that a window shows
// the right number for the control under the pointer. Cursors come from a file or from an embedded
// resource table built out of the same file's bytes, and the outcome is read back from the
// headless screen. Both tests change state outside themselves, the installed resources and the
// screen cursor, and reset it at the end.
std::vector<unsigned char> file_bytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(ScreenCursors, LoadedCursorsAreDefinedAndMissingOnesKeepTheDefault)
{
    test::ui_harness ui;
    test::temp_dir dir;
    const std::string zoom = std::string(FP_RESOURCES) + "/cursor/zoom.cur";
    std::ofstream(dir.file("broken.cur")) << "not a cursor";
    const std::vector<unsigned char> embedded = file_bytes(zoom);
    // The entry points into the embedded vector, which therefore has to stay alive and unchanged
    // until the table is taken out again.
    const platform::embedded_resource table[] = {{"zoom_cursor", embedded.data(), embedded.size()}};
    platform::install_embedded_resources(table, 1);

    struct load_case {
        const char* name;
        int id;
        HCURSOR cursor;
        bool defined;
    };
    // The cursors are loaded while this array is being built, so the resource table must already
    // be installed here.
    const load_case cases[] = {
        {"file", 101, LoadCursorFromFileA(zoom.c_str()), true},
        {"missing file", 102, LoadCursorFromFileA(dir.file("none.cur").c_str()), false},
        {"damaged file", 103, LoadCursorFromFileA(dir.file("broken.cur").c_str()), false},
        {"built in", 104, LoadCursorA(HInstance, "zoom_cursor"), true},
        {"not built in", 105, LoadCursorA(HInstance, "nothing_cursor"), false},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen->Cursors[c.id] = c.cursor;
        EXPECT_EQ(HCURSOR(Screen->Cursors[c.id]) != nullptr, c.defined);
        auto it = ui.screen().defined_cursors().find(c.id);
        ASSERT_EQ(it != ui.screen().defined_cursors().end(), c.defined);
        if (c.defined) {
            EXPECT_EQ(it->second.width, 32);
            EXPECT_EQ(it->second.hot_x, 12);
        }
    }
    // Uninstalled before the local table and its bytes go out of scope.
    platform::install_embedded_resources(nullptr, 0);
}

TEST(ScreenCursors, AControlShowsItsOwnOrItsParentsCursorUnlessTheScreenHasOne)
{
    test::ui_harness ui;
    TForm* form = new TForm(&ui.app());
    form->SetBounds(0, 0, 200, 100);
    auto* panel = new TCustomControl(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 100, 100);
    auto* child = new TCustomControl(form);
    child->SetParent(panel);
    child->SetBounds(0, 0, 50, 50);
    form->Show();
    const platform::surface_id surface = platform::window_surface_id(form->Handle());
    struct show_case {
        const char* name;
        int form_cursor, panel_cursor, child_cursor, screen_cursor;
        int x;
        int shown;
    };
    // At x = 10 the pointer is over the child, the panel and the form at once; x = 150 is past the
    // panel's width of 100 and hits only the form. A cursor of 0 defers to the parent.
    const show_case cases[] = {
        {"own cursor", 3, 5, 7, 0, 10, 7},
        {"the parent's", 3, 5, 0, 0, 10, 5},
        {"the form's", 3, 0, 0, 0, 10, 3},
        {"none: default", 0, 0, 0, 0, 10, 0},
        {"over the form itself", 3, 5, 7, 0, 150, 3},
        {"busy cursor wins", 3, 5, 7, -11, 10, -11},
    };
    for (const show_case& c : cases) {
        SCOPED_TRACE(c.name);
        form->Cursor = c.form_cursor;
        panel->Cursor = c.panel_cursor;
        child->Cursor = c.child_cursor;
        platform::set_screen_cursor(c.screen_cursor);
        ui.screen().mouse_move(surface, c.x, 10);
        // The move has to be handled before the surface's cursor is read.
        ui.run_pending();
        EXPECT_EQ(ui.screen().surface(surface)->cursor, c.shown);
    }
    platform::set_screen_cursor(platform::cursor_default);
}

}  // namespace
