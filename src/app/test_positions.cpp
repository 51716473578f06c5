/*
 * Lists the visible controls that registered namers recognise, with their screen positions, in a
 * text file. Namers are collected first; each write then walks the tool windows and after them the
 * image windows, from parent to child, and gathers the lines in one string. An environment
 * variable and a time limit decide whether a call does that work at all.
 */
#include "app/test_positions.h"

#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "platform/core/program_folder.h"
#include "platform/core/clock.h"
#include "platform/vcl/controls.h"
#include "ui/window_manager.h"

namespace paint {

namespace {

// Built on first use, so a namer can be added even while other files' globals are being
// initialised.
std::vector<control_namer>& namers()
{
    static std::vector<control_namer> list;
    return list;
}

// A hidden control ends its branch, children included. The first namer with a non-empty answer
// wins, so the order of registration counts; the children are walked whether or not the control
// itself got a line.
void walk(TControl* control, std::string& out)
{
    if (!control || !control->Visible())
        return;
    for (const control_namer& namer : namers()) {
        const AnsiString name = namer(control);
        if (name.IsEmpty())
            continue;
        const TPoint origin = control->ClientToScreen(TPoint(0, 0));
        out += std::string(name.c_str()) + " " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
               std::to_string(control->Width()) + " " + std::to_string(control->Height()) + "\n";
        break;
    }
    if (auto* parent = dynamic_cast<TWinControl*>(control))
        for (int i = 0; i < parent->ControlCount(); ++i)
            walk(parent->Controls(i), out);
}

}  // namespace

void add_control_namer(control_namer namer) { namers().push_back(std::move(namer)); }

void write_test_positions()
{
    static const bool on = std::getenv("FP_TEST_POSITIONS") != nullptr;
    static std::uint32_t last = 0;
    if (!on || namers().empty())
        return;
    const std::uint32_t now = timeGetTime();
    // Unsigned subtraction survives the clock's wrap-around: with last at 4294967290 and now at 10
    // the difference is 16.
    if (now - last < 200)
        return;
    last = now;
    std::string out;
    c_paint_app* app = get_app();
    if (app && app->tool_window_set)
        for (TToolForm* window : app->tool_window_set->tool_windows)
            walk(window, out);
    if (ui_mgr)
        for (c_image_window* window : ui_mgr->windows)
            walk(window, out);
    // Written aside and renamed, so that a reader never sees half a file.
    const std::string path = std::string(platform::program_folder().c_str()) + "/test_positions.txt";
    const std::string temporary = path + ".tmp";
    if (FILE* file = std::fopen(temporary.c_str(), "w")) {
        std::fwrite(out.data(), 1, out.size(), file);
        std::fclose(file);
        std::rename(temporary.c_str(), path.c_str());
    }
}

}  // namespace paint
