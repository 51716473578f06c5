// The general plug-in in the whole program: loading and its debug lines,
// the tool hooks on a real canvas, command notices, the sample plug-in's
// calls into the tables and the unloading at teardown. The sample library
// is built from plugin_libs/sample_plugin.c.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "brush/color_mgr.h"
#include "canvas_fixture.h"
#include "foundation/command_ids.h"
#include "foundation/tool_kinds.h"
#include "script/plugin_host.h"
#include "support/debug_capture.h"

namespace canvas_script_test {
namespace {

// The test's own handle on the loaded library, which also keeps it loaded
// after the program freed it so its log can still be read.
class sample_library {
public:
    explicit sample_library(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {}
    ~sample_library()
    {
        if (handle)
            dlclose(handle);
    }
    sample_library(const sample_library&) = delete;
    sample_library& operator=(const sample_library&) = delete;

    std::vector<std::string> calls() const
    {
        auto log = reinterpret_cast<const char* (*)()>(dlsym(handle, "sample_calls"));
        std::vector<std::string> lines;
        std::istringstream text(log ? log() : "");
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
    std::string probe(const char* name) const
    {
        auto run = reinterpret_cast<const char* (*)(const char*)>(dlsym(handle, "sample_probe"));
        return run ? run(name) : "<no probe>";
    }
    void* handle;
};

class PluginHost : public canvas_fixture {
protected:
    void SetUp() override {}
    // Starts the program with the given file as its plug-in ("" for none).
    void start_with(const std::string& library)
    {
        library_path = folder.path() + "/fpplugin/fpplugin.so";
        if (!library.empty()) {
            std::filesystem::create_directories(folder.path() + "/fpplugin");
            std::filesystem::copy_file(library, library_path);
        }
        paint::fas::install_script_registry();
        start_program();
        sample = std::make_unique<sample_library>(library_path);
    }
    std::vector<std::string> calls() { return sample->calls(); }
    // The calls since the count given.
    std::vector<std::string> calls_after(std::size_t count)
    {
        const auto all = calls();
        return std::vector<std::string>(all.begin() + std::min(count, all.size()), all.end());
    }
    void drag(int x0, int y0, int x1, int y1)
    {
        harness.down(canvas, x0, y0);
        harness.move(canvas, (x0 + x1) / 2, (y0 + y1) / 2);
        harness.move(canvas, x1, y1);
        harness.up(canvas, x1, y1);
        idle();
    }
    void TearDown() override
    {
        canvas_fixture::TearDown();
        sample.reset();
    }

    std::string library_path;
    std::unique_ptr<sample_library> sample;
};

TEST_F(PluginHost, WithoutALibraryEveryToolWorksAsUsual)
{
    test::debug_capture debug;
    start_with("");
    const std::string path = folder.path() + "/fpplugin/fpplugin.so";
    const std::vector<std::string> expected = {path, "error: " + path + " not found",
                                               "error: " + path + " cannot load"};
    // The host's own lines; the platform adds the loader's reason.
    std::vector<std::string> plugin_lines;
    for (const std::string& line : debug.lines)
        if (line.find("fpplugin") != std::string::npos && line.rfind("LoadLibrary:", 0) != 0)
            plugin_lines.push_back(line.substr(0, line.find_last_not_of("\r\n") + 1));
    EXPECT_EQ(plugin_lines, expected);
    EXPECT_EQ(paint::find_tool_plugin_name("hand"), "");
    EXPECT_FALSE(paint::plugin_mgr()->notify_command(1281));

    view->set_view(128, 128, 2, 0);
    app()->select_tool(paint::tool_hand);
    drag(100, 100, 140, 120);
    EXPECT_NE(view->center_x, 128);
}

TEST_F(PluginHost, AFileThatIsNoLibraryCannotLoad)
{
    test::debug_capture debug;
    const std::string bogus = folder.path() + "/not_a_library";
    std::ofstream(bogus) << "text, not code";
    start_with(bogus);
    EXPECT_TRUE(debug.contains(library_path));
    EXPECT_TRUE(debug.contains("error: " + library_path + " cannot load"));
    EXPECT_FALSE(debug.contains("not found"));
    EXPECT_EQ(paint::find_tool_plugin_name("zoom"), "");
}

TEST_F(PluginHost, ALibraryWithoutHooksTakesTheToolsAndDoesNothing)
{
    start_with(FP_TEST_FPPLUGIN_INIT_ONLY);
    EXPECT_EQ(calls(), std::vector<std::string>{"init_dll 1 1 1"});
    EXPECT_EQ(paint::find_tool_plugin_name("zoom"), "sample");
    app()->select_tool(paint::tool_zoom);
    const double zoom = view->zoom;
    click(100, 100);
    idle();
    EXPECT_EQ(view->zoom, zoom);
    EXPECT_EQ(calls(), std::vector<std::string>{"init_dll 1 1 1"});
}

TEST_F(PluginHost, TheSampleGetsTheToolsAndEveryCommand)
{
    start_with(FP_TEST_FPPLUGIN_FULL);
    // The fixture's own new picture was the first command.
    EXPECT_EQ(calls(), (std::vector<std::string>{"init_dll 1 1 1", "init", "on_cmd_exec 517"}));
    EXPECT_EQ(paint::plugin_mgr()->plugins[0]->name, "sample");

    // The hand tool: the press, a drag and the release in the canvas's
    // pixels; the sample scrolls the view.
    app()->select_tool(paint::tool_hand);
    const double centre_x = view->center_x, centre_y = view->center_y;
    std::size_t seen = calls().size();
    drag(100, 100, 140, 120);
    const auto tool_calls = calls_after(seen);
    ASSERT_GE(tool_calls.size(), 3u);
    EXPECT_EQ(tool_calls.front(), "tool_lbdown hand 100 100 0");
    // Moves waiting together arrive as the last one.
    EXPECT_EQ(tool_calls[1], "tool_lbdrag hand 140 120 0");
    EXPECT_EQ(tool_calls.back(), "tool_lbup hand 140 120 0");
    EXPECT_TRUE(view->center_x != centre_x || view->center_y != centre_y);
    EXPECT_EQ(view->fast_draw, 0);

    // The brush is no plug-in tool.
    app()->select_tool(2);
    seen = calls().size();
    drag(30, 200, 200, 200);
    EXPECT_GT(painted_count(layer(), 256, 256), 50);
    for (const std::string& call : calls_after(seen))
        EXPECT_EQ(call.rfind("tool_", 0), std::string::npos) << call;

    // Every command the dispatcher runs, before it runs; the answer 1 for a
    // new layer does not stop it.
    seen = calls().size();
    const int layers = pic->layer_count();
    paint::exec_cmd(cmd::new_layer);
    EXPECT_EQ(pic->layer_count(), layers + 1);
    paint::exec_cmd(cmd::undo);
    EXPECT_EQ(calls_after(seen), (std::vector<std::string>{"on_cmd_exec 1281 layers " + std::to_string(layers),
                                                           "on_cmd_exec 769"}));
}

TEST_F(PluginHost, TheSamplesCallsIntoTheTables)
{
    start_with(FP_TEST_FPPLUGIN_FULL);
    struct probe_case {
        const char* probe;
        std::function<void()> before;
        std::string answer;
    };
    paint::Pic* first = pic;
    const probe_case cases[] = {
        {"image", [] {}, "image count 1 name '" + std::string(first->file_name.c_str()) + "' past end layer table null"},
        {"remember layer", [] {},
         "index 0 name " + std::string(first->current_layer()->name.c_str()) + " opacity 255 own image 1 null entry 1"},
        {"remembered layer index", [&] { open_picture(); }, "-1"},
        {"colours", [] {}, "44 0 0 / 1 2 2"},
        {"view", [] {}, "100 80 16 0.5 width 256 same image 1"},
        {"no view", [] {}, "0 0 0 0"},
        {"image", [&] { close_active_tab(); close_active_tab(); }, "null count 0 name '' past end layer table null"},
    };
    for (const probe_case& c : cases) {
        SCOPED_TRACE(c.probe);
        c.before();
        EXPECT_EQ(sample->probe(c.probe), c.answer);
    }
    EXPECT_EQ(sample->probe("parameters"), "done");
    const auto& parameters = paint::plugin_mgr()->plugins[0]->parameters;
    ASSERT_EQ(parameters.count("k"), 1u);
    EXPECT_EQ(parameters.at("k"), 7);
    EXPECT_EQ(parameters.at(""), 1);
}

// What the library had heard when the script host was deleted.
std::vector<std::string> heard_at_host_deletion;
const sample_library* watched_library = nullptr;
void (*real_delete_host)() = nullptr;

void watching_delete_host()
{
    heard_at_host_deletion = watched_library->calls();
    real_delete_host();
}

// The library goes first at teardown: "cleanup", then "cleanup_dll", while
// the script host still stands, and nothing afterwards.
TEST_F(PluginHost, TeardownUnloadsTheLibraryBeforeTheScriptHost)
{
    start_with(FP_TEST_FPPLUGIN_FULL);
    watched_library = sample.get();
    heard_at_host_deletion.clear();
    paint::script_registry registry = paint::installed_script_registry();
    real_delete_host = registry.delete_host;
    registry.delete_host = watching_delete_host;
    paint::set_script_registry(registry);
    const std::size_t before_stop = calls().size();
    stop();
    const auto after = calls();
    ASSERT_EQ(heard_at_host_deletion.size(), before_stop + 2);
    EXPECT_EQ(heard_at_host_deletion[before_stop], "cleanup");
    EXPECT_EQ(heard_at_host_deletion[before_stop + 1], "cleanup_dll");
    EXPECT_EQ(after, heard_at_host_deletion);
    EXPECT_EQ(paint::plugin_mgr(), nullptr);
    EXPECT_FALSE(paint::notify_plugin_of_command(cmd::new_layer));
}

}  // namespace
}  // namespace canvas_script_test
