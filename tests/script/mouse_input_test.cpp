// Scripts that wait for a click, run from the script menu with injected
// mouse and key events: the point and status they read, Escape, a later run
// that resumes them instead, and a canvas closed while one waits.
#include "canvas_fixture.h"
#include "foundation/command_ids.h"

namespace canvas_script_test {
namespace {

// Writes three small scripts and a menu list, starts the program on them, and launches each by
// command id. A script that calls read_mouse_input suspends inside the host, so exec_cmd returns
// to the test while the script is still waiting. The test then supplies a click, a key, another
// menu entry or a closed tab, and the script runs on to say(), whose collected lines are compared
// with the expected text. Undo depth and painted pixels show whether the canvas itself was
// changed.
constexpr int rect_entry = cmd::first_script_entry;
constexpr int wait_entry = 0x9101;
constexpr int stroke_entry = 0x9102;

class MouseInput : public canvas_fixture {
protected:
    // The files must exist before the base SetUp, which starts the program. The order of the lines
    // in list.txt matches the three entry ids above.
    void SetUp() override
    {
        write_script_file("menu/list.txt", "a.fas rect #A/rect\nb.fas wait #B/wait\nc.fas stroke #C/stroke\n");
        // The stroke is split by the wait: one segment before it, the second segment and the end
        // call after it.
        write_script_file("menu/c.fas",
                          "void stroke() {\n"
                          "  fp_canvas c = get_active_canvas();\n"
                          "  fp_point a; a.x = 10; a.y = 30; fp_point b; b.x = 120; b.y = 30;\n"
                          "  begin_draw_line_(c); draw_line_prs_(c, a, 1, b, 1);\n"
                          "  read_mouse_input(c);\n"
                          "  draw_line_prs_(c, b, 1, a, 1); end_draw_line_(c);\n"
                          "  say('after');\n"
                          "}\n");
        write_script_file("menu/a.fas", "void rect() { draw_rect(get_active_canvas(), 20, 20, 100, 80); }\n");
        // say() comes after the wait, so an empty said() means the script has not resumed.
        write_script_file("menu/b.fas",
                          "void wait() {\n"
                          "  fp_canvas c = get_active_canvas();\n"
                          "  read_mouse_input(c, 'クリック');\n"
                          "  fp_point p = get_mouse_point(c);\n"
                          "  say(p.x + ' ' + p.y + ' ' + get_mouse_input_status(c));\n"
                          "}\n");
        canvas_fixture::SetUp();
    }
    // Builds the same text as the wait script. The coordinates go through AnsiString because
    // std::to_string would write 0 as 0.000000.
    std::string point_text(double x, double y, int status)
    {
        return AnsiString(x).c_str() + std::string(" ") + AnsiString(y).c_str() + " " + std::to_string(status);
    }
    void drag_with_brush(int from_x, int to_x, int y)
    {
        app()->select_tool(2);
        harness.down(canvas, from_x, y);
        // Multiplying before dividing makes the last move land exactly on to_x: from 40 to 200 the
        // moves go to 60, 80 and so on up to 200.
        for (int i = 1; i <= 8; ++i)
            harness.move(canvas, from_x + (to_x - from_x) * i / 8, y);
        harness.up(canvas, to_x, y);
        idle();
    }
};

TEST_F(MouseInput, AClickGivesThePressedPointAndThenStatus1)
{
    paint::exec_cmd(wait_entry);
    ASSERT_TRUE(host()->is_suspended());
    EXPECT_EQ(view->mouse_input_mode, 1);
    EXPECT_EQ(view->mouse_input_prompt, "クリック");

    // Zoom 2 about another centre makes view and picture coordinates differ, so a script given the
    // raw view point would fail the comparison.
    view->set_view(100, 90, 2, 0);
    const paint::Pos2d at = view->view_to_pic(50, 60);
    press(50, 60);
    // Moving before the release tells the pressed point from the released one; the script resumes
    // at the release but reads the press.
    harness.move(canvas, 90, 90);
    harness.run_pending();
    EXPECT_TRUE(said().empty());
    release(90, 90);
    EXPECT_EQ(said(), std::vector<std::string>{point_text(at.x, at.y, 1)});
    EXPECT_FALSE(host()->is_suspended());
    EXPECT_EQ(view->mouse_input_mode, 0);
    EXPECT_EQ(view->mouse_input_prompt, "");
    EXPECT_EQ(painted_count(layer(), 256, 256), 0);
}

TEST_F(MouseInput, EscapeEndsTheWaitWithStatus0)
{
    paint::exec_cmd(wait_entry);
    ASSERT_TRUE(host()->is_suspended());
    key(VK_ESCAPE);
    EXPECT_EQ(said(), std::vector<std::string>{point_text(0, 0, 0)});
    EXPECT_FALSE(host()->is_suspended());
    EXPECT_EQ(view->mouse_input_mode, 0);
    EXPECT_EQ(view->mouse_input_prompt, "");
}

TEST_F(MouseInput, ALaterRunResumesTheScriptAndTheCanvasGoesBackToTheTools)
{
    paint::exec_cmd(wait_entry);
    ASSERT_TRUE(host()->is_suspended());
    // A rectangle that really ran would add an undo step, so an unchanged depth shows the entry
    // was spent on resuming.
    const std::size_t fresh = undo_depth();
    // The rectangle entry resumes the waiting script instead of running.
    paint::exec_cmd(rect_entry);
    EXPECT_EQ(said(), std::vector<std::string>{point_text(0, 0, 0)});
    EXPECT_FALSE(host()->is_suspended());
    EXPECT_EQ(view->mouse_input_mode, 0);
    EXPECT_EQ(undo_depth(), fresh);
    // The next press is the brush's.
    drag_with_brush(40, 200, 150);
    EXPECT_EQ(undo_depth(), fresh + 1);
    EXPECT_GT(painted_count(layer(), 256, 256), 50);
    EXPECT_EQ(said().size(), 1u);
}

TEST_F(MouseInput, EntriesOfTwoFilesAroundAWait)
{
    const std::size_t fresh = undo_depth();
    paint::exec_cmd(rect_entry);
    EXPECT_EQ(undo_depth(), fresh + 1);
    // (60, 20) lies on the rectangle's top edge.
    EXPECT_GT(alpha_at(layer(), 60, 20), 0);
    paint::exec_cmd(wait_entry);
    ASSERT_TRUE(host()->is_suspended());
    const paint::Pos2d at = view->view_to_pic(30, 40);
    click(30, 40);
    EXPECT_EQ(said(), std::vector<std::string>{point_text(at.x, at.y, 1)});
    paint::exec_cmd(rect_entry);
    // Two rectangles make two steps; the wait and its click add none.
    EXPECT_EQ(undo_depth(), fresh + 2);
}

TEST_F(MouseInput, AClosedCanvasLeavesTheWaitingScriptNeutralAnswers)
{
    // The waiting canvas's own picture, in a tab of its own.
    view = open_picture();
    pic = view->pic;
    // Values other than the expected zeros, so that leftovers of the view cannot pass for the
    // neutral answer.
    view->mouse_input_point = paint::Pos2d(7, 8);
    view->mouse_input_status = 1;
    paint::exec_cmd(wait_entry);
    ASSERT_TRUE(host()->is_suspended());
    // The view and picture are gone after this, so the checks below use the host and said() and
    // leave view and pic alone.
    close_active_tab();
    paint::exec_cmd(rect_entry);
    EXPECT_EQ(said(), std::vector<std::string>{point_text(0, 0, 0)});
    EXPECT_FALSE(host()->is_suspended());
}

// A stroke left open ends when its script waits: the user may close the
// picture or paint while it waits, and the segments after the wait draw
// nothing.
TEST_F(MouseInput, AnOpenStrokeEndsWhenTheScriptWaits)
{
    const std::size_t fresh = undo_depth();
    paint::exec_cmd(stroke_entry);
    ASSERT_TRUE(host()->is_suspended());
    // The step is already recorded while the script is still suspended.
    EXPECT_EQ(undo_depth(), fresh + 1);
    EXPECT_GT(alpha_at(layer(), 60, 30), 0);
    click(200, 200);
    EXPECT_EQ(said(), std::vector<std::string>{"after"});
    EXPECT_EQ(undo_depth(), fresh + 1);
    drag_with_brush(40, 200, 150);
    EXPECT_EQ(undo_depth(), fresh + 2);
}

// The initialiser calls read_mouse_input before main() runs. It must return without suspending, or
// main() would not get to say 'ran', and no canvas may be left marked as waiting.
TEST_F(MouseInput, AGlobalInitialiserCannotWait)
{
    const AnsiString module = "initialiser";
    host()->get_module(module, true)->add_section(
        "init.fas", "bool waited = wait_now();\n"
                    "bool wait_now() { read_mouse_input(get_active_canvas()); return true; }\n"
                    "void main() { say('ran'); }\n");
    host()->run(module, "void main()");
    EXPECT_EQ(said(), std::vector<std::string>{"ran"});
    EXPECT_FALSE(host()->is_suspended());
    EXPECT_EQ(view->mouse_input_mode, 0);
    EXPECT_EQ(host()->waiting_canvas, -1);
}

}  // namespace
}  // namespace canvas_script_test
