/*
 * Wraps picture edits in the dialog, preview or brush engine steps they need. run_filter_dialog
 * publishes a filter for previewing while its dialog is open, then commits or restores it.
 * crop_to_selection turns the selection's bounds into margins for resize_canvas_or_report, while
 * fill_selection drives the brush engine directly. Missing preconditions end these operations
 * silently; a refused resize shows a message.
 */
#include "app/dialog_operations.h"

#include <memory>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "brush/engine/brush_engine.h"
#include "image/document/pic.h"
#include "image/filter/filter.h"
#include "image/layer/layer.h"
#include "image/paper/paper.h"
#include "platform/vcl/application.h"
#include "views/canvas_view.h"

namespace paint {

namespace {

// The filter the idle pass previews, for as long as its dialog runs.
class preview_scope {
public:
    preview_scope(c_paint_app* app, Filter* filter) : app_(app), filter_(filter) { app_->preview_filter = filter; }
    ~preview_scope()
    {
        // Clears the slot only if it still holds this filter, so one published later by other code
        // is not dropped.
        if (app_->preview_filter == filter_)
            app_->preview_filter = nullptr;
    }
    preview_scope(const preview_scope&) = delete;
    preview_scope& operator=(const preview_scope&) = delete;

private:
    c_paint_app* app_;
    Filter* filter_;
};

}  // namespace

void run_filter_dialog(Pic* picture, bool hsv, const std::function<int(Filter*)>& show)
{
    c_paint_app* app = get_app();
    Layer* layer = picture ? picture->current_layer() : nullptr;
    if (!layer || !app)
        return;
    std::unique_ptr<Filter> filter = hsv ? std::make_unique<c_filter_hsv>(layer) : std::make_unique<Filter>(layer);
    int result = 0;
    {
        // Declared after the filter and closed before commit or restore below, so the idle pass no
        // longer sees the filter by then and the slot cannot outlive it.
        preview_scope preview(app, filter.get());
        try {
            result = show(filter.get());
        } catch (...) {
            // The preview's pixels have no undo record: they must not stay.
            filter->restore();
            throw;
        }
    }
    if (result == 1)
        filter->commit();
    else
        filter->restore();
}

void resize_canvas_or_report(Pic* picture, int left, int top, int right, int bottom)
{
    if (!picture || (left == 0 && top == 0 && right == 0 && bottom == 0))
        return;
    if (!picture->resize_canvas(left, top, right, bottom))
        show_message_box("キャンバスサイズ変更失敗", MB_OK);
}

void c_app0::fill_selection(CPicture* target)
{
    auto* picture = dynamic_cast<Pic*>(target);
    CanvasView* view = active_canvas_view();
    BrushEngine* engine = get_brush_engine();
    // The edit owner comes from the active view, so the fill runs only when that view shows the
    // target picture.
    if (!picture || !view || !engine || view->pic != picture || !current_layer_visible(picture))
        return;
    engine->begin_paint(picture, view->edit_owner(), 33);
    engine->fill_selection();
    engine->end_paint();
    engine->update_picture();
}

void c_app0::crop_to_selection(CPicture* target)
{
    auto* picture = dynamic_cast<Pic*>(target);
    if (!picture || !picture->selection_exists)
        return;
    const int left = picture->selection_left();
    const int top = picture->selection_top();
    if (left < 0 || top < 0)
        return;
    // The bounds' right and bottom are one past the last selected pixel.
    const int right = picture->selection_right() - 1;
    const int bottom = picture->selection_bottom() - 1;
    // Margins are negative to remove pixels. At width 100 with columns 10 to 59 selected, left is
    // 10 and right 59, giving -10 and -(100 - 1 - 59) = -40, which leaves 50 columns.
    resize_canvas_or_report(picture, -left, -top, -(picture->width - 1 - right), -(picture->height - 1 - bottom));
}

}  // namespace paint
