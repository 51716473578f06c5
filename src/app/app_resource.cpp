/*
 * Loads the interface bitmaps from disk into a list owned by the application and hands them out by
 * id. A path's position in the file table is the icon's id, so reordering the table changes which
 * picture each id yields. load_ui_icons fills the list, and until then get_ui_icon answers null.
 * Each bitmap is deleted with its entry, so callers only borrow the pointer.
 */
#include "app/app_resource.h"

#include "app/accessors.h"
#include "app/app_chain.h"
#include "foundation/app_globals.h"
#include "foundation/dib.h"
#include "foundation/dib_files.h"
#include "platform/core/file_functions.h"

namespace paint {

namespace {

// Red goes into the low byte, as COLORREF expects: rgb(120, 120, 150) gives 0x00967878.
constexpr COLORREF rgb(int r, int g, int b) { return COLORREF(r | g << 8 | b << 16); }

const char* const icon_files[ui_icon_count] = {
    "/icon/layer_visible0.bmp", "/icon/layer_visible1.bmp", "/icon/popup_menu.bmp",
    "/icon/tool_panel_visible0.bmp", "/icon/tool_panel_visible1.bmp",
};

}  // namespace

c_dib_resource::~c_dib_resource() { delete dib; }

c_app_resource::~c_app_resource()
{
    for (c_dib_resource* entry : entries)
        delete entry;
}

c_dib24* c_app_resource::find(std::int32_t id) const
{
    for (c_dib_resource* entry : entries)
        if (entry->id == id)
            return entry->dib;
    return nullptr;
}

const char* ui_icon_file(int id) { return id >= 0 && id < ui_icon_count ? icon_files[id] : ""; }

void load_ui_icons(c_app0* app)
{
    if (!app->resource)
        app->resource = new c_app_resource();
    for (int id = 0; id < ui_icon_count; ++id) {
        const AnsiString path = get_app_dir() + icon_files[id];
        if (!FileExists(path))
            continue;
        auto* dib = new c_dib24();
        load_dib24(dib, path);
        if (!dib->bits) {
            // A file that cannot be read counts as missing.
            delete dib;
            continue;
        }
        app->resource->entries.push_back(new c_dib_resource(id, dib));
    }
    const COLORREF white = rgb(255, 255, 255);
    // An icon whose file was missing has no entry, so find gives null and its recolouring is
    // skipped.
    if (c_dib24* icon = app->resource->find(3))
        icon->replace_color(rgb(180, 180, 180), white);
    if (c_dib24* icon = app->resource->find(4))
        icon->replace_color(rgb(120, 120, 150), white);
}

c_dib24* get_ui_icon(int id)
{
    c_app0* app = live_app;
    return app && app->resource ? app->resource->find(id) : nullptr;
}

}  // namespace paint
