// drag_lag: how closely the running program's screen follows a drag.
//
// It starts the program (the one built beside it, or --program PATH) in a
// program folder of its own on the X display, opens a new picture, writes
// the brush into the brush tool's settings (a sample preset's own text, or
// a round brush of a given size; the brush outline off, so that only paint
// changes the screen), and sends a drag through the X server's test
// extension from a thread of its own: a wave --wave screen pixels wide, two
// periods 40 pixels from the middle, of --moves moves --interval ms apart,
// each at its own deadline on a steady clock, the button released one
// interval after the last move. Meanwhile the main thread reads the strip
// of the screen around the wave (XGetImage) every --poll ms until the
// screen has held still for a second after the release.
//
// Per run it prints:
//   mean_lag_ms     for each move, from its sending until the painted line
//                   first reaches its x, averaged (the part of the line's
//                   end that shows ahead of the stroke's point is taken off:
//                   as much as the finished line reaches past its last
//                   point, scaled as a round tip's by the line's direction)
//   max_lag_ms      the longest of these
//   release_ms      from the release until the screen last changed
//   longest_wait_ms the longest time between screen changes while the
//                   button was down (from the first move to the release)
//   changes         how many times the strip changed while the button was
//                   down
//   zoom            the picture's zoom on the screen
//   load            the first figure of /proc/loadavg at the run's start
//
// Usage (from a build with -DFP_BUILD_TESTS=ON, which builds it with the
// benchmarks; it is never run by the tests):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-tests/bench/drag_lag
//       [--preset 11 | --round 128] [--picture 800x800] [--zoom 100|fit]
//       [--interval 20] [--moves 150] [--wave 300] [--poll 3] [--runs 3]
//       [--program path/to/fubopaint] [--trace FILE] [--timeline FILE]
// (--trace writes every move's time and x and every poll's time, painted x
// and whether the strip changed, for a closer look, and the final strip as
// FILE.ppm; --snapshot MS adds the strip as it showed MS ms into the drag as
// FILE.snapshot.ppm. --timeline FILE has the program write its own timeline
// there, the last run's (FP_TIMELINE, platform/core/timeline_trace.h): its
// times are on the same steady clock as the trace's start, so that the
// program's pointer events, feeds and presents line up with the polls.)
// The figures the painting issue names:
//   --preset 11                                 ("Gペン 12_150")
//   --preset 4                                  ("ペン入れ 10_916")
//   --round 128 --picture 3000x2000 --zoom fit
// To compare two builds, alternate runs of each with --program, --runs 1.
#include "desktop/desktop_support.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "panels/brush_presets.h"

// X11's headers last: their macros (None, Status, Bool) would break the
// headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using namespace desktop_test;
namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

struct options {
    int preset = 11;
    int round = 0;  // a round brush of this size instead of a preset
    int width = 800, height = 800;
    bool fit = false;
    int interval = 20, moves = 150, wave = 300, poll = 3, runs = 1;
    std::string program;
    std::string trace;  // a file for every poll's time, shown x and change
    int snapshot = -1;  // with a trace: the strip as it shows this many ms in
    std::string timeline;  // a file for the program's own timeline
};

[[noreturn]] void usage(const char* why)
{
    std::fprintf(stderr, "drag_lag: %s (see the head of bench/tools/drag_lag.cpp)\n", why);
    std::exit(2);
}

options parse(int argc, char** argv)
{
    options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            usage(("no value after " + a).c_str());
        const std::string v = argv[++i];
        if (a == "--preset")
            o.preset = std::atoi(v.c_str());
        else if (a == "--round")
            o.round = std::atoi(v.c_str());
        else if (a == "--picture") {
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2)
                usage("--picture takes WIDTHxHEIGHT");
        } else if (a == "--zoom")
            o.fit = v == "fit";
        else if (a == "--interval")
            o.interval = std::atoi(v.c_str());
        else if (a == "--moves")
            o.moves = std::atoi(v.c_str());
        else if (a == "--wave")
            o.wave = std::atoi(v.c_str());
        else if (a == "--poll")
            o.poll = std::atoi(v.c_str());
        else if (a == "--runs")
            o.runs = std::atoi(v.c_str());
        else if (a == "--program")
            o.program = v;
        else if (a == "--trace")
            o.trace = v;
        else if (a == "--snapshot")
            o.snapshot = std::atoi(v.c_str());
        else if (a == "--timeline")
            o.timeline = v;
        else
            usage(("unknown option " + a).c_str());
    }
    if (o.moves < 2 || o.interval < 1 || o.wave < 20 || o.poll < 1 || o.runs < 1 || o.width < 100 || o.height < 100)
        usage("a value is out of range");
    if (!o.round && paint::brush_preset_text(o.preset).IsEmpty())
        usage("no such preset");
    return o;
}

// The brush tool's settings file: the preset's pairs or a round brush, the
// brush outline off.
std::string brush_settings(const options& o)
{
    std::string brush;
    if (o.round) {
        brush = "brush[0].n1=" + std::to_string(o.round) + "\nbrush[0].n22=1\n";
    } else {
        std::istringstream preset(paint::brush_preset_text(o.preset).c_str());
        for (std::string pair; std::getline(preset, pair, '|');)
            if (pair.rfind("b.", 0) == 0 && pair.rfind("b.n33=", 0) != 0)
                brush += "brush[0]." + pair.substr(2) + "\n";
    }
    return brush + "brush[0].n33=0\n";
}

double load_now()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// Paint of any colour on the white paper (a light grey fill too).
bool inked(const XImage* image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image->width || y >= image->height)
        return false;
    const unsigned long c = XGetPixel(const_cast<XImage*>(image), x, y);
    return ((c >> 16) & 0xff) < 230 || ((c >> 8) & 0xff) < 230 || (c & 0xff) < 230;
}

struct wave_path {
    double x0, length, middle, height;
    // Past its end the wave goes on straight, along its last direction.
    double y(double x) const
    {
        if (x > x0 + length)
            return y(x0 + length) + slope(x0 + length) * (x - x0 - length);
        return middle + height * std::sin((x - x0) / length * 4 * M_PI);
    }
    double slope(double x) const
    {
        return height * 4 * M_PI / length * std::cos((x - x0) / length * 4 * M_PI);
    }
};

struct strip {
    int left, top, width, height;
};

// How far from the wave's start the painted line shows unbroken, in screen
// x; band: how far from the wave's centre line paint still counts.
double inked_up_to(const XImage* image, const strip& s, const wave_path& w, int band)
{
    double shown = w.x0;
    for (int x = int(w.x0); x <= int(w.x0 + w.length) + 40; ++x) {
        const int cy = int(std::lround(w.y(x)));
        bool painted = false;
        for (int dy = -band; dy <= band && !painted; ++dy)
            painted = inked(image, x - s.left, cy + dy - s.top);
        if (!painted)
            break;
        shown = x;
    }
    return shown;
}

void write_ppm(XImage* image, const std::string& path)
{
    std::ofstream ppm(path, std::ios::binary);
    ppm << "P6\n" << image->width << " " << image->height << "\n255\n";
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long c = XGetPixel(image, x, y);
            const char rgb[3] = {char((c >> 16) & 0xff), char((c >> 8) & 0xff), char(c & 0xff)};
            ppm.write(rgb, 3);
        }
}

// A picture fitted into the window may fill its width, with no grey beside
// it, and shows its white a shade darker, its edges blended: its top left
// is the first whitish row a little under the canvas's grey, its zoom from
// its height, the same on two shots in a row.
bool find_fitted_picture(screen_shot& shot, const client_area& a, int picture_height, picture_place& place)
{
    constexpr std::uint32_t canvas_grey = 0x757575;
    const auto whitish = [&](int x, int y) {
        const std::uint32_t c = shot.at(x, y);
        return c != 0xffffffffu && ((c >> 16) & 0xff) >= 240 && ((c >> 8) & 0xff) >= 240 && (c & 0xff) >= 240;
    };
    picture_place last;
    return shot_until(shot, [&] {
        picture_place now;
        for (int y = a.y + 2; y < a.y + a.height && now.zoom == 0; ++y)
            for (int x = a.x; x < a.x + a.width / 2; ++x) {
                if (!whitish(x, y) || !whitish(x, y + 20) || !whitish(x, y + 100) ||
                    shot.at(x, y - 2) != canvas_grey || shot.at(x + 100, y - 2) != canvas_grey)
                    continue;
                // Measured down a column: a panel beside the canvas may be
                // white too, and the picture may fill the canvas's width.
                int bottom = y;
                while (whitish(x + 100, bottom + 1))
                    ++bottom;
                now = picture_place{x, y, double(bottom - y + 1) / picture_height};
                break;
            }
        const bool same = now.zoom > 0 && now.left == last.left && now.top == last.top && now.zoom == last.zoom;
        last = now;
        place = now;
        return same;
    });
}

struct poll_result {
    double t_ms;  // from the first move's deadline
    double shown_to;
    bool changed;
};

struct run_figures {
    double mean_lag = 0, max_lag = 0, release = 0, longest_wait = 0, zoom = 0, load = 0;
    int changes = 0, unseen = 0;
};

bool measure(const options& o, int run_index, run_figures& out)
{
    out.load = load_now();
    const fs::path folder = fs::temp_directory_path() / ("fp_drag_lag_" + std::to_string(getpid()) + "_" +
                                                         std::to_string(run_index));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    std::ofstream(folder / "config/fp.cfg") << "n20001=" << o.width << "\nn20002=" << o.height << "\n";
    std::ofstream(folder / "config/brush.cfg") << brush_settings(o);
    struct cleanup {
        fs::path folder;
        ~cleanup() { fs::remove_all(folder); }
    } remove_folder{folder};
    program_run program(folder.string(), {}, o.program);
    if (!program.window || !program.wait_for_title("FuboPaint")) {
        std::fprintf(stderr, "drag_lag: the program's window did not show\n");
        return false;
    }
    xdo("windowsize --sync " + std::to_string(program.window) + " 1270 1000");
    const client_area area = area_of(program.window);
    screen_shot shot;
    int page_x = 0, page_y = 0;
    if (!shot_until(shot, [&] { return find_start_page(shot, area, page_x, page_y); })) {
        std::fprintf(stderr, "drag_lag: no start page\n");
        return false;
    }
    xdo("mousemove --sync " + std::to_string(page_x + 50) + " " + std::to_string(page_y + 50) + " click 1");
    picture_place place;
    if (!program.wait_for_title("w=" + std::to_string(o.width) + " h=" + std::to_string(o.height))) {
        std::fprintf(stderr, "drag_lag: the picture did not open\n");
        return false;
    }
    // Home: the whole picture in the window ("全体表示 0°").
    if (o.fit)
        xdo("windowactivate --sync " + std::to_string(program.window) + " key Home");
    if (!(o.fit ? find_fitted_picture(shot, area, o.height, place) : find_settled_picture(shot, area, o.width, place))) {
        std::fprintf(stderr, "drag_lag: the picture did not show\n");
        return false;
    }
    out.zoom = place.zoom;
    if (!o.trace.empty())
        std::fprintf(stderr, "drag_lag: the picture shows at %d, %d at %.4f\n", place.left, place.top, place.zoom);
    if (!o.fit && std::fabs(place.zoom - 1) > 1e-9) {
        std::fprintf(stderr, "drag_lag: the picture shows at %.3f, not 100 %%\n", place.zoom);
        return false;
    }
    // The wave about the middle of the picture as it shows.
    const double cx = place.left + o.width * place.zoom / 2, cy = place.top + o.height * place.zoom / 2;
    const wave_path w{std::floor(cx - o.wave / 2.0), double(o.wave), std::floor(cy), 40};
    const double brush_size = o.round ? o.round : 60;
    const int margin = int(brush_size * place.zoom / 2) + 8;
    const strip s{int(w.x0) - margin, int(w.middle - w.height) - margin, o.wave + 2 * margin + 40,
                  int(2 * w.height) + 2 * margin};

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const auto grab = [&] { return XGetImage(display, root, s.left, s.top, unsigned(s.width), unsigned(s.height), AllPlanes, ZPixmap); };

    // The mover has its own connection: Xlib's are not shared between
    // threads here.
    Display* mover_display = XOpenDisplay(nullptr);
    if (!mover_display) {
        XCloseDisplay(display);
        return false;
    }
    const auto move_x = [&](int i) { return w.x0 + w.length * i / o.moves; };
    const auto move_to = [&](int i) {
        const double x = move_x(i);
        XTestFakeMotionEvent(mover_display, screen, int(std::lround(x)), int(std::lround(w.y(x))), CurrentTime);
        XFlush(mover_display);
    };
    move_to(0);
    XSync(mover_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XImage* before = grab();
    std::vector<char> last(before->data, before->data + std::size_t(before->bytes_per_line) * before->height);
    XDestroyImage(before);

    const auto start = clock_type::now() + std::chrono::milliseconds(o.interval);
    const auto ms_since_start = [&](clock_type::time_point t) {
        return std::chrono::duration<double, std::milli>(t - start).count();
    };
    XTestFakeButtonEvent(mover_display, 1, True, CurrentTime);
    XFlush(mover_display);
    std::vector<double> sent(std::size_t(o.moves) + 1, 0);
    double released_at = 0;
    std::thread mover([&] {
        for (int i = 1; i <= o.moves; ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(o.interval * (i - 1)));
            move_to(i);
            sent[std::size_t(i)] = ms_since_start(clock_type::now());
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(o.interval * o.moves));
        XTestFakeButtonEvent(mover_display, 1, False, CurrentTime);
        XFlush(mover_display);
        released_at = ms_since_start(clock_type::now());
    });
    // Poll until the mover is done, then until the screen has held still a
    // second (at most ten).
    const auto drag_ends = start + std::chrono::milliseconds(o.interval * o.moves);
    std::vector<poll_result> polls;
    const int band = 2;
    XImage* final_image = nullptr;
    double last_change = -1e9;
    bool snapshot_taken = false;
    for (;;) {
        const auto now = clock_type::now();
        XImage* image = grab();
        const double t = ms_since_start(clock_type::now());
        const std::size_t bytes = std::size_t(image->bytes_per_line) * image->height;
        const bool changed = bytes != last.size() || std::memcmp(image->data, last.data(), bytes) != 0;
        if (changed) {
            last.assign(image->data, image->data + bytes);
            last_change = t;
        }
        polls.push_back({t, inked_up_to(image, s, w, band), changed});
        if (!o.trace.empty() && o.snapshot >= 0 && t >= o.snapshot && !snapshot_taken) {
            write_ppm(image, o.trace + ".snapshot.ppm");
            snapshot_taken = true;
        }
        if (final_image)
            XDestroyImage(final_image);
        final_image = image;
        if (now > drag_ends + std::chrono::milliseconds(200) &&
            (t - std::max(last_change, double(o.interval * o.moves)) > 1000 ||
             t > o.interval * o.moves + 10000))
            break;
        std::this_thread::sleep_until(now + std::chrono::milliseconds(o.poll));
    }
    mover.join();

    // How far the finished line shows past its last point along the centre
    // line: its end reaches ahead of the stroke's point (half a round
    // tip's width across the line's direction, little for a flat tip).
    const double end_x = w.x0 + w.length;
    const double end_lead = std::max(0.0, inked_up_to(final_image, s, w, band) - end_x);
    if (!o.trace.empty())
        write_ppm(final_image, o.trace + ".ppm");
    XDestroyImage(final_image);
    XCloseDisplay(mover_display);
    XCloseDisplay(display);

    // Each move's lag: the first poll whose line, less the part its end
    // reaches ahead (the end's lead, as a round tip's changes with the
    // line's direction), reaches the move's x.
    double sum = 0;
    int counted = 0;
    for (int i = 1; i <= o.moves; ++i) {
        const double x = move_x(i);
        const double cap = end_lead * std::sqrt(1 + w.slope(end_x) * w.slope(end_x)) /
                           std::sqrt(1 + w.slope(x) * w.slope(x));
        const auto seen = std::find_if(polls.begin(), polls.end(), [&](const poll_result& p) {
            return p.shown_to - cap >= x - 0.5;
        });
        if (seen == polls.end()) {
            ++out.unseen;
            continue;
        }
        const double lag = std::max(0.0, seen->t_ms - sent[std::size_t(i)]);
        sum += lag;
        out.max_lag = std::max(out.max_lag, lag);
        ++counted;
    }
    out.mean_lag = counted ? sum / counted : 0;
    if (!o.trace.empty()) {
        std::ofstream trace(o.trace, run_index ? std::ios::app : std::ios::trunc);
        trace << "# run " << run_index << " end lead " << end_lead << " released " << released_at << " start "
              << std::fixed
              << std::chrono::duration<double, std::milli>(start.time_since_epoch()).count() << "\n";
        trace.unsetf(std::ios::floatfield);
        for (int i = 1; i <= o.moves; ++i)
            trace << "move " << sent[std::size_t(i)] << " " << move_x(i) << "\n";
        for (const poll_result& p : polls)
            trace << "poll " << p.t_ms << " " << p.shown_to << " " << p.changed << "\n";
    }
    out.release = std::max(0.0, last_change - released_at);
    double previous = 0;
    for (const poll_result& p : polls) {
        if (p.t_ms > released_at)
            break;
        if (p.changed) {
            out.longest_wait = std::max(out.longest_wait, p.t_ms - previous);
            previous = p.t_ms;
            ++out.changes;
        }
    }
    out.longest_wait = std::max(out.longest_wait, released_at - previous);
    program.quit();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const options o = parse(argc, argv);
    // The program started below inherits it.
    if (!o.timeline.empty())
        setenv("FP_TIMELINE", o.timeline.c_str(), 1);
    if (!std::getenv("DISPLAY"))
        usage("no X display (run it under xvfb-run)");
    window_manager manager;
    if (!manager.ready())
        usage("no window manager came up");
    int failed = 0;
    for (int r = 0; r < o.runs; ++r) {
        run_figures f;
        if (!measure(o, r, f)) {
            ++failed;
            continue;
        }
        std::printf("mean_lag_ms=%.1f max_lag_ms=%.1f release_ms=%.1f longest_wait_ms=%.1f changes=%d unseen=%d "
                    "zoom=%.3f load=%.1f\n",
                    f.mean_lag, f.max_lag, f.release, f.longest_wait, f.changes, f.unseen, f.zoom, f.load);
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
