// The script functions for colours, the brush, output and utilities, the
// registered declarations, and the script console.
#include <cmath>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/params/brush_param_table.h"
#include "platform/user/window.h"
#include "script/script_console.h"
#include "script_fixture.h"

namespace script_test {
namespace {

using paint::fas::TScriptForm;

// Calls the script API for colours, brush, output, time, dialogs and the console from short
// scripts, and checks the results on both sides: the text a script says, and the state of the
// native objects it changed. The screen is simulated, so message boxes, dialog answers, the clock
// and keys are set up before the script that needs them runs. The console tests drive the real
// form through its memo, button and keys. The fixture starts the host before each test; the last
// test uses a bare fixture because its start-up script must exist before the start.
class Utilities : public script_fixture {
protected:
    void SetUp() override
    {
        script_fixture::SetUp();
        start_with_host();
    }
    // Wraps the statements in one main, so variables declared in them last for that run only.
    void run_main(const std::string& statements) { run_snippet("void main() {\n" + statements + "\n}"); }
    std::string output() { return host()->console ? host()->console->output_memo->Text().c_str() : "<none>"; }
};

TEST_F(Utilities, ColoursConvertAndReachTheColourManager)
{
    struct colour_case {
        const char* statements;
        const char* said;
    };
    // Each snippet must leave its result in a variable named c, which the loop appends a say for.
    // Components keep their low eight bits: 300 becomes 44, 259 becomes 3, and a saturation of 511
    // becomes 255. Pure red converts to hue 0 with saturation and value 255.
    const colour_case cases[] = {
        {"fp_hsv h; h.h = 0; h.s = 0; h.v = 200; fp_rgb c = to_rgb(h);", "200 200 200"},
        // The hue wraps into 0..359.
        {"fp_hsv h; h.h = 360; h.s = 255; h.v = 255; fp_rgb c = to_rgb(h);", "255 0 0"},
        {"fp_hsv h; h.h = 120; h.s = 255 + 256; h.v = 255; fp_rgb c = to_rgb(h);", "0 255 0"},
        {"fp_rgb r; r.r = 255; r.g = 0; r.b = 0; fp_hsv v = to_hsv(r); fp_rgb c; c.r = v.h; c.g = v.s; c.b = v.v;",
         "0 255 255"},
        {"set_select_color(300, 0, 0); fp_rgb c = get_select_color();", "44 0 0"},
        {"fp_rgb r; r.r = 1; r.g = 2; r.b = 259; set_select_color(r); fp_rgb c = get_select_color();", "1 2 3"},
        {"set_back_color(10, 20, 30); fp_rgb c = get_back_color();", "10 20 30"},
        {"fp_rgb r; r.r = 7; r.g = 8; r.b = 9; set_back_color(r); fp_rgb c = get_back_color();", "7 8 9"},
    };
    for (const colour_case& c : cases) {
        // Names the failing snippet, which the expected numbers alone would not.
        SCOPED_TRACE(c.statements);
        said().clear();
        run_main(std::string(c.statements) + " say(c.r + ' ' + c.g + ' ' + c.b);");
        EXPECT_EQ(said(), std::vector<std::string>{c.said});
    }
}

// Records the codes in the order they arrive, so a test sees both which parameter changed and how
// often it was reported.
class counting_listener : public paint::c_brush_ui {
public:
    void on_param_changed(paint::c_brush*, int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

TEST_F(Utilities, BrushParametersAreHeldToTheirRange)
{
    paint::c_brush_mgr* manager = paint::get_brush_mgr();
    paint::c_brush* brush = paint::get_current_brush();
    // Asserted before the listener is added, since leaving the test early after that point would
    // skip its removal.
    ASSERT_NE(brush, nullptr);
    counting_listener listener;
    manager->add_listener(&listener);
    run_main("set_brush_size(12.5); say('' + get_brush_size());");
    // Code 1 is the brush size. The whole list is compared, so a second notification for the one
    // change would fail.
    EXPECT_EQ(listener.codes, std::vector<int>{1});
    run_main("set_brush_dparam(2, 1e9); say('' + get_brush_dparam(2));");
    // The limit is read from the parameter table, so the test holds the rule and not a particular
    // maximum.
    EXPECT_EQ(manager->get_param(brush, 2), paint::brush_param_maximum(2));
    run_main("set_brush_size(-5);");
    EXPECT_EQ(brush->size, paint::clamp_brush_param(1, -5));
    // The listener lives on this function's stack and must be unregistered before it goes out of
    // scope.
    manager->remove_listener(&listener);
    EXPECT_EQ(said()[0], "12.5");

    // An id without a parameter record ends the run and changes nothing.
    said().clear();
    // Saved to show that set_brush_size(3), which stands after the failing read, is never reached.
    const double size = brush->size;
    run_main("say('a'); double d = get_brush_dparam(47); set_brush_size(3); say('b');");
    EXPECT_EQ(said(), std::vector<std::string>{"a"});
    EXPECT_EQ(brush->size, size);
    // The run has ended for good and is not left suspended, waiting to be resumed.
    EXPECT_FALSE(host()->is_suspended());
}

TEST_F(Utilities, PutsWritesOnlyIntoAConsoleThatExists)
{
    run_main("puts('x'); puts(1.5); puts('w=', 2.5);");
    EXPECT_EQ(host()->console, nullptr);
    // The same three calls run again, now with a console. The output holds each text once, so what
    // was written earlier is lost and not kept for later. Each puts takes a line of its own, the
    // form with two arguments joins them on one, and fp_dputs does not appear here.
    run_main("show_script_window(); puts('x'); puts(1.5); puts('w=', 2.5); fp_dputs('to the debug output');");
    ASSERT_NE(host()->console, nullptr);
    EXPECT_TRUE(host()->console->Showing());
    EXPECT_EQ(output(), "x\n1.5\nw=2.5");
}

TEST_F(Utilities, TimeNumbersAndKeys)
{
    screen().set_local_time(2010, 12, 31, 23, 59, 58);
    screen().advance(1234);
    // Read before the script runs; both script clock functions must return this same number.
    const unsigned now = screen().time();
    // Seeding makes the numbers repeatable: seed 0 gives 346, 130 and 10982, and seed 1 begins
    // with 130, the second number of seed 0.
    run_main(
        "say(get_current_time_string1());"
        "fp_time t = get_current_time();"
        "say(t.year + ' ' + t.month + ' ' + t.day + ' ' + t.hour + ' ' + t.minute + ' ' + t.second);"
        "srand(0); say(rand() + ' ' + rand() + ' ' + rand()); srand(1); say('' + rand());"
        "say(timeGetTime() + ' ' + time_get_time());"
        "say(to_s(-12) + ' ' + to_s(0.25) + ' ' + testf(3));"
        "say('' + is_esc_pressed());");
    // Single digits show the padding: month, day, hour and minute are filled to two places but the
    // year is not, so 2009 gives 90307_0905 where 2010 gave 101231_2359.
    screen().set_local_time(2009, 3, 7, 9, 5, 0);
    screen().set_async_key(VK_ESCAPE, true);
    run_main("say(get_current_time_string1()); say('' + is_esc_pressed());");
    const std::string clock = std::to_string(now);
    EXPECT_EQ(said(), (std::vector<std::string>{"101231_2359", "2010 12 31 23 59 58", "346 130 10982", "130",
                                                clock + " " + clock, "-12 0.25 12.21", "false", "90307_0905",
                                                "true"}));
}

TEST_F(Utilities, BoxesDialogsFolderAndTitle)
{
    // Queued before the script because the box opens during the run. The text "after" shows that
    // the script goes on once the box is answered.
    screen().expect_message_box("hello", IDOK);
    run_main("message_box_ok('hello'); say('after');");
    EXPECT_EQ(screen().expectations_left(), 0u);
    // The answers are used in order, one per dialog. An empty answer reaches the script as an
    // empty string and does not stop it.
    answer_dialogs({"", "/pictures/a.png"});
    run_main("say(get_open_file_name()); say(get_open_file_name()); say(get_fp_dir());");
    EXPECT_EQ(said(), (std::vector<std::string>{"after", "", "/pictures/a.png", folder.path()}));
}

// Every declaration the script API promises, exactly as a script names it.
TEST_F(Utilities, EveryDeclarationIsRegistered)
{
    const char* declarations[] = {
        // commands, pictures and layers
        "bool fp_clipboard_image_exists()", "fp_size fp_clipboard_image_size()", "void fp_cmd(int)",
        "fp_image get_active_image()", "fp_image open_image(string)", "fp_image open_image(string,int)",
        "fp_image new_image(int,int,int)", "fp_image new_image(fp_size,int)", "fp_layer paste(fp_image,bool)",
        "fp_layer get_active_layer(fp_image)", "void set_active_layer(fp_image,fp_layer)",
        "int get_layer_count(fp_image)", "fp_layer get_layer(fp_image,int)", "int get_width(fp_image)",
        "int get_height(fp_image)", "bool add_size(fp_image,int,int,int,int)", "fp_rgb get_color(fp_image,int,int)",
        "string get_name(fp_image)", "void set_name(fp_image,string)", "void set_confirm_save_changes(fp_image,bool)",
        "void set_visible(fp_layer,bool)", "bool get_visible(fp_layer)", "void set_opacity(fp_layer,int)",
        "int get_opacity(fp_layer)", "void set_name(fp_layer,string)", "string get_name(fp_layer)",
        "void set_blend_mode(fp_layer,int)", "int get_blend_mode(fp_layer)", "string get_blend_mode_name(int)",
        "int get_level(fp_layer)", "bool is_folder(fp_layer)", "bool is_open_folder(fp_layer)",
        "bool is_close_folder(fp_layer)", "bool is_group(fp_layer)", "int get_id(fp_layer)",
        // canvases
        "fp_canvas get_active_canvas()", "void add_koma_guide_line(fp_canvas,fp_point,fp_point)",
        "void add_koma_guide_line(fp_canvas,double,double,double,double)", "void set_scale(fp_canvas,double)",
        "double get_scale(fp_canvas)", "void set_rotate(fp_canvas,double)", "double get_rotate(fp_canvas)",
        "void set_origin(fp_canvas,fp_point)", "fp_point get_origin(fp_canvas)", "int get_width(fp_canvas)",
        "int get_height(fp_canvas)", "void read_mouse_input(fp_canvas)", "void read_mouse_input(fp_canvas,string)",
        "fp_point get_mouse_point(fp_canvas)", "int get_mouse_input_status(fp_canvas)",
        "void draw_line(fp_canvas,fp_point,fp_point)", "void draw_line(fp_canvas,double,double,double,double)",
        "void draw_line_prs(fp_canvas,fp_point,double,fp_point,double)", "void begin_draw_line_(fp_canvas)",
        "void draw_line_prs_(fp_canvas,fp_point,double,fp_point,double)", "void end_draw_line_(fp_canvas)",
        "void draw_rect(fp_canvas,double,double,double,double)", "void fill_rect(fp_canvas,double,double,double,double)",
        "void select_rect(fp_canvas,double,double,double,double)",
        "void draw_ellipse(fp_canvas,double,double,double,double)",
        "void fill_ellipse(fp_canvas,double,double,double,double)",
        "void select_ellipse(fp_canvas,double,double,double,double)",
        // colours, brush, output and utilities
        "fp_rgb to_rgb(fp_hsv)", "fp_hsv to_hsv(fp_rgb)", "fp_rgb get_select_color()", "fp_rgb get_back_color()",
        "void set_select_color(fp_rgb)", "void set_select_color(int,int,int)", "void set_back_color(fp_rgb)",
        "void set_back_color(int,int,int)", "double get_brush_size()", "double get_brush_dparam(int)",
        "void set_brush_size(double)", "void set_brush_dparam(int,double)", "void puts(string)", "void puts(double)",
        "void puts(string,double)", "void fp_dputs(string)", "void message_box_ok(string)",
        "void show_script_window()", "void set_window_title(string)", "string get_fp_dir()",
        "string get_open_file_name()", "fp_time get_current_time()", "string get_current_time_string1()",
        "bool is_esc_pressed()", "string to_s(int)", "string to_s(double)", "int rand()", "void srand(uint32)",
        "uint32 timeGetTime()", "int time_get_time()", "float testf(float)",
    };
    // Guards the list itself: a line dropped by accident would otherwise go unnoticed, since the
    // loop checks only what is listed.
    EXPECT_EQ(std::size(declarations), 93u);
    // The lookup matches name, return type and parameter types, so overloads such as the two forms
    // of set_back_color are checked separately. It returns null when nothing matches.
    for (const char* declaration : declarations)
        EXPECT_NE(host()->get_engine()->GetGlobalFunctionByDecl(declaration), nullptr) << declaration;
}

// ---- the console ----

TEST_F(Utilities, ConsoleRunsEachTimeInAModuleOfItsOwn)
{
    run_main("show_script_window();");
    TScriptForm* console = host()->console;
    ASSERT_NE(console, nullptr);
    console->code_memo->SetText("puts (\"a\");");
    // Two clicks on unchanged text must run it twice. Each click builds a new numbered module, and
    // the first is still found after the second.
    console->run_button->Click();
    console->run_button->Click();
    EXPECT_EQ(output(), "a\na");
    ASSERT_NE(host()->find_module("cosole1"), nullptr);
    ASSERT_NE(host()->find_module("cosole2"), nullptr);
    // The text is wrapped on the same line, with no line break before it, so line numbers in error
    // messages agree with those in the memo.
    EXPECT_EQ(host()->find_module("cosole2")->find_section("console.fas")->code, "void main() { puts (\"a\"); }");

    // An empty memo still compiles to an empty main and uses up a number, but writes nothing.
    console->code_memo->SetText("");
    console->run_button->Click();
    EXPECT_EQ(host()->find_module("cosole3")->find_section("console.fas")->code, "void main() {  }");
    EXPECT_EQ(output(), "a\na");

    // The first line does not compile, so puts('b') on the second must not run either. The error
    // goes to the console's own output, on a new line below the earlier text.
    console->code_memo->SetText("int = ;\nputs('b');");
    console->run_button->Click();
    const std::string text = output();
    EXPECT_NE(text.find("\n[エラー ] console.fas(1): Expected"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nb"), std::string::npos);
}

TEST_F(Utilities, ConsoleTabsClosingAndShowingAgain)
{
    run_main("show_script_window(); puts('kept');");
    TScriptForm* console = host()->console;
    ASSERT_NE(console, nullptr);
    console->code_memo->SetText("ab");
    console->code_memo->SetFocus();
    // The simulated keys go to the active window, so the form is activated after its memo has been
    // given the focus.
    screen().activate(platform::window_surface_id(console->Handle()), true);
    screen().key_down(VK_TAB);
    screen().key_up(VK_TAB);
    // Lets the queued key messages be handled. The Tab must end up as a character in the memo and
    // not move the focus to another control.
    harness.run_pending();
    EXPECT_EQ(console->code_memo->Text(), "ab\t");

    // Closing only hides the form: the same object is shown again below, with its output intact.
    // The pointer held here stays valid for that reason.
    console->Close();
    harness.run_pending();
    EXPECT_FALSE(console->Showing());
    run_main("show_script_window();");
    EXPECT_EQ(host()->console, console);
    EXPECT_TRUE(console->Showing());
    EXPECT_EQ(output(), "kept");
}

// Does not start the host in its set-up, unlike Utilities, so the test can write fp.fas first.
class ConsoleAtStart : public script_fixture {};

TEST_F(ConsoleAtStart, ASyntaxErrorInTheStartUpScriptOpensIt)
{
    write_script_file("fp.fas", "void f() { int = ; }\n");
    // No script asks for the console here; the compile error alone must open it and put the
    // message there, under the name test.fas.
    start();
    ASSERT_NE(host(), nullptr);
    ASSERT_NE(host()->console, nullptr);
    EXPECT_TRUE(host()->console->Showing());
    const std::string text = host()->console->output_memo->Text().c_str();
    EXPECT_NE(text.find("[エラー ] test.fas(1): "), std::string::npos) << text;
}

}  // namespace
}  // namespace script_test
