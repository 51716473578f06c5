// The interface icons: five 24-bit bitmaps read from the program folder's
// icon folder at start-up and held by the application.
#pragma once

#include <cstdint>

#include "foundation/ptrvector.h"

class c_dib24;

namespace paint {

class c_app0;

// One icon: its id and the bitmap it owns.
class c_dib_resource {
public:
    c_dib_resource(std::int32_t id, c_dib24* dib) : id(id), dib(dib) {}
    ~c_dib_resource();
    c_dib_resource(const c_dib_resource&) = delete;
    c_dib_resource& operator=(const c_dib_resource&) = delete;

    std::int32_t id;
    c_dib24* dib;
};

class c_app_resource {
public:
    c_app_resource() = default;
    ~c_app_resource();
    c_app_resource(const c_app_resource&) = delete;
    c_app_resource& operator=(const c_app_resource&) = delete;

    // The first entry's bitmap with that id, or null.
    c_dib24* find(std::int32_t id) const;

    ptrvector<c_dib_resource> entries;
};

// The icon files by id, below the program folder: the layer list's eye
// (0 hidden, 1 shown), the popup-menu mark, and the side-panel toggle
// (3 hidden, 4 shown).
const char* ui_icon_file(int id);
constexpr int ui_icon_count = 5;

// Reads the icons that exist into the application's resource (a missing
// file leaves its id without an icon) and recolours the panel toggles: the
// white of icon 3 becomes (180, 180, 180), that of icon 4 (120, 120, 150).
void load_ui_icons(c_app0* app);
// The icon, or null (no such icon, or no application).
c_dib24* get_ui_icon(int id);

}  // namespace paint
