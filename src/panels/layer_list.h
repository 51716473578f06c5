// The layer list of the layer panels: a row for each listed layer of the
// followed picture, top layer first, made only for the rows in view. A row
// shows the visibility eye, the
// thumbnail (or the folder button of a folder) and the title; the rows make
// a layer current, show and hide it, open and close folders, mark the
// secondary layer, load a layer's alpha as the selection and move layers by
// dragging a title onto another.
//
// The list follows the active picture by itself (an application listener)
// and every layer event of that picture (a picture listener).
#pragma once

#include <unordered_map>
#include <vector>

#include "foundation/app_listener.h"
#include "foundation/ptrvector.h"
#include "image/document/pic_listener.h"
#include "ui/check_box.h"
#include "ui/scroll_box.h"

namespace paint {
class CPicture;
class Layer;
class Pic;
}  // namespace paint

class TLayerCtrl;
class TLayerCtrls;

// Smallest and largest thumbnail size; a stored value outside is used at
// the nearest bound, so a damaged layout cannot overflow the row positions.
constexpr int layer_thumbnail_min = 20, layer_thumbnail_max = 100;

class TLayerTitle : public sgui::TGraphicControl2 {
public:
    explicit TLayerTitle(TLayerCtrl* row);

    // The text shown for the layer: its name with the colour-type, vector
    // and mask marks.
    static AnsiString title_text(paint::Layer* layer);

    void on_left_down(int x, int y, int keys) override;
    void on_left_double_click(int x, int y, int keys) override;
    void on_right_down(int x, int y, int keys) override;
    void on_paint() override {}
    void paint_at(TCanvas* canvas, int x, int y) override;

    TLayerCtrl* row;
    int drop_mark = 0;  // -1 insert above, 0 none, +1 insert below
    unsigned char drag_source = 0;
    AnsiString font_name;
    int font_size = 9;

private:
    // The class library's drag: a press on a title starts it, another
    // title takes the drop.
    void drag_over(TObject* source, int y, TDragState state, bool& accept);
    void drag_drop(TObject* source, int y);
};

class TVisibleButton : public sgui::TGraphicControl2 {
public:
    explicit TVisibleButton(TLayerCtrl* row);
    void on_left_down(int x, int y, int keys) override;
    void on_paint() override;
    void paint_at(TCanvas* canvas, int x, int y) override;
    TLayerCtrl* row;
};

class TLayerThumbnail : public sgui::TGraphicControl2 {
public:
    explicit TLayerThumbnail(TLayerCtrl* row);
    void on_left_down(int x, int y, int keys) override;
    void on_paint() override {}
    void paint_at(TCanvas* canvas, int x, int y) override;
    TLayerCtrl* row;
};

class TLayerFolderButton : public sgui::TGraphicControl2 {
public:
    explicit TLayerFolderButton(TLayerCtrl* row);
    void on_left_down(int x, int y, int keys) override;
    void on_paint() override {}
    void paint_at(TCanvas* canvas, int x, int y) override;
    TLayerCtrl* row;
};

class TLayerCtrl : public sgui::TWinControl2 {
public:
    explicit TLayerCtrl(TLayerCtrls* list);

    // Places the eye, the thumbnail or folder button and the title.
    void layout_parts();
    // The row's window draws nothing of its own: it shows what the scroll
    // body drew under it, and the eye's own repaint over that.
    void on_paint() override {}
    void paint_to(TCanvas* canvas, int x, int y) override;

    paint::Layer* layer = nullptr;
    TLayerCtrls* list;
    TLayerTitle* title;
    TVisibleButton* eye;
    TLayerThumbnail* thumbnail;
    TLayerFolderButton* folder_button;

protected:
    void CreateHandle() override;
};

// The list keeps a row control only for each row that can be in view at
// once: as the list scrolls, the rows are bound again to the layers now in
// view. A picture of tens of thousands of layers costs the list the rows
// of one view.
class TLayerCtrls : public sgui::TFPScrollBox {
public:
    explicit TLayerCtrls(TComponent* owner);
    ~TLayerCtrls() override;

    void set_picture(paint::Pic* picture);
    void layout_rows();
    void refresh();
    void refresh_and_reveal(paint::Layer* layer);
    // Scrolls just enough to show the layer's whole row.
    void reveal(paint::Layer* layer);
    // The row showing the layer; null for a layer not listed or out of view.
    TLayerCtrl* row_of_layer(paint::Layer* layer) const;
    // Where the layer stands in the list, top first; -1 when not listed.
    int list_index(paint::Layer* layer) const;
    // The thumbnail size key, prefixed by the owner name, and the size used.
    AnsiString thumbnail_size_key() const;
    int thumbnail_size() const;
    // The whole body redrawn at once.
    void repaint_body();

    void on_idle() override;
    // The rows take the new width.
    void on_resized() override;
    // Binds the rows to the layers in view, then places them.
    void place_children() override;
    // The content is every listed layer's row, not only the rows made.
    void measure_content() override;

    class c_layer_pic_ui : public paint::PicListener {
    public:
        explicit c_layer_pic_ui(TLayerCtrls* list) : PicListener("layer_ctrls"), list(list) {}
        void on_layer_changed(paint::Layer* layer, int code) override;
        void on_layer_kind_changed(paint::Layer*) override;
        void on_layer_added(paint::Layer*) override;
        void on_layer_deleted(paint::Layer*) override;
        void on_layer_moved(paint::Layer*) override;
        void on_layer_thumbnail(paint::Layer*) override;
        void on_secondary_layer_changed(paint::Layer*, paint::Layer*) override;
        void on_current_layer_changed(paint::Layer* now, paint::Layer* before) override;

        TLayerCtrls* list;
        paint::Pic* picture = nullptr;
    };

    class c_layer_app_ui : public paint::AppListener {
    public:
        explicit c_layer_app_ui(TLayerCtrls* list) : list(list) {}
        void on_active_picture_changed(paint::CPicture* picture) override;
        TLayerCtrls* list;
    };

    paint::Pic* picture = nullptr;
    // The row controls, as many as one view can show; they are made as the
    // view grows and then reused.
    ptrvector<TLayerCtrl> rows;
    // The listed layers, top first, as the last layout found them.
    std::vector<paint::Layer*> listed;
    // The row showing each layer in view, as the last binding placed them.
    std::unordered_map<const paint::Layer*, TLayerCtrl*> row_by_layer;
    AnsiString owner_name;
    c_layer_pic_ui pic_ui{this};
    c_layer_app_ui app_ui{this};
    int thumb_width = 0, thumb_height = 0, row_height = 20;
    // The deepest listed layer's depth, for the content width.
    int deepest = 0;

private:
    // Makes rows until one view is covered, then gives each row the layer
    // at its place; a row whose layer or place changed is laid out again
    // (all of them after a new layout).
    void bind_rows();
    bool rebind_all = true;
};

// The two check boxes of the layer option row.
class TGroupPrevCheckBox : public sgui::TFPCheckBox {
public:
    TGroupPrevCheckBox();
    ~TGroupPrevCheckBox() override;
    // Clipping of the active picture's current layer (layer_rows.cpp).
    void on_changed() override;
    void on_idle() override;
};

class TPreserveTransparencyCheckBox : public sgui::TFPCheckBox {
public:
    TPreserveTransparencyCheckBox();
    ~TPreserveTransparencyCheckBox() override;
    // Protection of the active picture's current layer (layer_rows.cpp).
    void on_changed() override;
    void on_idle() override;
};
