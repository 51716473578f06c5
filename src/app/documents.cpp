// Open, new, save, save as and duplicate: every picture they create or
// open is appended to the open pictures, hears the application's own
// listener and gets a view in window 0.
#include "app/documents.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "app/accessors.h"
#include "app/app_chain.h"
#include "app/app_registry.h"
#include "app/dialog_registry.h"
#include "foundation/app_globals.h"
#include "foundation/busy_window.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/streams/binary_stream.h"
#include "foundation/streams/file_names.h"
#include "foundation/streams/safe_save.h"
#include "formats/own_formats.h"
#include "formats/psd_loader.h"
#include "formats/psd_saver.h"
#include "formats/raster_files.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_list.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "platform/core/file_stream.h"
#include "platform/core/string_list.h"
#include "platform/vcl/application.h"

namespace paint {

int preset_image_width = 0;
int preset_image_height = 0;
int preset_image_resolution = 72;

std::int32_t resolution_to_fixed(double dpi)
{
    const double fixed = dpi * 65536.0 + 0.5;
    if (std::isnan(fixed))
        return 0;
    if (fixed >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (fixed <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(fixed);
}

AnsiString lower_extension(const AnsiString& path) { return ExtractFileExt(path).LowerCase(); }

namespace {
// Why the last save was refused, where the writer says so in words meant for
// the user (the PSD writer refusing more channels than the format counts);
// shown under the general message, once.
AnsiString save_refusal;
}  // namespace

void show_save_error()
{
    AnsiString text = "ファイルの保存に失敗しました";
    if (!save_refusal.IsEmpty())
        text = text + "\n" + save_refusal;
    save_refusal = "";
    show_message_box(text, MB_OK | MB_ICONERROR);
}

namespace {

AnsiString with_trailing_slash(const AnsiString& folder)
{
    if (folder.IsEmpty() || folder[folder.Length()] == '/')
        return folder;
    return folder + "/";
}

// A reader of the program's documents on a file stream.
using stream_reader = Pic* (*)(TileMgr*, c_read_stream*);

Pic* read_with(stream_reader reader, TileMgr* mgr, const AnsiString& path)
{
    c_read_stream stream(new TFileStream(path, fmOpenRead));
    return reader(mgr, &stream);
}

// The reader chosen by the lower-cased extension; null for one that opens
// nothing.
std::unique_ptr<Pic> read_picture(const AnsiString& path, TileMgr* mgr)
{
    const AnsiString ext = lower_extension(path);
    std::unique_ptr<Pic> picture;
    if (ext == ".psd" || ext == ".fpi") {
        picture.reset(read_with(ext == ".psd" ? load_psd : load_fpi, mgr, path));
        picture->recomposite_all();
    } else if (ext == ".apd") {
        picture.reset(read_with(load_apd, mgr, path));
    } else if (ext == ".fp") {
        picture.reset(read_with(load_legacy_fp, mgr, path));
    } else if (ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".png") {
        picture.reset(open_raster_image(path));
    }
    return picture;
}

// The program's own writers on a safe-save stream; 1 when written.
using stream_writer = int (*)(CPicture*, c_write_stream*);

bool write_safely(stream_writer writer, CPicture* picture, const AnsiString& path)
{
    save_refusal = "";
    try {
        c_write_stream_temp temp(path);
        return writer(picture, temp.get_stream()) == 1 && temp.commit();
    } catch (const Exception& e) {
        // A folder that cannot be written, or a file the writer could not
        // finish: the target stays as it was and the save has failed. A
        // picture the format cannot hold is refused with its reason.
        if (std::strncmp(e.reason(), "psd_save.", 9) == 0)
            save_refusal = e.Message;
        return false;
    }
}

// After an APD save a picture with folders or clipped layers still counts
// as modified: the format keeps neither as the program does.
bool apd_keeps_everything(CPicture* picture)
{
    for (int i = 0; i < picture->layer_count(); ++i) {
        Layer* layer = picture->layer_at(i);
        if (layer->clipping || layer->is_folder())
            return false;
    }
    return true;
}

}  // namespace

// ---- c_app0 ----

CPicture* c_app0::find_open_picture(const AnsiString& path) const
{
    const AnsiString full = get_full_path(path);
    for (CPicture* picture : open_pictures)
        if (with_trailing_slash(picture->file_folder) + picture->file_name == full)
            return picture;
    return nullptr;
}

void c_app0::add_recent_file(const AnsiString& path)
{
    if (notebook_mode_flag || !recent_files)
        return;
    // Paths compare exactly: two names that differ in letter case are two
    // files here.
    for (int i = recent_files->Count() - 1; i >= 0; --i)
        if (recent_files->Strings(i) == path)
            recent_files->Delete(i);
    recent_files->Add(path);
}

CPicture* c_app0::open_file(const AnsiString& path)
{
    if (CPicture* open = find_open_picture(path))
        return open;
    const AnsiString full = get_full_path(path);
    if (!FileExists(full))
        return nullptr;
    std::unique_ptr<Pic> read;
    try {
        // The windows go on painting while the file is read, and Escape
        // gives the open up: what was read goes, the open pictures stay.
        c_busy_window busy(busy_escape::cancels);
        read = read_picture(full, tile_mgr);
    } catch (const busy_cancelled&) {
        return nullptr;
    }
    if (!read)
        return nullptr;
    Pic* picture = read.release();
    if (!picture->current_layer() && picture->layer_count() > 0)
        picture->set_current_layer(picture->layer_at(0));
    picture->file_folder = with_trailing_slash(ExtractFilePath(full));
    picture->file_name = ExtractFileName(full);
    open_pictures.push_back(picture);
    picture->commit_paper();
    if (app_impl)
        picture->add_listener(app_impl);
    open_view(picture, 0);
    if (!notebook_mode_flag)
        add_recent_file(full);
    return picture;
}

CPicture* c_app0::new_image(int width, int height, double resolution, const AnsiString& name)
{
    if (width == 0)
        show_message_box("幅が0です", MB_OK);
    else if (height == 0)
        show_message_box("高さが0です", MB_OK);
    if (width < 1 || width > 30000 || height < 1 || height > 30000)
        return nullptr;
    auto picture = std::make_unique<Pic>(tile_mgr, width, height);
    const std::int32_t fixed = resolution_to_fixed(resolution);
    picture->resolution_record[0] = fixed;
    picture->resolution_record[3] = fixed;
    picture->number = ++picture_counter;
    picture->file_name = name;
    Layer* layer = picture->layers->new_layer_at(0);
    layer->name = english_ui_flag ? "layer1" : "レイヤー1";
    picture->rebuild_tree();
    picture->set_current_layer(layer);
    Pic* made = picture.release();
    open_pictures.push_back(made);
    if (app_impl)
        made->add_listener(app_impl);
    open_view(made, 0);
    return made;
}

void c_app0::new_image_with_dialog() { run_dialog_command(cmd::new_image); }

bool c_app0::write_picture(CPicture* picture, const AnsiString& path)
{
    if (!picture)
        return false;
    const auto* pic = dynamic_cast<const Pic*>(picture);
    c_pic_set_cmd scope(pic && pic->command_id ? 0 : cmd::save, picture);
    picture->end_pending_edit();
    const AnsiString ext = lower_extension(path);
    if (ext == ".psd" || ext == ".fpi" || ext == ".apd") {
        const stream_writer writer =
            ext == ".psd" ? save_psd_cpicture : ext == ".fpi" ? save_fpi_cpicture : save_apd_cpicture;
        if (!write_safely(writer, picture, path))
            return false;
        add_recent_file(path);
        // The single-image format keeps only the composite and the alpha
        // channels: a layered picture saved there must not close without
        // the question.
        if (ext == ".psd" || (ext == ".apd" && apd_keeps_everything(picture)))
            picture->push_saved_marker();
        return true;
    }
    if (ext == ".bmp" || ext == ".jpg" || ext == ".png")
        return save_raster_image(path, picture) != 0;
    return false;
}

// ---- c_app1 ----

CPicture* c_app1::open_with_dialog()
{
    if (!open_dialog.execute())
        return nullptr;
    return open_file(open_dialog.get_file_name());
}

CPicture* c_app1::new_image_from_preset()
{
    return new_image(preset_image_width, preset_image_height, preset_image_resolution, "");
}

bool c_app1::save(CPicture* picture)
{
    if (!picture)
        return false;
    if (picture->file_folder.IsEmpty() || picture->file_name.IsEmpty())
        return save_as(picture);
    const bool saved = write_picture(picture, with_trailing_slash(picture->file_folder) + picture->file_name);
    if (!saved)
        show_save_error();
    return saved;
}

bool c_app1::save_as(CPicture* picture)
{
    if (!picture)
        return false;
    if (!save_dialog.execute(picture->file_name))
        return false;
    const AnsiString path = save_dialog.get_file_name();
    if (!write_picture(picture, path)) {
        show_save_error();
        return false;
    }
    picture->file_folder = with_trailing_slash(ExtractFilePath(path));
    picture->file_name = ExtractFileName(path);
    return true;
}

CPicture* c_app1::duplicate_picture(CPicture* picture, int width, int height)
{
    auto* source = dynamic_cast<Pic*>(picture);
    if (!source)
        return nullptr;
    auto copy = std::make_unique<Pic>(tile_mgr, width, height);
    for (int i = 0; i < source->layer_count(); ++i) {
        Layer* layer = copy->layers->new_layer_at(i);
        resample_layer_into(copy.get(), layer, source, source->layer_at(i));
    }
    if (!copy->current_layer() && copy->layer_count() > 0)
        copy->set_current_layer(copy->layer_at(0));
    copy->file_folder = source->file_folder;
    copy->file_name = strip_extension(source->file_name) + "のコピー" + ExtractFileExt(source->file_name);
    Pic* made = copy.release();
    open_pictures.push_back(made);
    made->commit_paper();
    if (app_impl)
        made->add_listener(app_impl);
    open_view(made, 0);
    return made;
}

bool c_app1::export_layer_png(CPicture* picture, Layer* layer)
{
    auto* pic = dynamic_cast<Pic*>(picture);
    if (!pic || !layer)
        return false;
    png_save_dialog.set_filter("pngﾌｧｲﾙ|*.png");
    png_save_dialog.set_default_ext("png");
    if (!png_save_dialog.execute(""))
        return false;
    return save_layer_image_rgba(png_save_dialog.get_file_name(), pic, layer) != 0;
}

bool c_app1::export_vector_layer(CPicture* picture, Layer* layer)
{
    auto* pic = dynamic_cast<Pic*>(picture);
    if (!pic || !layer)
        return false;
    fv_save_dialog.set_filter("fvﾌｧｲﾙ|*.fv");
    fv_save_dialog.set_default_ext("fv");
    if (!fv_save_dialog.execute(""))
        return false;
    if (save_vector_layer_file(fv_save_dialog.get_file_name(), pic, layer) != 0)
        return true;
    show_save_error();
    return false;
}

void c_app1::import_vector_layer(CPicture* picture)
{
    auto* pic = dynamic_cast<Pic*>(picture);
    if (!pic)
        return;
    fv_open_dialog.set_filter(english_ui_flag ? "all formats|*.fv;" : "すべてのﾌｧｲﾙ|*.fv;");
    if (!fv_open_dialog.execute() || !pic->current_layer())
        return;
    // A new, empty vector layer above the current one (one undo step); a
    // file that cannot be read leaves it empty and the failure goes to the
    // dispatcher.
    Layer* layer = pic->new_layer(pic->layer_index(pic->current_layer()) + 1, "");
    layer->vector_flag = 1;
    pic->set_current_layer(layer);
    load_vector_layer_file(fv_open_dialog.get_file_name(), pic, layer);
}

}  // namespace paint
