/*
 * Shows the dialogs for layer names, channel names and layer palette options, and applies a new
 * name to the picture. Both name dialogs go through one template, which leaves the text in
 * name_entered. The run functions show the dialog inside a topmost scope, let that scope end, and
 * only then rename inside a command bracket. The palette dialog's result is just passed on.
 */
#include "dialogs/name_option_forms.h"

#include "app/app_registry.h"
#include "dialogs/panel_dialogs.h"
#include "foundation/command_ids.h"
#include "foundation/services.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"
#include "image/mask/alpha_channel.h"

namespace paint {

namespace {


// Fills the name edit, makes Enter press OK and Escape Cancel, and keeps
// the text entered on OK.
template <class Object>
int show_name_form(c_gene_form& form, const AnsiString& name, AnsiString& entered)
{
    Object object;
    object.NameEdit->SetText(name);
    object.OkButton->SetDefault(true);
    object.CancelButton->Cancel = true;
    const int result = form.show_modal(object.Form);
    // The text must be read here, while object still owns the edit. After any other result,
    // entered keeps its earlier text.
    if (result == 1)
        entered = object.NameEdit->Text();
    return result;
}

class TLayerOptionFormObject : public TLayerOptionFormObjectBase {};
class TChannelOptionFormObject : public TChannelOptionFormObjectBase {};

}  // namespace

AnsiString get_layer_name(Layer* layer) { return layer ? layer->name : AnsiString(); }

int c_layer_option_form::show(Layer* layer)
{
    if (!layer)
        return 2;
    return show_name_form<TLayerOptionFormObject>(*this, get_layer_name(layer), name_entered);
}

int c_channel_option_form::show(AlphaChannel* channel)
{
    if (!channel)
        return 2;
    return show_name_form<TChannelOptionFormObject>(*this, channel->name, name_entered);
}

int run_layer_option_dialog(Layer* layer)
{
    // One dialog for the program's life: it keeps the last name entered.
    static c_layer_option_form form;
    int result;
    {
        c_modal_topmost scope;
        result = form.show(layer);
    }
    // A null layer has already given 2. A layer without a picture returns the dialog's result
    // here, with no bracket opened.
    Pic* pic = layer ? layer->picture() : nullptr;
    if (result != 1 || !pic)
        return result;
    // The bracket closes however the rename ends.
    c_pic_set_cmd bracket(cmd::layer_rename, pic);
    if (c_layer_ops* ops = get_layer_ops(pic))
        ops->set_layer_name(layer, form.name_entered);
    return result;
}

int run_layer_palette_option_dialog(const AnsiString& owner_name)
{
    c_modal_topmost scope;
    c_layer_pal_option_form form;
    return form.show(owner_name);
}

int run_channel_option_dialog(Pic* pic, AlphaChannel* channel)
{
    static c_channel_option_form form;
    if (!pic)
        return 2;
    int result;
    {
        c_modal_topmost scope;
        result = form.show(channel);
    }
    // A null channel makes show return 2, so the rename below gets a channel that is not null.
    if (result != 1)
        return result;
    c_pic_set_cmd bracket(cmd::channel_rename, pic);
    pic->rename_channel(channel, form.name_entered);
    return result;
}

}  // namespace paint
