#include "panels/layer_hosting.h"

#include <climits>

#include "image/document/pic.h"
#include "panels/channel_panel_object.h"
#include "panels/layer_panel_object.h"
#include "ui/hosted_panels.h"

namespace paint {

namespace {

// The object's root panel moves into the window's sheet; the object deletes
// it, before the window deletes its children.
template <class Object>
void adopt_root(Object& object, TWinControl* parent)
{
    if (parent)
        object.Panel->SetParent(parent);
}

// The idle pass of a tool window gives no budget of its own: the objects'
// enabling is quick and never asks for another pass.
template <class Object>
void run_idle_update(Object& object)
{
    int budget = INT_MAX;
    bool done = true;
    object.idle_update(&budget, &done);
}

class hosted_layer_panel : public i_hosted_panel {
public:
    hosted_layer_panel(TWinControl* parent, const AnsiString& owner)
        : object(owner == layer_window_name ? AnsiString() : owner)
    {
        adopt_root(object, parent);
    }
    TControl* root_control() override { return object.Panel; }
    int preferred_width() override { return object.Panel->Width(); }
    int preferred_height() override { return object.Panel->Height(); }
    // The thumbnail size key carries the object's own owner name, which is
    // the window's except in the fixed layer window.
    void save_layout(c_config_file* file, const AnsiString&) override { object.save_layout(file); }
    void load_layout(c_config_file* file, const AnsiString&) override { object.load_layout(file); }
    void idle_update() override { run_idle_update(object); }
    void set_picture(CPicture* picture) override { object.set_picture(dynamic_cast<Pic*>(picture)); }

    TLayerCtrl1Object object;
};

class hosted_channel_panel : public i_hosted_panel {
public:
    explicit hosted_channel_panel(TWinControl* parent) { adopt_root(object, parent); }
    TControl* root_control() override { return object.Panel; }
    int preferred_width() override { return object.Panel->Width(); }
    int preferred_height() override { return object.Panel->Height(); }
    void idle_update() override { run_idle_update(object); }
    void set_picture(CPicture* picture) override { object.set_picture(dynamic_cast<Pic*>(picture)); }

    TChannelCtrl1Object object;
};

}  // namespace

i_hosted_panel* create_hosted_layer_panel(TWinControl* parent, const AnsiString& owner)
{
    return new hosted_layer_panel(parent, owner);
}

i_hosted_panel* create_hosted_channel_panel(TWinControl* parent) { return new hosted_channel_panel(parent); }

TLayerCtrl1Object* hosted_layer_object(i_hosted_panel* hosted)
{
    auto* panel = dynamic_cast<hosted_layer_panel*>(hosted);
    return panel ? &panel->object : nullptr;
}

TChannelCtrl1Object* hosted_channel_object(i_hosted_panel* hosted)
{
    auto* panel = dynamic_cast<hosted_channel_panel*>(hosted);
    return panel ? &panel->object : nullptr;
}

void register_layer_panel_kinds()
{
    register_hosted_panel("layer", create_hosted_layer_panel);
    register_hosted_panel("channel", [](TWinControl* parent, const AnsiString&) {
        return create_hosted_channel_panel(parent);
    });
}

}  // namespace paint
