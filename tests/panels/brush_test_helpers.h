// Helpers of the brush-control tests: the items of a menu list and a
// user's choice of one, and a new picture in a real canvas view.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "app/documents.h"
#include "foundation/command_ids.h"
#include "platform/vcl/menus.h"
#include "ui/menu_list.h"
#include "views/canvas_view.h"

namespace brush_test {

inline std::vector<std::string> captions(sgui::TMenuList* list)
{
    std::vector<std::string> out;
    for (TMenuItem* item : list->items)
        out.push_back(item->Caption.c_str());
    return out;
}

// Clicks the item as the user's choice does; fails the test without one.
inline void choose(sgui::TMenuList* list, const char* caption)
{
    for (TMenuItem* item : list->items)
        if (item->Caption == caption) {
            item->Click();
            return;
        }
    ADD_FAILURE() << "no item " << caption;
}

// A new width x height picture through the new-image command, in the active
// canvas view (null when none opened).
inline paint::CanvasView* new_canvas_picture(int width, int height)
{
    paint::preset_image_width = width;
    paint::preset_image_height = height;
    paint::preset_image_resolution = 72;
    paint::exec_cmd(cmd::new_image_from_preset);
    return paint::active_canvas_view();
}

}  // namespace brush_test
