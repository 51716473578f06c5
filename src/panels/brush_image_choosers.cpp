/*
 * Pairs a folder list with a file list, once for the brush image and once for the texture. A
 * folder choice stores the folder in the application, broadcasts the change and refills the linked
 * file list; a file choice goes to the current brush. In the other direction refresh_param moves
 * the lists to what the brush holds. There the two differ: the brush image folder follows
 * silently, while the texture folder reruns on_select and so broadcasts again. Brush images are
 * chosen by name, textures by the index kept as the row's value.
 */
#include "panels/brush_image_choosers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "foundation/app_globals.h"

namespace paint {

namespace {

const char* pick(const char* english, const char* japanese) { return english_ui_flag ? english : japanese; }

c_brush* manager_brush()
{
    c_brush_mgr* manager = get_brush_mgr();
    return manager ? manager->current_brush() : nullptr;
}

// "all" and every folder name; nothing without a brush manager.
void fill_folders(sgui::TMenuList* list, const c_string_list c_brush_mgr::*folders)
{
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager)
        return;
    list->add_item("all", 0);
    // The member pointer selects tip_folders or texture_folders. The rows all get value 0 because
    // the folder lists work by text.
    const c_string_list& names = manager->*folders;
    for (int i = 0; i < names.count(); ++i)
        list->add_item(names.get_line(i), 0);
}

bool in_folder(const AnsiString& folder, const AnsiString& chosen) { return chosen == "all" || folder == chosen; }

template <class Source>
void add_files(sgui::TMenuList* list, const std::vector<std::unique_ptr<Source>>& sources, const AnsiString& folder)
{
    // The value is the index in the unfiltered list, not the row. With sources in folders a, b, a
    // and folder a chosen, the two rows carry 0 and 2. The texture list uses this value to index
    // manager->textures, so its rows must be refilled if that order changes.
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (in_folder(sources[i]->folder, folder))
            list->add_item(sources[i]->name, int(i));
}

}  // namespace

void choose_app_folder(brush_image_kind kind, const AnsiString& folder)
{
    c_paint_app* app = get_app();
    if (!app)
        return;
    const bool texture = kind == brush_image_kind::texture;
    (texture ? app->texture_folder : app->bitmap_folder) = folder;
    // Sent after the folder is stored, so a listener that reads it gets the new one.
    app->broadcast(texture ? "texture_folder_changed" : "bitmap_folder_changed", nullptr, 0);
}

void fill_image_files(sgui::TMenuList* list, brush_image_kind kind, const AnsiString& folder,
                      const AnsiString& none_caption)
{
    // Cleared before the manager is looked up, so without a manager the list ends up empty rather
    // than stale.
    list->clear_items();
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager)
        return;
    if (kind == brush_image_kind::texture) {
        // The value -1 lies outside the texture indexes, which makes TTextureBitmapFile::on_select
        // pass a null texture.
        list->add_item(none_caption, -1);
        add_files(list, manager->textures, folder);
    } else {
        add_files(list, manager->tip_sources, folder);
    }
}

// Serves as the row's caption and as the text shown for a brush without a texture, so the two
// agree.
AnsiString texture_none_text() { return pick("none", "なし"); }

void fit_chooser_lists(sgui::TWinControl2* panel, TControl* folders, TControl* files, int width, int list_height)
{
    // Integer arithmetic: a width of 204 gives a = 80, so the folders span x 2 to 78 and the files
    // x 82 to 200.
    const int a = (width - 4) * 4 / 10;
    folders->SetBounds(2, 1, a - 4, list_height);
    files->SetBounds(a + 2, 1, width - a - 6, list_height);
    panel->SetBounds(panel->Left(), panel->Top(), width, panel->Height());
}

// ---- brush image ----

TBrushBitmapDir::TBrushBitmapDir(TComponent* owner) : s_brush_menu_list(owner)
{
    Hint = pick("brush image folder", "ブラシ画像フォルダ");
    fill_folders(this, &c_brush_mgr::tip_folders);
}

void TBrushBitmapDir::on_select()
{
    choose_app_folder(brush_image_kind::brush_image, text);
    fill_files();
}

void TBrushBitmapDir::fill_files()
{
    if (files)
        fill_image_files(files, brush_image_kind::brush_image, text);
}

void TBrushBitmapDir::refresh_param(c_brush* brush, int code)
{
    // A brush without a tip leaves the folder list where it is.
    if (!brush || (code != 999 && code != bp_tip) || !brush->tip)
        return;
    // Silent: neither the application's folder nor the tool windows hear it.
    if (brush->tip->folder != text) {
        set_text(brush->tip->folder);
        fill_files();
    }
}

TBrushBitmapFile::TBrushBitmapFile(TComponent* owner) : s_brush_menu_list(owner) {}

void TBrushBitmapFile::on_select()
{
    // The text of the folder list goes along with the name; it is "all" when that row is chosen.
    if (c_brush* brush = manager_brush())
        brush->set_brush_bitmap_by_name(text, folders ? folders->text : AnsiString(), true);
}

void TBrushBitmapFile::refresh_param(c_brush* brush, int code)
{
    if (brush && (code == 999 || code == bp_tip))
        set_text(brush->get_brush_bitmap_name());
}

TBrushBitmapSelect::TBrushBitmapSelect(TComponent* owner) : TWinControl2(owner)
{
    // The folder list listens first, so after a brush change the files are
    // refilled before the file list looks for the brush's image.
    folder_list = new TBrushBitmapDir(nullptr);
    file_list = new TBrushBitmapFile(nullptr);
    // Linked before the refresh below, because fill_files does nothing while files is null.
    folder_list->files = file_list;
    file_list->folders = folder_list;
    folder_list->SetParent(this);
    file_list->SetParent(this);
    c_brush* brush = get_current_brush();
    file_list->refresh_param(brush, bp_tip);
    folder_list->refresh_param(brush, bp_tip);
    // The 2 added here is taken off again in fit_width: lists 22 high give a panel of 24 and are
    // laid out at 22.
    SetHeight(std::max(folder_list->Height(), file_list->Height()) + 2);
}

void TBrushBitmapSelect::fit_width(int width)
{
    fit_chooser_lists(this, folder_list, file_list, width, Height() - 2);
}

// ---- texture ----

TTextureBitmapDir::TTextureBitmapDir(TComponent* owner) : s_brush_menu_list(owner)
{
    Hint = pick("texture folder", "テクスチャフォルダ");
    fill_folders(this, &c_brush_mgr::texture_folders);
}

void TTextureBitmapDir::on_select()
{
    choose_app_folder(brush_image_kind::texture, text);
    if (files)
        fill_image_files(files, brush_image_kind::texture, text, texture_none_text());
}

void TTextureBitmapDir::refresh_param(c_brush* brush, int code)
{
    if (!brush || (code != 999 && code != bp_texture) || !brush->texture)
        return;
    // There is no comparison with the shown folder, so a refresh with a matching code refills the
    // files and broadcasts even if the folder stays the same.
    set_text(brush->texture->folder);
    on_select();
}

TTextureBitmapFile::TTextureBitmapFile(TComponent* owner) : s_brush_menu_list(owner) {}

void TTextureBitmapFile::on_select()
{
    c_brush_mgr* manager = get_brush_mgr();
    c_brush* brush = manager ? manager->current_brush() : nullptr;
    if (!brush)
        return;
    c_texture_bitmap* texture = nullptr;
    // The range check turns the "none" row's -1, or an index past the end, into a null texture.
    if (value >= 0 && std::size_t(value) < manager->textures.size())
        texture = manager->textures[std::size_t(value)].get();
    brush->set_texture(texture, true);
}

void TTextureBitmapFile::refresh_param(c_brush* brush, int code)
{
    if (brush && (code == 999 || code == bp_texture))
        set_text(brush->texture ? brush->get_texture_name() : texture_none_text());
}

TTextureBitmapSelect::TTextureBitmapSelect(TComponent* owner) : TWinControl2(owner)
{
    folder_list = new TTextureBitmapDir(nullptr);
    file_list = new TTextureBitmapFile(nullptr);
    folder_list->files = file_list;
    file_list->folders = folder_list;
    folder_list->SetParent(this);
    file_list->SetParent(this);
    if (c_brush* brush = get_current_brush()) {
        c_paint_app* app = get_app();
        // Starts from the application's folder, not from that of the brush's texture. The text is
        // assigned before on_select, which reads it to store the folder and refill the files.
        folder_list->text = app ? app->texture_folder : AnsiString();
        folder_list->on_select();
        // Comes after on_select, since the refill clears the file list.
        file_list->set_text(brush->texture ? brush->get_texture_name() : texture_none_text());
    }
    SetHeight(20);
}

// 18 is the fixed panel height of 20 less the same 2 that the brush image chooser takes off.
void TTextureBitmapSelect::fit_width(int width) { fit_chooser_lists(this, folder_list, file_list, width, 18); }

}  // namespace paint
