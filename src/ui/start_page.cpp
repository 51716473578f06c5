/*
 * Offers new-image sizes as clickable tiles. TStartCtrl turns each size text into a tile on one
 * panel, which the first add_tile call creates, and flows the tiles into rows again when it is
 * resized. A tile on which the mouse is released stores its size as the new-image request and then
 * runs the command that uses it, so that order matters.
 */
#include "ui/start_page.h"

#include <algorithm>

#include "foundation/app_globals.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "foundation/string_list.h"
#include "platform/core/file_functions.h"
#include "ui/preset_size.h"

namespace paint {

TNewPicButton::TNewPicButton(TComponent* owner, int width, int height, int resolution)
    : sgui::TGraphicControl2(owner), pic_width(width), pic_height(height), resolution(resolution)
{
}

void TNewPicButton::on_paint()
{
    TCanvas* canvas = Canvas();
    // The preview is drawn at one fortieth: 1600 x 1200 becomes 40 x 30, with the text right below
    // it.
    const int preview_width = pic_width / 40;
    const int preview_height = pic_height / 40;
    const int left = (Width() - preview_width) / 2;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(TRect(left, 0, left + preview_width, preview_height));
    const AnsiString text = AnsiString(pic_width) + " x " + AnsiString(pic_height);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut((Width() - canvas->TextWidth(text)) / 2, preview_height, text);
}

void TNewPicButton::on_left_up(int x, int y, int)
{
    if (x <= 0 || x >= Width() || y <= 0 || y >= Height()) return;
    services().set_new_image_request(pic_width, pic_height, resolution);
    services().exec_cmd(TStartCtrl::new_image_command);
}

TNewPicPanel::TNewPicPanel(TComponent* owner) : sgui::TWinControl2(owner) { focus_on_click = false; }

TStartCtrl::TStartCtrl(TComponent* owner) : sgui::TWinControl2(owner)
{
    focus_on_click = false;
    SetColor(TColor(RGB(150, 150, 150)));
    add_tile(AnsiString(new_image_width) + " x " + AnsiString(new_image_height));
    // The tile for the last size is already there, so without the file the page still has one.
    const AnsiString path = get_app_dir() + "/config/preset_sizes.txt";
    if (!FileExists(path)) return;
    c_string_list lines;
    lines.load(path);
    for (int i = 0; i < lines.count(); ++i) add_tile(lines.get_line(i));
}

void TStartCtrl::add_tile(const AnsiString& text)
{
    if (!tiles_panel) {
        tiles_panel = new TNewPicPanel(this);
        tiles_panel->SetColor(Color());
        tiles_panel->SetParent(this);
    }
    int resolution = static_cast<int>(alternate_mode_flag ? spare_resolution : new_image_resolution);
    int width = 0, height = 0;
    if (!parse_preset_size(text, width, height, resolution)) return;
    auto* tile = new TNewPicButton(tiles_panel, width, height, resolution);
    tile->SetBounds(0, 0, std::max(100, width / 40 + 10), std::max(100, height / 40 + 20));
    tile->SetParent(tiles_panel);
    tiles_panel->tiles.push_back(tile);
}

void TStartCtrl::arrange_tiles()
{
    if (!tiles_panel) return;
    const int available = tiles_panel->Width();
    int x = 0, y = 0, row_height = 0;
    for (TNewPicButton* tile : tiles_panel->tiles) {
        // The x > 0 test keeps a tile wider than the panel from wrapping when it is already first
        // in its row. Three 100 pixel tiles in 250 pixels give two in the first row and one in the
        // next.
        if (x > 0 && x + tile->Width() > available) {
            y += row_height;
            x = 0;
            row_height = 0;
        }
        row_height = std::max(row_height, tile->Height());
        tile->SetBounds(x, y, tile->Width(), tile->Height());
        x += tile->Width();
    }
    tiles_panel->SetHeight(y + row_height);
}

void TStartCtrl::on_resized()
{
    if (!tiles_panel) return;
    // arrange_tiles wraps at the panel's width, so that is set first.
    tiles_panel->SetWidth(Width());
    arrange_tiles();
}

}  // namespace paint
