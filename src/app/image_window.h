// The program's image window: the window manager's image window with the
// program's message table (tablet, wheel, key routing, dropped files, the
// image block another program sends, the recorder's switch), its
// remembered place in layout.cfg and its title kept on the shown picture.
#pragma once

#include <memory>

#include "app/main_menu.h"
#include "platform/user/drop_files.h"
#include "platform/user/messages.h"
#include "ui/window_manager.h"

class TMenuBar;

namespace paint {

// The image another program sends with WM_COPYDATA: a 272-byte header (the
// width at offset 4, the height at 8, both little-endian) and then the
// rows from the top, each pixel blue, green, red, alpha. A read-only view;
// it never frees the block.
struct s_image {
    static constexpr DWORD header_size = 272;
    static constexpr int max_side = 30000;
    // A view of the block, or an empty one (width 0) when it is not a whole
    // image: no data, a header cut short, a side outside 1..30000, or fewer
    // pixel bytes than width x height x 4.
    static s_image of(const COPYDATASTRUCT* data);

    const unsigned char* block = nullptr;
    std::size_t byte_count = 0;
    const unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
};

class TFuboPaintForm : public c_image_window {
public:
    TFuboPaintForm(TComponent* owner, int index);
    // Saves its place into layout.cfg unless it was detached.
    ~TFuboPaintForm() override;

    // Builds the window's menu bar when image windows carry the menu
    // (setting::menu_in_image_windows as it stood when the window was made).
    void build_menu() override;
    void restore_geometry() override;
    void save_geometry(c_config_file* file) override;
    void load_geometry(c_config_file* file) override;
    void save_geometry_if_needed();
    void on_idle() override;
    // The title the idle pass gives the window.
    AnsiString full_title() const;
    // Draws the block into the active picture's current layer at (0, 0),
    // clipped to the layer, without an undo step.
    static void paste_image(const s_image& image);
    // Opens each dropped file in drop order, then releases the drop.
    void open_dropped_files(HDROP drop);

    // Set by every move or resize; cleared once the place is saved or
    // restored.
    bool geometry_changed = false;
    // setting::menu_in_image_windows as it stood when the window was made.
    bool menu_in_window = true;
    // The menu bar and its builder, null while the window carries no menu.
    TMainMenu* main_menu = nullptr;
    TMenuBar* menu_bar = nullptr;
    std::unique_ptr<TFuboMenu> menu;

protected:
    void WndProc(TMessage& message) override;
};

// Opens each dropped file in drop order with its whole name, then releases
// the drop; a file that fails to open ends the drop.
void open_dropped_file_names(HDROP drop);

// Installs the program's image window and menu window in the window
// manager.
void use_program_image_windows();

// The mode name and hint of a pending multi-click brush command for the
// window title: "連続直線" / "曲線" with "Ctrl+クリック 描画", empty for any
// other command.
AnsiString brush_mode_caption(int command);
AnsiString brush_mode_hint(int command);

}  // namespace paint
