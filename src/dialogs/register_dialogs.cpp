#include "dialogs/register_dialogs.h"

#include <memory>

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/dialog_operations.h"
#include "app/option_dialog_hooks.h"
#include "app/paint_app.h"
#include "dialogs/brush_panel_object.h"
#include "dialogs/color_panel_object.h"
#include "dialogs/brush_set_forms.h"
#include "dialogs/brush_set_panel_object.h"
#include "dialogs/custom_form.h"
#include "dialogs/dialog_sets.h"
#include "dialogs/name_option_forms.h"
#include "dialogs/navi_panel_object.h"
#include "dialogs/option_form.h"
#include "dialogs/save_web_form.h"
#include "dialogs/small_panel_objects.h"
#include "dialogs/tool_option_objects.h"
#include "foundation/command_ids.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/filter/filter.h"
#include "platform/vcl/application.h"

namespace paint {

namespace {

// Why the program refuses a size typed into the new-image dialog, or
// nothing when it can make it. A side of 0 has its own message from
// new_image itself, which answers other sizes it refuses with nothing.
const char* refused_size_reason(int width, int height)
{
    const auto outside = [](int side) { return side != 0 && (side < 1 || side > 30000); };
    if (width != 0 && outside(width))
        return "幅は1から30000までです";
    if (width != 0 && outside(height))
        return "高さは1から30000までです";
    return nullptr;
}

}  // namespace

void new_image_set::execute(int)
{
    // The dialog stores what was typed before anything checks it; only a
    // size that makes a picture stays as the last size (which the next
    // dialog, the file menu and the start page offer, after a restart too).
    struct last_size {
        int width = new_image_width, height = new_image_height;
        double resolution = new_image_resolution;
        bool made = false;
        ~last_size()
        {
            if (made)
                return;
            new_image_width = width;
            new_image_height = height;
            new_image_resolution = resolution;
        }
    } kept;
    int result;
    {
        c_modal_topmost scope;
        result = form.show();
    }
    if (result != 1)
        return;
    if (const char* reason = refused_size_reason(new_image_width, new_image_height)) {
        show_message_box(reason, MB_OK);
        return;
    }
    if (c_paint_app* app = get_app())
        kept.made = app->new_image(new_image_width, new_image_height, new_image_resolution, form.image_name) != nullptr;
}

AnsiString new_image_set::text(const AnsiString& key) const
{
    return key == "image name" ? form.image_name : AnsiString();
}

void amount_set::execute(int command)
{
    Pic* picture = get_active_pic();
    if (!picture)
        return;
    int result;
    {
        c_modal_topmost scope;
        result = command == cmd::canvas_size     ? canvas.show()
                 : command == cmd::expand_selection ? selection.show_expand()
                                                : selection.show_shrink();
    }
    if (result != 1)
        return;
    if (command == cmd::canvas_size)
        apply_canvas_size(picture, canvas);
    else
        apply_selection_amount(picture, selection.amount, command == cmd::expand_selection);
}

void tone_curve_set::execute(int command)
{
    const bool hsv = command == cmd::tone_curve_hsv;
    run_filter_dialog(get_active_pic(), hsv, [&](Filter* filter) {
        c_modal_topmost scope;
        return hsv ? form.show_hsv(filter) : form.show_rgb(filter);
    });
}

void save_web_set::execute(int) { run_save_web(get_active_pic()); }

void preferences_set::execute(int) { run_preferences(); }

void custom_window_set::execute(int) { run_custom_window(); }

namespace {

template <class Set>
std::unique_ptr<dialog_set> make_set()
{
    return std::make_unique<Set>();
}

}  // namespace

void register_dialogs()
{
    register_dialog_set({cmd::new_image}, make_set<new_image_set>);
    register_dialog_set({cmd::canvas_size, cmd::expand_selection, cmd::contract_selection}, make_set<amount_set>);
    register_dialog_set({cmd::tone_curve, cmd::tone_curve_hsv}, make_set<tone_curve_set>);
    register_dialog_set({cmd::save_web_as}, make_set<save_web_set>);
    register_dialog_set({cmd::preferences}, make_set<preferences_set>);
    register_dialog_set({cmd::create_custom_window}, make_set<custom_window_set>);
    // The rename dialogs of the layer and channel lists.
    layer_option_dialog = run_layer_option_dialog;
    channel_option_dialog = run_channel_option_dialog;
    layer_palette_option_dialog = run_layer_palette_option_dialog;
    register_brush_panel_object();
    // The colour panel of the colour window and of custom windows' "color" tab.
    register_color_panel();
    // The brush sets' dialogs and panel object.
    brush_set_dialog = run_brush_set_dialog;
    custom_brush_dialog = run_custom_brush_dialog;
    register_brush_set_panel_object();
    // The tool option window's panels, made with the tool data.
    register_tool_option_objects();
    register_small_panel_objects();
    register_navi_panel_object();
}

}  // namespace paint
