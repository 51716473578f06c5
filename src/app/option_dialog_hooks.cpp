#include "app/option_dialog_hooks.h"

namespace paint {

int (*layer_option_dialog)(Layer* layer) = nullptr;
int (*channel_option_dialog)(Pic* pic, AlphaChannel* channel) = nullptr;
int (*layer_palette_option_dialog)(const AnsiString& owner_name) = nullptr;

}  // namespace paint
