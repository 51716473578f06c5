// The choosers of the brush image and the texture: a folder list and a file
// list side by side. Choosing a folder sets the application's folder, tells
// the tool windows and refills the files; choosing a file sets it on the
// current brush. Both follow the current brush: a brush whose image or
// texture lies in another folder moves the folder list there.
#pragma once

#include "panels/brush_option_lists.h"
#include "ui/control_bases.h"

namespace paint {

class TBrushBitmapFile;
class TTextureBitmapFile;

class TBrushBitmapDir : public s_brush_menu_list {
public:
    explicit TBrushBitmapDir(TComponent* owner);
    void on_select() override;
    void refresh_param(c_brush* brush, int code) override;
    // The images of the chosen folder (every image for "all") into the
    // file list.
    void fill_files();
    TBrushBitmapFile* files = nullptr;
};

class TBrushBitmapFile : public s_brush_menu_list {
public:
    explicit TBrushBitmapFile(TComponent* owner);
    void on_select() override;
    void refresh_param(c_brush* brush, int code) override;
    TBrushBitmapDir* folders = nullptr;
};

class TBrushBitmapSelect : public sgui::TWinControl2 {
public:
    explicit TBrushBitmapSelect(TComponent* owner);
    void fit_width(int width) override;
    TBrushBitmapDir* folder_list;
    TBrushBitmapFile* file_list;
};

class TTextureBitmapDir : public s_brush_menu_list {
public:
    explicit TTextureBitmapDir(TComponent* owner);
    // Sets the application's texture folder, tells the tool windows and
    // refills the file list: "なし" first, then the folder's textures.
    void on_select() override;
    void refresh_param(c_brush* brush, int code) override;
    TTextureBitmapFile* files = nullptr;
};

class TTextureBitmapFile : public s_brush_menu_list {
public:
    explicit TTextureBitmapFile(TComponent* owner);
    void on_select() override;
    void refresh_param(c_brush* brush, int code) override;
    TTextureBitmapDir* folders = nullptr;
};

class TTextureBitmapSelect : public sgui::TWinControl2 {
public:
    explicit TTextureBitmapSelect(TComponent* owner);
    void fit_width(int width) override;
    TTextureBitmapDir* folder_list;
    TTextureBitmapFile* file_list;
};

// What a chooser picks from.
enum class brush_image_kind { brush_image, texture };
// The application's brush-image or texture folder becomes folder, and the
// tool windows hear "bitmap_folder_changed" or "texture_folder_changed".
void choose_app_folder(brush_image_kind kind, const AnsiString& folder);
// Clears the list and adds the files of the folder ("all": every file) with
// their index in the brush manager's list as value; a texture list starts
// with none_caption (value -1). Nothing without a brush manager.
void fill_image_files(sgui::TMenuList* list, brush_image_kind kind, const AnsiString& folder,
                      const AnsiString& none_caption = AnsiString());

// The folder and file rows of both choosers: folder list at the left with
// four tenths of the width, file list beside it, both list_height high.
void fit_chooser_lists(sgui::TWinControl2* panel, TControl* folders, TControl* files, int width, int list_height);
// "none" in the current language: the texture list's first item.
AnsiString texture_none_text();

}  // namespace paint
