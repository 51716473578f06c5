/*
 * Stores a vector layer's strokes as a binary stream and rebuilds the layer from it. Writing and
 * reading mirror each other field by field, so a change to one needs the same change in the other.
 * A stroke's brush is stored partly as differences from the brush of the stroke before, which
 * makes the order of strokes part of the format. Reading checks counts and coordinates, scales the
 * strokes to the receiving canvas and holds them apart until the whole stream is read. Then they
 * join the layer, and the replay draws its strokes through the brush engine.
 */
#include "formats/vector_layer_file.h"

#include <cmath>
#include <cstring>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/sources/tip_sources.h"
#include "foundation/streams/safe_save.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/undo/undo_data.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_path.h"
#include "platform/core/debug_output.h"
#include "platform/core/exception.h"
#include "platform/core/text_encoding.h"
#include "platform/vcl/application.h"

namespace paint {

namespace {

constexpr char fv_magic[4] = {'f', 'v', 'e', 'c'};
constexpr int fv_version = 1;
// The fewest bytes a point, a stroke and a path item take in a file.
constexpr std::int64_t fv_point_bytes = 3 * 4 + 1;
// Two point counts, three colour values, then the brush's end tag, tip mark, texture mark and the
// path mark: 18 bytes. The sizes are 64-bit so that a count times a size cannot overflow.
constexpr std::int64_t fv_stroke_bytes = 4 + 4 + 3 * 2 + 1 + 1 + 1 + 1;
constexpr std::int64_t fv_path_item_bytes = 10 * 4 + 1;
// Coordinates further out than this are no drawing on any canvas: they
// would only send the dab placement on an endless walk.
constexpr double fv_coordinate_limit = 1e7;

// These tags share one byte with the parameter ids of the brush tables, so no id may equal one of
// them, and 255 ends the list.
constexpr int tag_size = 1, tag_blend_mode = 8, tag_pressure_target = 10, tag_antialias = 11, tag_mix_mode = 15;
constexpr int tag_end = 255;

void require(bool condition, const char* reason)
{
    if (!condition)
        throw Exception("error", reason);
}

// Strings go out as CP932 when every character has a form there.
void write_text(c_write_stream* stream, const AnsiString& text)
{
    stream->write_string(AnsiString(platform::encode_legacy_text(text.str())));
}

AnsiString read_text(c_read_stream* stream) { return AnsiString(platform::decode_text_line(stream->read_string().str())); }

// Checked after scaling, since the limit is in pixels of the receiving canvas: 5e6 at scale 3 is
// refused. NaN and infinity are refused too.
double read_coordinate(c_read_stream* stream, double scale)
{
    const double v = stream->read_float() * scale;
    require(std::isfinite(v) && std::fabs(v) <= fv_coordinate_limit, "fv.coordinate");
    return v;
}

// Null for a null stroke, for one without a brush and for a brush of another class. The stroke
// keeps ownership, so the result lasts no longer than its brush does.
const c_brush* brush_of(const c_pen_points* stroke)
{
    return stroke ? dynamic_cast<const c_brush*>(stroke->brush.get()) : nullptr;
}

// The current brush and the foreground and background colours, put back
// when the scope goes, however it goes.
class brush_and_colour_scope {
public:
    brush_and_colour_scope() : brushes_(get_brush_mgr()), colours_(get_color_mgr())
    {
        if (brushes_)
            brush_ = brushes_->current_brush();
        if (colours_) {
            select_ = colours_->get_select_rgb();
            back_ = colours_->get_back_rgb();
        }
    }
    ~brush_and_colour_scope()
    {
        if (brushes_ && brush_)
            brushes_->set_current_brush(brush_, false);
        else if (brushes_)
            brushes_->current = nullptr;  // never a stroke's brush, which may go
        if (colours_) {
            colours_->set_select_rgb(RGB(select_.r, select_.g, select_.b));
            colours_->set_back_rgb(RGB(back_.r, back_.g, back_.b));
        }
    }
    brush_and_colour_scope(const brush_and_colour_scope&) = delete;
    brush_and_colour_scope& operator=(const brush_and_colour_scope&) = delete;

    ColorMgr* colours() const { return colours_; }
    c_brush_mgr* brushes() const { return brushes_; }

private:
    c_brush_mgr* brushes_;
    ColorMgr* colours_;
    c_brush* brush_ = nullptr;
    Rgb select_, back_;
};

}  // namespace

// ---- replay ----

void replay_vector_layer(Layer* layer)
{
    if (!layer || !layer->doc)
        return;
    Pic* doc = layer->doc;
    std::vector<std::unique_ptr<c_pen_points>> local;
    // The strokes leave the layer first, because add_vec_brush_stroke puts each one back; taking
    // from the front keeps their order.
    while (!layer->strokes.empty())
        local.push_back(layer->strokes.take(0));
    brush_and_colour_scope keep;
    // The engine draws into the current layer.
    Layer* const was_current = doc->current;
    // Counts the strokes handed back to the layer. On a throw it still names the stroke that
    // failed, so the handler returns that one and those after it.
    std::size_t next = 0;
    try {
        doc->current = layer;
        for (; next < local.size(); ++next) {
            c_pen_points* stroke = local[next].get();
            // Colours are 16 bits a channel with blue first, and the high byte is used. The
            // unsigned cast matters: 0xFF00 is -256 as a short and would shift to -1, while
            // unsigned it gives 255.
            if (keep.colours())
                keep.colours()->set_select_rgb(RGB(std::uint16_t(stroke->color[2]) >> 8,
                    std::uint16_t(stroke->color[1]) >> 8, std::uint16_t(stroke->color[0]) >> 8));
            if (keep.brushes())
                if (auto* brush = dynamic_cast<c_brush*>(stroke->brush.get()))
                    keep.brushes()->set_current_brush(brush, false);
            // The undo record is owned here and dropped at the end of each turn, not passed on.
            std::unique_ptr<UndoData> record(doc->add_vec_brush_stroke(get_brush_engine(), layer, stroke));
            // The layer's list holds the stroke again.
            local[next].release();
        }
        doc->current = was_current;
    } catch (...) {
        doc->current = was_current;
        for (; next < local.size(); ++next)
            layer->strokes.push_back(local[next].release());
        throw;
    }
}

// ---- writing ----

void write_pen_point(const c_pen_point* point, c_write_stream* stream)
{
    stream->write_float(point->x);
    stream->write_float(point->y);
    stream->write_float(point->pressure);
    stream->write_uint8(point->tag ? 1 : 0);
}

// Without a previous brush every field is written. With one, the tagged fields and strings that
// match it are left out and the reader fills them from its own copy, so previous has to be the
// brush of the stroke just before. A size of 12 after 12 writes nothing; 14 after 12 writes tag 1
// and a float.
void write_brush_record(const c_brush* brush, const c_brush* previous, c_write_stream* stream)
{
    if (!previous || previous->size != brush->size) {
        stream->write_int8(tag_size);
        stream->write_float(brush->size);
    }
    if (!previous || previous->blend_mode != brush->blend_mode) {
        stream->write_int8(tag_blend_mode);
        write_text(stream, brush->blend_mode);
    }
    if (!previous || previous->pressure_target != brush->pressure_target) {
        stream->write_int8(tag_pressure_target);
        stream->write_int(std::int32_t(brush->pressure_target));
    }
    if (!previous || previous->antialias != brush->antialias) {
        stream->write_int8(tag_antialias);
        stream->write_uint8(brush->antialias ? 1 : 0);
    }
    if (!previous || previous->mix_mode != brush->mix_mode) {
        stream->write_int8(tag_mix_mode);
        stream->write_int(brush->mix_mode);
    }
    for (const c_brush_param_info_s& info : brush_string_params()) {
        const AnsiString text = brush->get_string_param(info.id);
        if (!previous || previous->get_string_param(info.id) != text) {
            stream->write_uint8(std::uint8_t(info.id));
            write_text(stream, text);
        }
    }
    // Numbers are written for each stroke, even when they match the previous brush.
    for (const c_brush_param_info& info : brush_numeric_params()) {
        stream->write_uint8(std::uint8_t(info.id));
        const brush_slot& slot = brush->slots.at(std::size_t(info.id));
        // The view fixes the type of the value, and the reader has to find the same view for the
        // id or it loses its place. A view outside these three writes the id alone, and the reader
        // takes no value for it either.
        if (info.view == view_unsigned)
            stream->write_dword(slot.u);
        else if (info.view == view_signed)
            stream->write_int(slot.i);
        else if (info.view == view_double)
            stream->write_double(slot.d);
        else
            OutputDebugStringA("save brush error");
    }
    // Has to stand before the tip and texture, which have no tags and are found by position.
    stream->write_uint8(tag_end);
    // The tip, then the texture: 0 the previous brush's, 1 and its names,
    // -1 none.
    if (previous && previous->tip == brush->tip) {
        stream->write_int8(0);
    } else if (brush->tip) {
        stream->write_int8(1);
        write_text(stream, brush->tip->name);
        write_text(stream, brush->tip->folder);
    } else {
        stream->write_int8(-1);
    }
    if (previous && previous->texture == brush->texture) {
        stream->write_int8(0);
    } else if (brush->texture) {
        stream->write_int8(1);
        write_text(stream, brush->texture->name);
        write_text(stream, brush->texture->folder);
    } else {
        stream->write_int8(-1);
    }
}

void write_path(const vec::Path* path, c_write_stream* stream)
{
    stream->write_int(path->items.size());
    for (const vec::c_path_item* item : path->items) {
        const Pos2d points[3] = {item->anchor, item->in, item->out};
        for (const Pos2d& p : points) {
            stream->write_float(p.x);
            stream->write_float(p.y);
        }
        for (double pressure : item->pressure)
            stream->write_float(pressure);
        stream->write_uint8(item->flag ? 1 : 0);
    }
}

void write_fv_stroke(const c_pen_points* stroke, const c_brush* previous, c_write_stream* stream)
{
    for (const owned_ptrvector<c_pen_point>* list : {&stroke->points, &stroke->curve_points}) {
        stream->write_int(list->size());
        for (const c_pen_point* point : *list)
            write_pen_point(point, stream);
    }
    for (std::int16_t value : stroke->color)
        stream->write_short(value);
    // A stroke without a usable brush is stored with the defaults, because the reader expects a
    // brush record for each stroke.
    const c_brush defaults;
    const c_brush* brush = brush_of(stroke);
    write_brush_record(brush ? brush : &defaults, previous, stream);
    stream->write_int8(stroke->path ? 1 : 0);
    if (stroke->path)
        write_path(stroke->path.get(), stream);
}

void write_fv(Pic* doc, Layer* layer, c_write_stream* stream)
{
    stream->write(fv_magic, 4);
    stream->write_int(fv_version);
    stream->write_int(doc->width);
    stream->write_int(doc->height);
    stream->write_int(layer->strokes.size());
    const c_brush* previous = nullptr;
    for (const c_pen_points* stroke : layer->strokes) {
        write_fv_stroke(stroke, previous, stream);
        // Null after a stroke without a brush, so the next record is written in full and does not
        // depend on the defaults just stored.
        previous = brush_of(stroke);
    }
}

// ---- reading ----

c_pen_point* read_pen_point(c_read_stream* stream, double sx, double sy)
{
    const double x = read_coordinate(stream, sx);
    const double y = read_coordinate(stream, sy);
    const double pressure = stream->read_float();
    require(std::isfinite(pressure), "fv.pressure");
    auto* point = new c_pen_point(x, y, pressure, 0);
    point->tag = stream->read_uint8();
    return point;
}

void read_brush_record(c_brush* brush, const c_brush* previous, c_read_stream* stream)
{
    // The copy supplies the fields the record leaves out, so it has to come before the first tag
    // is read.
    if (previous)
        brush->copy_from(*previous);
    c_brush_mgr* manager = get_brush_mgr();
    for (int id = stream->read_uint8(); id != tag_end; id = stream->read_uint8()) {
        if (id == tag_size) {
            const double size = stream->read_float();
            require(std::isfinite(size), "fv.brush_size");
            brush->size = clamp_brush_param(bp_size, size);
        } else if (id == tag_blend_mode) {
            brush->set_blend_mode(read_text(stream), false);
        } else if (id == tag_pressure_target) {
            brush->pressure_target = std::uint32_t(clamp_brush_param(bp_pressure_target, stream->read_int()));
        } else if (id == tag_antialias) {
            brush->antialias = std::uint8_t(clamp_brush_param(bp_antialias, stream->read_uint8()));
        } else if (id == tag_mix_mode) {
            brush->set_mix_mode(int(clamp_brush_param(bp_mix_mode, stream->read_int())), false);
        } else if (const c_brush_param_info* info = manager ? manager->find_param_info(id) : nullptr) {
            brush_slot& slot = brush->slots.at(std::size_t(info->id));
            if (info->view == view_unsigned)
                slot.u = std::uint32_t(clamp_brush_param(id, stream->read_dword()));
            else if (info->view == view_signed)
                slot.i = std::int32_t(clamp_brush_param(id, stream->read_int()));
            else if (info->view == view_double)
                slot.d = clamp_brush_param(id, stream->read_double());
        } else if (manager && manager->find_string_param(id)) {
            brush->set_string_param(id, read_text(stream));
        }
    }
    // 1 reads two names and looks the tip up, -1 clears it, and 0 leaves the brush as it stands
    // after the copy from the previous one.
    const int tip = stream->read_int8();
    if (tip == 1) {
        const AnsiString name = read_text(stream);
        const AnsiString folder = read_text(stream);
        brush->tip = manager ? manager->find_brush_bitmap(name, folder) : nullptr;
    } else if (tip == -1) {
        brush->tip = nullptr;
    }
    const int texture = stream->read_int8();
    if (texture == 1) {
        const AnsiString name = read_text(stream);
        const AnsiString folder = read_text(stream);
        // Found and loaded, ready for the replay.
        if (manager)
            brush->set_texture_by_name(name, folder, false);
        else
            brush->texture = nullptr;
    } else if (texture == -1) {
        brush->texture = nullptr;
    }
}

vec::Path* read_path(double sx, double sy, c_read_stream* stream)
{
    const std::int32_t count = stream->read_int();
    // Checked before any item is made: a count of 1000 needs 41000 bytes still in the stream, so a
    // damaged count cannot ask for a huge list.
    require(count >= 0 && count * fv_path_item_bytes <= stream->remaining(), "fv.path_item_count");
    auto path = std::make_unique<vec::Path>();
    for (std::int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<vec::c_path_item>();
        Pos2d* points[3] = {&item->anchor, &item->in, &item->out};
        for (Pos2d* p : points) {
            p->x = read_coordinate(stream, sx);
            p->y = read_coordinate(stream, sy);
        }
        for (double& pressure : item->pressure) {
            pressure = stream->read_float();
            require(std::isfinite(pressure), "fv.path_pressure");
        }
        item->flag = stream->read_uint8();
        path->items.push_back(item.release());
    }
    return path.release();
}

// Fills a stroke in place, in the order write_fv_stroke wrote it. On a throw it is left half
// filled, and the caller, which still owns it, drops it.
void read_fv_stroke(c_pen_points* stroke, const c_brush* previous, double sx, double sy, c_read_stream* stream)
{
    for (owned_ptrvector<c_pen_point>* list : {&stroke->points, &stroke->curve_points}) {
        const std::int32_t count = stream->read_int();
        require(count >= 0 && count * fv_point_bytes <= stream->remaining(), "fv.point_count");
        for (std::int32_t i = 0; i < count; ++i)
            list->push_back(read_pen_point(stream, sx, sy));
    }
    for (std::int16_t& value : stroke->color)
        value = stream->read_short();
    auto brush = std::make_unique<c_brush>();
    read_brush_record(brush.get(), previous, stream);
    stroke->brush = std::move(brush);
    if (stream->read_int8() == 1)
        stroke->path.reset(read_path(sx, sy, stream));
    stroke->update_bounds();
}

// There are two ways to fail: a foreign mark or a newer version returns contents with read false,
// while damaged data throws. The document is used for its size only, and no layer is touched.
fv_contents read_fv_strokes(Pic* doc, c_read_stream* stream)
{
    fv_contents contents;
    char magic[4];
    stream->read(magic, 4);
    if (std::memcmp(magic, fv_magic, 4) != 0)
        return contents;
    if (stream->read_int() > fv_version) {
        if (Application)
            Application->MessageBox("ファイルを読み込めません。新しいバージョンにバージョンアップしてください。", "FuboPaint",
                MB_OK);
        return contents;
    }
    const std::int32_t w = stream->read_int();
    const std::int32_t h = stream->read_int();
    if (w < 1 || h < 1)
        throw Exception("load error", "fv.canvas_size");
    const double sx = double(doc->width) / w, sy = double(doc->height) / h;
    // Brush size is one number for both directions, so it takes the geometric mean of sx and sy. A
    // 1000 by 500 file on a 2000 by 500 canvas has sx 2 and sy 1, so s is about 1.41 and a size of
    // 10 becomes 14.1.
    const double s = std::sqrt(double(doc->width) * doc->height / (double(w) * h));
    const std::int32_t count = stream->read_int();
    require(count >= 0 && count * fv_stroke_bytes <= stream->remaining(), "fv.stroke_count");
    for (std::int32_t i = 0; i < count; ++i) {
        auto stroke = std::make_unique<c_pen_points>();
        // The previous brush is the one just read, not yet scaled. It belongs to its own stroke,
        // so the vector may grow without moving it.
        read_fv_stroke(stroke.get(), contents.strokes.empty() ? nullptr : brush_of(contents.strokes.back().get()),
            sx, sy, stream);
        contents.strokes.push_back(std::move(stroke));
    }
    // Scaled only after the last stroke. A record without a size takes it from the stroke before,
    // so scaling on the way would count twice: at s 2, sizes 10 and 10 would become 20 and 40.
    for (auto& stroke : contents.strokes)
        if (auto* brush = dynamic_cast<c_brush*>(stroke->brush.get()))
            brush->size = clamp_brush_param(bp_size, brush->size * s);
    contents.read = true;
    return contents;
}

void read_fv(Pic* doc, Layer* layer, c_read_stream* stream)
{
    fv_contents contents = read_fv_strokes(doc, stream);
    if (!contents.read)
        return;
    // Reached only with the whole stream read, so an earlier throw leaves the layer as it was. The
    // strokes go behind those it already has, and the replay takes the full list.
    for (auto& stroke : contents.strokes)
        layer->strokes.push_back(stroke.release());
    replay_vector_layer(layer);
}

int save_vector_layer_file(const AnsiString& path, Pic* picture, Layer* layer)
{
    if (!picture || !layer)
        return 0;
    // The commit runs only after everything is written; an Exception on the way skips it and gives
    // 0.
    try {
        c_write_stream_temp temp(path);
        write_fv(picture, layer, temp.get_stream());
        return temp.commit() ? 1 : 0;
    } catch (const Exception&) {
        return 0;
    }
}

// Unlike saving, a failure to open or read the file reaches the caller as an exception. A foreign
// or newer file leaves the layer alone without one.
void load_vector_layer_file(const AnsiString& path, Pic* picture, Layer* layer)
{
    c_read_stream stream(new TFileStream(path, fmOpenRead));
    read_fv(picture, layer, &stream);
}

}  // namespace paint
