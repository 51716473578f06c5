// Handles that name no live object, the value types across the native
// boundary and the command enumeration.
#include <cstdint>

#include "app/command_dispatch.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "script/script_types.h"
#include "script_fixture.h"

namespace script_test {
namespace {

using namespace AngelScript;
using paint::fas::fp_canvas;
using paint::fas::fp_hsv;
using paint::fas::fp_image;
using paint::fas::fp_layer;
using paint::fas::fp_point;
using paint::fas::fp_rgb;
using paint::fas::fp_size;
using paint::fas::fp_time;

// Registers small native functions with the script engine, so that scripts can build handles from
// chosen numbers, read the numbers back and send each value type through native code. The fixture
// does this once the host has started, because the engine comes from the host. The tests then run
// snippets and compare the text these say. Dead handles come from really closing a picture, and a
// snapshot of the open pictures, taken before and after, shows whether a call on such a handle
// touched anything.
fp_image image_number(int n) { return fp_image{n}; }
fp_layer layer_number(int n) { return fp_layer{n}; }
int number_of_image(fp_image image) { return image.handle; }
int number_of_layer(fp_layer layer) { return layer.handle; }

// One instance per value type is registered under the script name echo. The script side tells the
// overloads apart by parameter type.
template <class T>
T echo(T value)
{
    return value;
}

// The engine does not hand a native function a 24-byte record by value on
// x86-64 (no script function takes one), so fp_time comes in by reference.
fp_time echo_time(const fp_time& value) { return value; }

// Keeps the arguments of the latest take_mixed call, so that the test can check them in C++ after
// the script has ended.
struct mixed_call {
    int handle = 0;
    fp_point a{}, b{};
    double d1 = 0, d2 = 0;
} last_mixed;
// A handle, points and doubles alternate on purpose: if the engine placed one argument wrongly,
// the values would land in the wrong fields.
void take_mixed(fp_canvas canvas, fp_point a, double d1, fp_point b, double d2)
{
    last_mixed = {canvas.handle, a, b, d1, d2};
}

// Every picture's undo depth and a sum over its composite pixels.
std::vector<std::uint64_t> picture_states(paint::c_paint_app* app)
{
    // Holds two numbers per open picture, undo depth then pixel sum, in the order of
    // open_pictures. Comparing two snapshots therefore also notices a picture opened or closed in
    // between.
    std::vector<std::uint64_t> states;
    for (paint::CPicture* p : app->open_pictures) {
        auto* picture = dynamic_cast<paint::Pic*>(p);
        std::uint64_t sum = 0;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) {
                std::uint8_t rgb[3];
                picture->composite_color_at(x, y, rgb);
                // Multiplying by 31 before adding makes the order of pixels count. A pixel 1,2,3
                // packs to 66051; a following 0,0,1 gives 66051 * 31 + 1 = 2047582. Overflow
                // wraps, which is harmless for a comparison.
                sum = sum * 31 + rgb[0] * 65536u + rgb[1] * 256u + rgb[2];
            }
        states.push_back(std::uint64_t(picture->undo_list.size()));
        states.push_back(sum);
    }
    return states;
}

// Starts the host for each test and adds the test's own functions to its engine, next to the
// script API.
class Handles : public script_fixture {
protected:
    void SetUp() override
    {
        script_fixture::SetUp();
        start_with_host();
        asIScriptEngine* engine = host()->get_engine();
        host()->register_function("fp_image image_number(int)", asFUNCTION(image_number));
        host()->register_function("fp_layer layer_number(int)", asFUNCTION(layer_number));
        // Both are number_of to a script but have separate names in C++, because asFUNCTION needs
        // a name that is not overloaded.
        host()->register_function("int number_of(fp_image)", asFUNCTION(number_of_image));
        host()->register_function("int number_of(fp_layer)", asFUNCTION(number_of_layer));
        struct echo_entry {
            const char* declaration;
            asSFuncPtr function;
        };
        const echo_entry echoes[] = {
            {"fp_image echo(fp_image)", asFUNCTION(echo<fp_image>)},
            {"fp_layer echo(fp_layer)", asFUNCTION(echo<fp_layer>)},
            {"fp_canvas echo(fp_canvas)", asFUNCTION(echo<fp_canvas>)},
            {"fp_point echo(fp_point)", asFUNCTION(echo<fp_point>)},
            {"fp_rgb echo(fp_rgb)", asFUNCTION(echo<fp_rgb>)},
            {"fp_hsv echo(fp_hsv)", asFUNCTION(echo<fp_hsv>)},
            {"fp_time echo(const fp_time &in)", asFUNCTION(echo_time)},
            {"fp_size echo(fp_size)", asFUNCTION(echo<fp_size>)},
        };
        // The engine returns a negative code for a declaration it refuses. The assertion then ends
        // the set-up and prints that declaration.
        for (const echo_entry& e : echoes)
            ASSERT_GE(engine->RegisterGlobalFunction(e.declaration, e.function, asCALL_CDECL), 0) << e.declaration;
        // The declaration must list the parameters in the order and types of take_mixed, as the
        // engine passes the arguments by what is declared here.
        ASSERT_GE(engine->RegisterGlobalFunction("void take_mixed(fp_canvas,fp_point,double,fp_point,double)",
                                                 asFUNCTION(take_mixed), asCALL_CDECL),
                  0);
    }
    // Closes the first open view as its window would, leaving the last
    // view active, and lets the idle pass delete its picture.
    void close_first_view()
    {
        paint::i_document_view* view = app()->open_views[0];
        const int count = app()->open_views.size();
        // The active view is moved away before the close, and the count is taken while the list is
        // still whole. With three views, view 2 becomes active; with one, none is.
        app()->set_active_view(count > 1 ? app()->open_views[unsigned(count - 1)] : nullptr);
        app()->close_view(view);
        idle_pass();
    }
    bool idle_pass()
    {
        bool done = true;
        app()->idle(done);
        return done;
    }
};

// Calls every picture and layer function on the two expressions and says
// what came back on one line.
std::string probe_script(const std::string& image, const std::string& layer)
{
    // The two expressions are pasted in as source text. The setters run before the getters, so a
    // value that stuck would show: after set_opacity(l, 3) the opacity must still read 0, and
    // after set_name(l, 'x') the name must still be empty.
    return "void main() {\n"
           "  fp_image i = " + image + "; fp_layer l = " + layer + ";\n"
           "  set_active_layer(i, l); set_name(i, 'x'); set_confirm_save_changes(i, false);\n"
           "  set_visible(l, false); set_opacity(l, 3); set_name(l, 'x'); set_blend_mode(l, 1);\n"
           "  fp_rgb c = get_color(i, 0, 0);\n"
           "  say(number_of(paste(i, true)) + ' ' + number_of(get_active_layer(i)) + ' ' + get_layer_count(i)\n"
           "      + ' ' + number_of(get_layer(i, 0)) + ' ' + get_width(i) + ' ' + get_height(i)\n"
           "      + ' ' + add_size(i, 1, 1, 1, 1) + ' ' + c.r + ',' + c.g + ',' + c.b + ' [' + get_name(i) + ']'\n"
           "      + ' ' + get_visible(l) + ' ' + get_opacity(l) + ' [' + get_name(l) + '] ' + get_blend_mode(l)\n"
           "      + ' ' + get_level(l) + ' ' + is_folder(l) + is_open_folder(l) + is_close_folder(l) + is_group(l)\n"
           "      + ' ' + get_id(l));\n"
           "}\n";
}

TEST_F(Handles, HandlesOfNoLiveObjectGiveNeutralValues)
{
    // A picture with a layer, closed and deleted by the idle pass.
    paint::Pic* gone = new_picture(8, 8);
    // The numbers are copied now because the picture and its layer are deleted below.
    const int gone_image = gone->script_handle;
    const int gone_layer = gone->current_layer()->script_handle;
    paint::Pic* kept = new_picture(20, 10);
    kept->layer_at(0)->opacity = 200;
    // The first picture opened has the first view, so this closes gone and makes the view of kept
    // active.
    close_first_view();
    ASSERT_FALSE(app()->open_pictures.contains(gone));

    const std::vector<std::uint64_t> before = picture_states(app());
    // The table sizes serve as handles just past the last slot, the upper edge of the range.
    const int image_table = int(app()->pic_handles.size());
    const int layer_table = int(app()->layer_handles.size());
    struct handle_case {
        std::string image;
        std::string layer;
    };
    // Covers negative numbers, the first number past the table, handles whose objects were
    // deleted, and handles constructed without a value.
    const handle_case cases[] = {
        {"image_number(-1)", "layer_number(-1)"},
        {"image_number(-7)", "layer_number(-7)"},
        {"image_number(" + std::to_string(image_table) + ")", "layer_number(" + std::to_string(layer_table) + ")"},
        {"image_number(" + std::to_string(gone_image) + ")", "layer_number(" + std::to_string(gone_layer) + ")"},
        {"fp_image()", "fp_layer()"},
    };
    for (const handle_case& c : cases) {
        said().clear();
        run_snippet(probe_script(c.image, c.layer));
        // In order: paste, active layer, layer count, layer 0, width, height, add_size, colour,
        // picture name, visible, opacity, layer name, blend mode, level, the four folder and group
        // tests, and id. Missing objects read as -1, and the colour as white.
        EXPECT_EQ(said(), std::vector<std::string>{"-1 -1 0 -1 0 0 false 255,255,255 [] false 0 [] 0 -1 falsefalsefalsefalse -1"})
            << c.image;
    }
    // Never given a value: also no object.
    said().clear();
    run_snippet("void main() { fp_image i; fp_layer l; say('' + number_of(i) + number_of(l)); }");
    EXPECT_EQ(said(), std::vector<std::string>{"-1-1"});
    // The kept picture is active throughout, so a dead handle that fell back to the active picture
    // would change this snapshot.
    EXPECT_EQ(picture_states(app()), before);
    EXPECT_TRUE(printed().empty());
}

TEST_F(Handles, HandlesAreNeverReused)
{
    paint::Pic* first = new_picture();
    const int first_handle = first->script_handle;
    close_first_view();
    paint::Pic* second = new_picture();
    // The first picture is already deleted here, so a larger number shows that its slot was not
    // taken again.
    EXPECT_GT(second->script_handle, first_handle);
    run_snippet("void main() { say('' + number_of(get_active_image())); }");
    EXPECT_EQ(said(), std::vector<std::string>{std::to_string(second->script_handle)});
    // A command value past every identifier runs nothing.
    const int layers = second->layer_count();
    // By the rule identifier = value + 0x8000, the largest int would overflow when converted, and
    // -1 corresponds to 0x7FFF, just below the range.
    run_snippet("void main() { fp_cmd(2147483647); fp_cmd(-2147483647); fp_cmd(-1); }");
    EXPECT_EQ(second->layer_count(), layers);
    EXPECT_FALSE(second->can_undo());
    EXPECT_TRUE(screen().modal_log().empty());
}

TEST_F(Handles, ValueTypesCrossTheBoundaryUnchanged)
{
    // Each record has different values in its fields, so swapped fields would show. The leading ''
    // turns the additions into string joining: the colour gives "123" and not the sum 6. The
    // handles 11 and 12 need no live object, since echo passes the number on without looking it
    // up.
    run_snippet(
        "void main() {\n"
        "  fp_point p; p.x = 1.25; p.y = -2.5; p = echo(p); say('' + p.x + ' ' + p.y);\n"
        "  fp_rgb c; c.r = 1; c.g = 2; c.b = 3; c = echo(c); say('' + c.r + c.g + c.b);\n"
        "  fp_hsv h; h.h = 4; h.s = 5; h.v = 6; h = echo(h); say('' + h.h + h.s + h.v);\n"
        "  fp_time t; t.year = 2010; t.month = 3; t.day = 7; t.hour = 9; t.minute = 5; t.second = 59;\n"
        "  t = echo(t); say('' + t.year + ' ' + t.month + ' ' + t.day + ' ' + t.hour + ' ' + t.minute + ' ' + t.second);\n"
        "  fp_size s; s.width = 640; s.height = 480; s = echo(s); say('' + s.width + 'x' + s.height);\n"
        "  say('' + number_of(echo(image_number(11))) + ' ' + number_of(echo(layer_number(12))));\n"
        "  fp_point a; a.x = 10.5; a.y = 20.25; fp_point b; b.x = -3; b.y = 4.75;\n"
        "  take_mixed(fp_canvas(), a, 0.5, b, 1e10);\n"
        "}\n");
    EXPECT_EQ(said(), (std::vector<std::string>{"1.25 -2.5", "123", "456", "2010 3 7 9 5 59", "640x480", "11 12"}));
    // The script passed a canvas constructed without a value, which carries -1. The doubles are
    // compared exactly because each has an exact binary form.
    EXPECT_EQ(last_mixed.handle, -1);
    EXPECT_EQ(last_mixed.a.x, 10.5);
    EXPECT_EQ(last_mixed.a.y, 20.25);
    EXPECT_EQ(last_mixed.d1, 0.5);
    EXPECT_EQ(last_mixed.b.x, -3);
    EXPECT_EQ(last_mixed.b.y, 4.75);
    EXPECT_EQ(last_mixed.d2, 1e10);
    EXPECT_TRUE(printed().empty());
}

TEST_F(Handles, EveryCommandNameIsRegisteredWithItsValue)
{
    asITypeInfo* type = host()->get_engine()->GetTypeInfoByName("fp_command_id");
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(int(type->GetEnumValueCount()), paint::fas::command_name_count);
    // The order must match as well as the content, as both sides are read at the same index.
    for (int i = 0; i < paint::fas::command_name_count; ++i) {
        int value = 0;
        EXPECT_STREQ(type->GetEnumValueByIndex(asUINT(i), &value), paint::fas::command_names[i].name);
        EXPECT_EQ(value, paint::fas::command_names[i].value);
    }
    // Each value names its command: identifier − 0x8000.
    run_snippet("void main() { say('' + FP_NEW + ' ' + FP_NEW_LAYER + ' ' + FP_SELECT_MODIFY_EXPAND_1px + ' ' + "
                "FP_LOAD_LAYOUT4); }");
    EXPECT_EQ(said(), std::vector<std::string>{"513 1281 1584 3396"});
    // The loop compares the engine with the table it was filled from, so a name lost from the
    // table would pass there; the literal count catches it.
    EXPECT_EQ(paint::fas::command_name_count, 65);
}

}  // namespace
}  // namespace script_test
