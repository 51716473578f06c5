// The dialogs that rename a layer and an alpha channel, and the edits that
// apply their answer with undo.
#pragma once

#include "dialogs/gene_form.h"
#include "dialogs/dialog_layouts.h"

namespace paint {

class AlphaChannel;
class Layer;
class Pic;

// The layer's name; empty for a null layer.
AnsiString get_layer_name(Layer* layer);

class c_layer_option_form : public c_gene_form {
public:
    c_layer_option_form() : c_gene_form("layer_option_dialog") {}
    // 2 at once for a null layer; on 1 name holds the text entered.
    int show(Layer* layer);
    AnsiString name_entered;
};

class c_channel_option_form : public c_gene_form {
public:
    c_channel_option_form() : c_gene_form("channel_option_form") {}
    int show(AlphaChannel* channel);
    AnsiString name_entered;
};

// Shows the dialog and, on OK, renames inside command cmd::layer_rename (a layer, on
// its own picture) or cmd::channel_rename (a channel of pic). The result of the dialog.
int run_layer_option_dialog(Layer* layer);
int run_channel_option_dialog(Pic* pic, AlphaChannel* channel);
// The layer-palette option dialog for the owner window (thumbnail size).
int run_layer_palette_option_dialog(const AnsiString& owner_name);

}  // namespace paint
