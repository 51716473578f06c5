// The layer panel: the current layer's blend mode, opacity, lock-alpha and
// group flags with undo, the layer commands on three buttons and a popup
// menu, and the layer list. It follows the active picture through an
// application listener and that picture's layer events through a document
// listener. The owner name (the tool window's, empty in the layer window)
// prefixes the thumbnail size key, so every panel keeps its own size.
#pragma once

#include "foundation/app_listener.h"
#include "image/document/pic_listener.h"
#include "panels/panel_layouts.h"

namespace paint {
class c_config_file;
class Layer;
class Pic;
}  // namespace paint

class TLayerCtrls;

class TLayerCtrl1Object : public TLayerCtrl1ObjectBase {
public:
    explicit TLayerCtrl1Object(const AnsiString& owner_name);
    ~TLayerCtrl1Object() override;

    void idle_update(int* budget, bool* done) override;
    virtual void layer_added() {}
    virtual void layer_deleted() {}
    virtual void layer_moved() {}
    virtual void layer_thumbnail_redrawn() {}

    void set_picture(paint::Pic* pic);
    void show_layer(paint::Layer* layer);
    void on_layer_changed(paint::Layer* layer, int code);
    void save_layout(paint::c_config_file* file);
    void load_layout(paint::c_config_file* file);
    void add_blend_item(const AnsiString& caption);
    // Places the controls for the root panel's width.
    void layout_controls();
    // The layer-panel option dialog; on OK the rows take the new size.
    void show_option_dialog();
    AnsiString thumbnail_size_key() const;

    class c_layer_form_ui : public paint::PicListener {
    public:
        explicit c_layer_form_ui(TLayerCtrl1Object* owner) : PicListener("layer_form"), owner(owner) {}
        void on_layer_changed(paint::Layer* layer, int code) override;
        void on_layer_added(paint::Layer*) override;
        void on_layer_deleted(paint::Layer*) override;
        void on_layer_moved(paint::Layer*) override;
        void on_layer_thumbnail(paint::Layer*) override;
        void on_current_layer_changed(paint::Layer* now, paint::Layer* before) override;
        TLayerCtrl1Object* owner;
    };
    class c_layer_app_ui : public paint::AppListener {
    public:
        explicit c_layer_app_ui(TLayerCtrl1Object* owner) : owner(owner) {}
        void on_active_picture_changed(paint::CPicture* picture) override;
        TLayerCtrl1Object* owner;
    };

    TMenuItem* pass_item = nullptr;
    TLayerCtrls* layer_list = nullptr;
    c_layer_app_ui app_ui{this};
    c_layer_form_ui form_ui{this};
    paint::Pic* picture = nullptr;
    TPopupMenu* popup_menu = nullptr;
    TMenuItem* new_vector_layer_item = nullptr;
    TMenuItem* new_layer_item = nullptr;
    TMenuItem* delete_layer_item = nullptr;
    TMenuItem* duplicate_layer_item = nullptr;
    TMenuItem* duplicate_folder_item = nullptr;
    TMenuItem* duplicate_folder_visible_item = nullptr;
    TMenuItem* merge_down_item = nullptr;
    TMenuItem* option_item = nullptr;
    AnsiString owner_name;

private:
    void on_blend_chosen(const AnsiString& caption);
    void on_blend_menu_popup();
    void on_popup_menu_popup();
    void on_opacity_changed();
    void on_group_changed();
    void on_protect_changed();
    paint::Layer* current_layer() const;
    std::unique_ptr<TPopupMenu> popup_menu_;
};
