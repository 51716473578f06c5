// The path commands of a picture view: the picture's current path filled or
// drawn with the brush.
#include "brush/engine/brush_engine.h"
#include "image/document/pic.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "tools/fill_path_data.h"
#include "views/pic_view.h"

namespace paint {

// Both commands run the picture's current path through the brush and do nothing without one; they
// begin with get_picture, which throws in a plain picture view, so only a view that overrides it
// can use them.
void PicView::fill_path()
{
    Pic* p = get_picture();
    if (!p || !p->current_path)
        return;
    c_fill_path_data data(this);
    for (const SubPath* sub_path : p->current_path->sub_paths)
        data.add_sub_path(sub_path);
    data.fill_with_brush(255, true, "なし");
}

void PicView::stroke_path()
{
    Pic* p = get_picture();
    BrushEngine* engine = get_brush_engine();
    if (!p || !p->current_path || !engine)
        return;
    engine->begin_paint(p, edit_owner(), 33);
    for (const SubPath* sub_path : p->current_path->sub_paths) {
        const auto& items = sub_path->items;
        // Joins each item to the next, so n items give n - 1 curves: the last is not joined back
        // to the first, and a lone item draws nothing.
        for (int i = 0; i + 1 < int(items.size()); ++i) {
            const c_path_item& a = *items[i];
            const c_path_item& b = *items[i + 1];
            draw_bezier(engine, a.anchor.x, a.anchor.y, a.out.x, a.out.y, b.in.x, b.in.y, b.anchor.x, b.anchor.y,
                        4096 * a.pressure - 1, 4096 * b.pressure - 1, 0, 0);
        }
    }
    engine->end_paint();
    engine->update_picture();
}

}  // namespace paint
