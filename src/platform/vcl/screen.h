// The screen object of the class library: the program's cursor table
// (Screen->Cursors[n] = a cursor loaded from a file or from the executable)
// and the showing of a control's Cursor while the pointer is over it.
#pragma once

#include <map>
#include <memory>

#include "platform/core/dynamic_library.h"
#include "platform/gdi/cursor_file.h"

class TControl;

struct cursor_object {
    platform::cursor_image image;
};
using HCURSOR = cursor_object*;
using HINSTANCE = HMODULE;
// The executable itself, for resource lookups.
constexpr HINSTANCE HInstance = nullptr;

// A cursor from a .cur file; null when the file is missing or damaged.
// Cursors live until the program ends (the class library's cursors are
// system objects nobody frees).
HCURSOR LoadCursorFromFileA(const char* path);
// A cursor the executable carries by that name, or null.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);

class TScreen {
public:
    class cursor_slot {
    public:
        cursor_slot(TScreen& screen, int id) : screen_(screen), id_(id) {}
        // Null leaves the slot as it was, as the class library does.
        cursor_slot& operator=(HCURSOR cursor);
        operator HCURSOR() const;

    private:
        TScreen& screen_;
        int id_;
    };
    class cursor_table {
    public:
        explicit cursor_table(TScreen& screen) : screen_(screen) {}
        cursor_slot operator[](int id) { return cursor_slot(screen_, id); }

    private:
        TScreen& screen_;
    };

    cursor_table Cursors{*this};

    // The cursor defined for the id, or null (the default cursor).
    HCURSOR cursor(int id) const;
    void set_cursor(int id, HCURSOR cursor);
    // Gives the backend every defined cursor again (a backend installed
    // after the cursors were loaded).
    void define_all() const;

private:
    std::map<int, HCURSOR> cursors_;
};

extern TScreen* Screen;

namespace platform {

// The cursor a control shows: the screen cursor while one is set (the busy
// cursor), else the first Cursor other than the default among the control
// and its parents. Shown on its window's top-level surface.
int effective_cursor(const TControl* control);
void show_control_cursor(const TControl* control);

}  // namespace platform
