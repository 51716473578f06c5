// The start page: a page tab of an image window with one tile per new-image
// size (the size last used, then each line of config/preset_sizes.txt).
// Releasing the mouse on a tile creates a new image of that size.
#pragma once

#include "foundation/command_ids.h"
#include "foundation/ptrvector.h"
#include "ui/control_bases.h"

namespace paint {

// One tile: a white preview in the image's proportions and its size as text.
class TNewPicButton : public sgui::TGraphicControl2 {
public:
    TNewPicButton(TComponent* owner, int width, int height, int resolution);

    void on_paint() override;
    // Inside the tile, except its leftmost column and top row: sets the
    // new-image request and runs the new-image-from-preset command.
    void on_left_up(int x, int y, int keys) override;

    int pic_width;
    int pic_height;
    int resolution;
};

// The panel that holds the tiles as its children, in a left-to-right flow.
class TNewPicPanel : public sgui::TWinControl2 {
public:
    explicit TNewPicPanel(TComponent* owner);

    ptrvector<TNewPicButton> tiles;  // not owned: children of the panel
};

class TStartCtrl : public sgui::TWinControl2 {
public:
    // The page id of the start page among an image window's page tabs.
    static constexpr int page_id = cmd::start_page;
    // The command that creates a new image from the new-image request.
    static constexpr int new_image_command = cmd::new_image_from_preset;

    explicit TStartCtrl(TComponent* owner);

    // Adds a tile for a line of the sizes file; a line without two numbers
    // adds nothing.
    void add_tile(const AnsiString& text);
    // Flows the tiles left to right into rows as wide as the panel, and
    // makes the panel as tall as its rows.
    void arrange_tiles();
    void on_paint() override {}
    void on_resized() override;

    TNewPicPanel* tiles_panel = nullptr;
};

}  // namespace paint
