// The document's abstract base: the slot table through which every other
// part of the program reaches an image, and the parts of a picture that the
// tile level needs (size, tile grid size, tile managers, alpha channels, the
// recorder and the script handle). paint::Pic is the one implementation.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"

namespace paint {

class AlphaChannel;
class CBrushEngine;
class CLayer;
class ClipObject;
class Layer;
class Path;
class PicListener;
class ScTileMgr;
class SubPath;
class TileMgr;
class UndoData;
class be_bitmap;
class c_paper;
class c_path_item;
class c_pen_points;
class i_anime_logger;
struct c_pic_tile_info;
template <class T>
class c_bitmap_shift;

class CPicture {
public:
    // A picture of width x height pixels drawing four-channel tiles from
    // mgr; the one-channel manager comes from the application, which also
    // gives the picture its script handle.
    CPicture(int width, int height, TileMgr* mgr);
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;
    // Frees the recorder, tells the application the picture is gone and
    // frees the channels still listed.
    virtual ~CPicture();

    // The slot table, in slot order.
    virtual int resolution() const = 0;
    virtual void composite_color_at(int x, int y, std::uint8_t rgb[3]) const = 0;
    virtual void begin_command(int id, void* scope) = 0;
    virtual void set_current_layer(Layer* layer) = 0;
    virtual void set_secondary_layer(Layer* layer) = 0;
    virtual Layer* current_layer() const = 0;
    virtual void invalidate_layer(CLayer* layer) = 0;
    virtual Layer* secondary_layer() const = 0;
    virtual Layer* new_layer(int index, const AnsiString& name) = 0;
    virtual int layer_count() const = 0;
    virtual Layer* layer_at(int index) const = 0;
    virtual int layer_index(const Layer* layer) const = 0;
    virtual Layer* layer_at_point(int x, int y, int threshold) = 0;
    virtual Layer* layer_at_point_visible(int x, int y, int threshold) = 0;
    virtual void notify_path_segment(c_path_item* from, c_path_item* to, int mode, unsigned char flag) = 0;
    virtual void notify_subpath(SubPath* sub_path, int mode, unsigned char flag) = 0;
    virtual void notify_path(Path* path, int mode, unsigned char flag) = 0;
    virtual Path* temp_path() = 0;
    virtual void float_selection() = 0;
    virtual void commit_float() = 0;
    virtual void reset_work_path() = 0;
    virtual void delete_work_subpath() = 0;
    virtual void new_work_subpath() = 0;
    virtual void add_work_subpath(SubPath* sub_path) = 0;
    virtual void reset_work_path2() = 0;
    virtual void new_work_subpath2() = 0;
    virtual void replace_work_subpath2(SubPath* sub_path) = 0;
    virtual void recomposite_tile(int column, int row, int mask) = 0;
    virtual void commit_paper() = 0;
    virtual void prepare_paper_rect(int x, int y, int w, int h) = 0;
    virtual void preload_paper_tile(int column, int row) = 0;
    virtual void paper_tile(int column, int row) = 0;
    virtual void backup_selection_tile(int column, int row) = 0;
    virtual void prepare_paper_rect_undo(int x, int y, int w, int h) = 0;
    virtual void set_layer_kind(Layer* layer, int kind) = 0;
    virtual void rebuild_tree() = 0;
    virtual ClipObject* copy_selection() = 0;
    virtual ClipObject* cut_selection() = 0;
    virtual Layer* paste_as_layer(ClipObject* clip) = 0;
    virtual void begin_transform() = 0;
    virtual void begin_edit(void* owner, int tool_id) = 0;
    virtual void begin_layer_edit(void* owner, int tool_id) = 0;
    virtual void end_edit() = 0;
    virtual void end_pending_edit() = 0;
    virtual void clear_layer(Layer* layer) = 0;
    virtual void push_saved_marker() = 0;
    virtual bool resize_canvas(int left, int top, int right, int bottom) = 0;
    virtual c_pic_tile_info* tile_info(int column, int row) const = 0;
    virtual void commit_and_recomposite() = 0;
    virtual int tile_change_count(int column, int row) const = 0;
    virtual void transform_vec_brush(CBrushEngine* engine, Layer* layer, void* owner, c_pen_points* stroke,
        c_pen_points* geometry) = 0;
    virtual void move_float(int x, int y) = 0;
    virtual void mark_tile_dirty(Layer* layer, int column, int row) = 0;
    virtual void push_undo(UndoData* record) = 0;
    virtual void remove_stroke(Layer* layer, c_pen_points* stroke) = 0;
    virtual c_pen_points* nearest_stroke(double x, double y) = 0;
    virtual void set_background_color(std::uint32_t color) = 0;
    virtual void add_listener(PicListener* listener) = 0;
    virtual void remove_listener(PicListener* listener) = 0;
    virtual void select_all() = 0;
    virtual void select_from_layer_alpha(Layer* layer) = 0;
    virtual void deselect() = 0;
    virtual void set_current_channel(AlphaChannel* channel) = 0;
    virtual void rename_channel(AlphaChannel* channel, const AnsiString& name) = 0;
    virtual int selection_left() = 0;
    virtual int selection_top() = 0;
    virtual int selection_right() = 0;
    virtual int selection_bottom() = 0;
    virtual c_bitmap_shift<unsigned char>* selection_bitmap() const = 0;
    virtual be_bitmap* paper_bitmap() const = 0;
    virtual UndoData* add_vec_brush_stroke(CBrushEngine* engine, Layer* layer, c_pen_points* stroke) = 0;
    virtual void set_current_path(Path*) {}
    virtual int path_count() { return 0; }
    virtual Path* path_at(int) { return nullptr; }
    virtual Layer* current_layer2() = 0;
    virtual int listener_count() const = 0;
    virtual PicListener* listener_at(int index) const = 0;
    virtual int layer_index_c(CLayer* layer) = 0;
    virtual void set_current_layer_c(CLayer* layer) = 0;
    virtual void set_secondary_layer_c(CLayer* layer) = 0;
    virtual CLayer* secondary_layer_c() = 0;
    virtual CLayer* layer_at_c(int index) = 0;
    virtual void select_from_layer_alpha_c(CLayer* layer) = 0;
    virtual CLayer* new_layer_c(int index, const AnsiString& name) = 0;
    virtual c_paper* paper() const = 0;

    bool contains(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    // The first layer from the bottom whose name equals text exactly; null
    // when none.
    Layer* find_layer_by_name(const AnsiString& text) const;
    // Whether the recorder is fed. Nothing switches recording on, so the
    // recorder's hooks never run and it stays empty.
    bool is_recording() const { return false; }
    // Replays the recorder's items onto the picture through the engine.
    void replay_recording(CBrushEngine* engine);

    std::int32_t script_handle = -1;
    // 0: closing the picture's last view does not ask to save changes.
    std::uint8_t confirm_save_changes = 1;
    std::int32_t tile_columns = 0;
    std::int32_t tile_rows = 0;
    AnsiString file_folder;
    AnsiString file_name;
    // Millisecond time the picture was last found unchanged or autosaved.
    std::uint32_t autosave_stamp = 0;
    // The number the application gave a new picture (0 for one opened from
    // a file).
    std::int32_t number = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::unique_ptr<i_anime_logger> recorder;
    AlphaChannel* current_alpha = nullptr;
    owned_ptrvector<AlphaChannel> alpha_channels;
    TileMgr* tile_mgr = nullptr;       // not owned
    ScTileMgr* sc_tile_mgr = nullptr;  // not owned
};

}  // namespace paint
