// A start-up script on the running program: it changes the picture given on
// the command line through the script functions, Ctrl+S saves it in place
// and another reader finds the script's layer in the file.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

TEST(ScriptProgram, TheStartUpScriptChangesTheCommandLinePicture)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_script_program_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "script");
    // A white picture written by another program (ImageMagick's 16-bit
    // default is not read, so 8 bits).
    const fs::path psd = folder / "white.psd";
    ASSERT_EQ(run("convert -size 200x150 xc:white -depth 8 '" + psd.string() + "'"), 0);
    std::ofstream(folder / "script/fp.fas", std::ios::binary) << "// 起動時に新しいレイヤーを作る\n"
                                                                 "int started = start();\n"
                                                                 "int start() {\n"
                                                                 "  fp_image i = get_active_image();\n"
                                                                 "  fp_cmd(FP_NEW_LAYER);\n"
                                                                 "  fp_layer l = get_active_layer(i);\n"
                                                                 "  set_name(l, \"script\");\n"
                                                                 "  set_opacity(l, 128);\n"
                                                                 "  return get_layer_count(i);\n"
                                                                 "}\n";
    {
        program_run program(folder.string(), {psd.string()});
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        ASSERT_TRUE(program.wait_for_title("white.psd")) << program.title();
        xdo("windowactivate --sync " + std::to_string(program.window) + " key ctrl+s");
        // The save is done once the file holds the script's layer.
        const std::string read_back = "/usr/bin/python3 -c \"from psd_tools import PSDImage; p = PSDImage.open('" +
                                      psd.string() +
                                      "'); print(len(p), *[l.name + ':' + str(l.opacity) for l in p])\" 2>/dev/null";
        std::string layers;
        EXPECT_TRUE(wait_for("the saved script layer", [&] {
            layers = output_of(read_back);
            return layers.rfind("2 ", 0) == 0;
        }));
        EXPECT_EQ(layers, "2 L1:255 script:128\n");
        EXPECT_EQ(program.quit(), 0);
    }
    fs::remove_all(folder);
}

// A start-up script whose global initialiser never returns: once it spins,
// a short tap of Escape stops it, the program starts as usual and the
// console names the file that was stopped.
TEST(ScriptProgram, EscapeStopsAStartUpScriptThatNeverEnds)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_script_spin_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "script");
    std::ofstream(folder / "script/fp.fas", std::ios::binary) << "int g_spin = spin();\n"
                                                                 "int spin() {\n"
                                                                 "  fp_dputs('spinning');\n"
                                                                 "  int i = 0;\n"
                                                                 "  while (true) { i = i + 1; }\n"
                                                                 "  return i;\n"
                                                                 "}\n";
    const std::string log = (folder / "debug.log").string();
    // The image window cannot come before the tap: the constructor's wait
    // for it is the wait for the stop.
    std::thread tapper([&] {
        if (wait_for("the spinning initialiser", [&] { return read_text(log).find("spinning") != std::string::npos; }))
            xdo("key Escape");
    });
    {
        program_run program(folder.string(), {}, "", log);
        tapper.join();
        ASSERT_NE(program.window, 0ul) << "the program did not start after Escape";
        EXPECT_TRUE(wait_for("the console's stop line", [&] {
            return read_text(log).find("[中断] " + (folder / "script/fp.fas").string()) != std::string::npos;
        })) << read_text(log);
        EXPECT_EQ(program.quit(), 0);
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
