// The line and shape tools in the whole program on the X server: it opens a
// 256 x 256 white PSD with a tool chosen in its settings file, xdotool draws
// on the canvas, Ctrl+S saves, and psd-tools reads back what was painted.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

constexpr int psd_side = 256;

std::string lines_program_path()
{
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/fubopaint";
}

void put_u16(std::string& out, unsigned v) { out += char(v >> 8), out += char(v & 0xff); }
void put_u32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xff);
}

// A white RGB PSD with one layer (transparency and three colour channels,
// raw) and its merged image.
void write_white_psd(const fs::path& path)
{
    const int w = psd_side, h = psd_side;
    const std::uint32_t plane = std::uint32_t(w * h);
    std::string out = "8BPS";
    put_u16(out, 1);
    out.append(6, '\0');
    put_u16(out, 3);
    put_u32(out, std::uint32_t(h));
    put_u32(out, std::uint32_t(w));
    put_u16(out, 8);
    put_u16(out, 3);
    put_u32(out, 0);  // colour mode data
    put_u32(out, 0);  // image resources
    std::string layers;
    put_u16(layers, 1);
    for (std::uint32_t v : {0u, 0u, std::uint32_t(h), std::uint32_t(w)})
        put_u32(layers, v);
    const int channels[] = {-1, 0, 1, 2};
    put_u16(layers, 4);
    for (int c : channels) {
        put_u16(layers, unsigned(std::uint16_t(c)));
        put_u32(layers, 2 + plane);
    }
    layers += "8BIMnorm";
    layers += char(255), layers += '\0', layers += '\0', layers += '\0';
    std::string extra;
    put_u32(extra, 0);
    put_u32(extra, 0);
    extra += char(7);
    extra += "Layer 1";  // with its length byte, 8 bytes: a multiple of 4
    put_u32(layers, std::uint32_t(extra.size()));
    layers += extra;
    for (int i = 0; i < 4; ++i) {
        put_u16(layers, 0);
        layers.append(plane, char(255));
    }
    if (layers.size() % 2)
        layers += '\0';
    std::string section;
    put_u32(section, std::uint32_t(layers.size()));
    section += layers;
    put_u32(section, 0);
    put_u32(out, std::uint32_t(section.size()));
    out += section;
    put_u16(out, 0);
    out.append(3 * std::size_t(plane), char(255));
    std::ofstream(path, std::ios::binary).write(out.data(), std::streamsize(out.size()));
}

// The program in its own folder with a settings file, opening a white PSD.
class program_on_psd {
public:
    explicit program_on_psd(const std::string& settings)
    {
        folder = fs::temp_directory_path() / ("fp_lines_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "config");
        fs::copy_file(lines_program_path(), folder / "fubopaint");
        std::ofstream(folder / "config/fp.cfg") << settings;
        psd = folder / "page.psd";
        write_white_psd(psd);
        written = fs::last_write_time(psd);
        child = fork();
        if (child == 0) {
            execl((folder / "fubopaint").c_str(), "fubopaint", psd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~program_on_psd()
    {
        if (child > 0) {
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
        }
        fs::remove_all(folder);
    }
    program_on_psd(const program_on_psd&) = delete;
    program_on_psd& operator=(const program_on_psd&) = delete;

    // The picture on the screen: the white box inside the program's window.
    bool find_picture()
    {
        if (image_window_of(child) == 0)
            return false;
        screen_shot shot;
        return shot_until(shot, [&] {
            int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
            // Below the tab strip, the white columns as tall as the picture
            // that start under the canvas's grey: white controls of the side
            // panels are short (boxes) or stand on the panel (the lists).
            for (int x = 0; x < shot.width; ++x)
                for (int y = 24, start = 24; y <= shot.height; ++y) {
                    if (y < shot.height && shot.at(x, y) == 0xffffff)
                        continue;
                    if (y - start >= psd_side - 2 && shot.at(x, start - 1) == 0x757575) {
                        x0 = std::min(x0, x), y0 = std::min(y0, start);
                        x1 = std::max(x1, x), y1 = std::max(y1, y - 1);
                    }
                    start = y + 1;
                }
            if (x1 - x0 + 1 < psd_side - 2 || y1 - y0 + 1 < psd_side - 2)
                return false;
            left = x0, top = y0;
            scale = double(x1 - x0 + 1) / psd_side;
            return true;
        });
    }
    // The screen position of a picture point.
    std::string at(int px, int py) const
    {
        return std::to_string(int(left + px * scale)) + " " + std::to_string(int(top + py * scale));
    }
    // Ctrl+S, then waits for the file to be written again. The program takes
    // the X events in order: the keys come after the drawing before them.
    bool save()
    {
        xdo("key ctrl+s");
        return static_cast<bool>(wait_for("a save of the picture", [&] {
            std::error_code e;
            return fs::last_write_time(psd, e) != written && !e;
        }));
    }
    // The composite colours at picture points, as psd-tools reads them.
    std::vector<std::uint32_t> colours(const std::vector<std::pair<int, int>>& points) const
    {
        std::ostringstream script;
        script << "from psd_tools import PSDImage\n"
               << "im = PSDImage.open('" << psd.string() << "').composite().convert('RGB')\n";
        for (const auto& [x, y] : points)
            script << "r, g, b = im.getpixel((" << x << ", " << y << ")); print(r * 65536 + g * 256 + b)\n";
        const fs::path file = folder / "read.py";
        std::ofstream(file) << script.str();
        std::istringstream out(output_of("/usr/bin/python3 " + file.string() + " 2>&1"));
        std::vector<std::uint32_t> values;
        for (std::string line; std::getline(out, line);)
            values.push_back(std::uint32_t(std::strtoul(line.c_str(), nullptr, 10)));
        return values;
    }

    fs::path folder, psd;
    fs::file_time_type written;
    pid_t child = -1;
    int left = 0, top = 0;
    double scale = 1;
};

TEST(LineShapeProgram, RectangleFillIsSavedInTheForegroundColour)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    // The shape tool in rectangle fill.
    program_on_psd p("n10001=15\nn30203=4\n");
    ASSERT_TRUE(p.find_picture()) << "no picture on the screen";
    xdo("mousemove " + p.at(64, 64) + " mousedown 1");
    xdo("mousemove " + p.at(120, 110));
    xdo("mousemove " + p.at(192, 160));
    xdo("mouseup 1");
    ASSERT_TRUE(p.save()) << "Ctrl+S wrote nothing";
    const std::vector<std::uint32_t> c = p.colours({{128, 112}, {70, 70}, {186, 154}, {30, 30}, {220, 200}, {128, 190}});
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0], 0x000000u);  // the first colour, black unless set otherwise
    EXPECT_EQ(c[1], c[0]);
    EXPECT_EQ(c[2], c[0]);
    EXPECT_EQ(c[3], 0xffffffu);
    EXPECT_EQ(c[4], 0xffffffu);
    EXPECT_EQ(c[5], 0xffffffu);
}

TEST(LineShapeProgram, PolylineIsStrokedOnEnter)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    // The brush in polyline mode.
    program_on_psd p("n10001=2\nn30201=3\n");
    ASSERT_TRUE(p.find_picture()) << "no picture on the screen";
    for (auto [x, y] : {std::pair{40, 200}, std::pair{128, 50}, std::pair{216, 200}})
        xdo("mousemove " + p.at(x, y) + " click 1");
    xdo("key Return");
    ASSERT_TRUE(p.save()) << "Ctrl+S wrote nothing";
    // Near the shared vertex on both segments; between them nothing.
    const std::vector<std::uint32_t> c = p.colours({{124, 57}, {132, 57}, {128, 180}});
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NE(c[0], 0xffffffu);
    EXPECT_NE(c[1], 0xffffffu);
    EXPECT_EQ(c[2], 0xffffffu);
}

TEST(LineShapeProgram, BezierNodesAreStrokedOnCtrlClick)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    // The brush in bezier-node mode: click A, drag B to B', click C, then
    // Ctrl-click strokes the two segments.
    program_on_psd p("n10001=2\nn30201=7\n");
    ASSERT_TRUE(p.find_picture()) << "no picture on the screen";
    xdo("mousemove " + p.at(40, 150) + " click 1");
    xdo("mousemove " + p.at(128, 150) + " mousedown 1");
    xdo("mousemove " + p.at(150, 130));
    xdo("mousemove " + p.at(170, 110));
    xdo("mouseup 1");
    xdo("mousemove " + p.at(216, 150) + " click 1");
    xdo("mousemove " + p.at(30, 230) + " keydown ctrl click 1 keyup ctrl");
    ASSERT_TRUE(p.save()) << "Ctrl+S wrote nothing";
    // The curve passes through B (full pressure there; the ends taper);
    // far from it the paper stays white.
    const std::vector<std::uint32_t> c = p.colours({{128, 150}, {128, 149}, {128, 151}, {128, 230}, {30, 230}});
    ASSERT_EQ(c.size(), 5u);
    EXPECT_TRUE(c[0] != 0xffffffu || c[1] != 0xffffffu || c[2] != 0xffffffu);
    EXPECT_EQ(c[3], 0xffffffu);
    EXPECT_EQ(c[4], 0xffffffu);
}

}  // namespace
}  // namespace desktop_test
