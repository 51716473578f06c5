/*
 * Keeps the dialog pointers and gives two of them a wrapper that answers 2, as for a dialog not
 * confirmed, while none is installed; the other three must be tested before a call.
 */
#include "app/option_dialog_hooks.h"

namespace paint {

int (*layer_option_dialog)(Layer* layer) = nullptr;
int (*channel_option_dialog)(Pic* pic, AlphaChannel* channel) = nullptr;
int (*layer_palette_option_dialog)(const AnsiString& owner_name) = nullptr;
int (*brush_set_dialog)(c_brush_set* set) = nullptr;
int (*custom_brush_dialog)(c_custom_brush* entry, const AnsiString& default_name) = nullptr;

int show_brush_set_dialog(c_brush_set* set) { return brush_set_dialog ? brush_set_dialog(set) : 2; }

int show_custom_brush_dialog(c_custom_brush* entry, const AnsiString& default_name)
{
    return custom_brush_dialog ? custom_brush_dialog(entry, default_name) : 2;
}

}  // namespace paint
