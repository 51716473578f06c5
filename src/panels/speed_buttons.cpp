/*
 * Builds two icon images from one bitmap and runs a small push button around them. set_icon bakes
 * the button's background into an enabled and a greyed copy, and paint_at picks between them. The
 * mouse handlers move the pressed flag, which decides both the frame and whether a release becomes
 * a click through on_click. The idle pass copies the command's enabled state to the button.
 */
#include "panels/speed_buttons.h"

#include "app/app_registry.h"
#include "app/command_dispatch.h"
#include "foundation/app_globals.h"
#include "foundation/dib_files.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "platform/core/ui_colors.h"
#include "ui/gdi_utils.h"

namespace {

// Copies source pixel by pixel, key pixels becoming the background and the
// others what paint makes of their blue, green and red.
template <class Paint>
std::unique_ptr<c_dib24> recolour(const c_dib24* source, COLORREF background, Paint paint)
{
    // A negative height is accepted and only its magnitude is used, so the copy gets a positive
    // height; a zero size or missing bits gives null.
    if (!source || !source->bits || source->width <= 0 || source->height == 0)
        return nullptr;
    const int w = source->width, h = source->height < 0 ? -source->height : source->height;
    auto image = std::make_unique<c_dib24>();
    if (!image->create(w, h))
        return nullptr;
    const BYTE* key = source->pixel_ptr(0, 0);
    const BYTE back[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE* s = source->pixel_ptr(x, y);
            BYTE* d = image->pixel_ptr(x, y);
            if (s[0] == key[0] && s[1] == key[1] && s[2] == key[2]) {
                d[0] = back[0], d[1] = back[1], d[2] = back[2];
            } else {
                paint(s, back, d);
            }
        }
    return image;
}

}  // namespace

std::unique_ptr<c_dib24> make_icon_image(const c_dib24* source, COLORREF background)
{
    return recolour(source, background, [](const BYTE* s, const BYTE*, BYTE* d) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
    });
}

std::unique_ptr<c_dib24> make_disabled_icon_image(const c_dib24* source, COLORREF background)
{
    return recolour(source, background, [](const BYTE* s, const BYTE* back, BYTE* d) {
        // Blue 200, green 100 and red 0 average to 100; over a background channel of 240 the
        // result is (100 + 240) / 2 = 170.
        const int g = (s[0] + s[1] + s[2]) / 3;
        for (int c = 0; c < 3; ++c)
            d[c] = BYTE((g + back[c]) / 2);
    });
}

// The background is resolved to a plain colour here and baked into the images by set_icon, so a
// later change to it needs set_icon again.
TFPSpeedButton::TFPSpeedButton(TComponent* owner) : TGraphicControl2(owner), background(ColorToRGB(clBtnFace))
{
    SetBounds(0, 0, 18, 18);
    paint::register_graphic_control(this);
}

TFPSpeedButton::~TFPSpeedButton() { paint::unregister_graphic_control(this); }

void TFPSpeedButton::load_icon(TFPSpeedButton* button, const AnsiString& name)
{
    const AnsiString path = get_app_dir() + "/icon/" + name;
    if (!button || !FileExists(path))
        return;
    c_dib24 loaded;
    try {
        load_dib24(&loaded, path);
    } catch (const Exception&) {
        return;  // a damaged icon leaves the button as it was
    }
    // set_icon builds its own images, so the local bitmap may go when this returns.
    button->set_icon(&loaded);
}

void TFPSpeedButton::set_icon(const c_dib24* source)
{
    enabled_image = make_icon_image(source, background);
    disabled_image = make_disabled_icon_image(source, background);
    Invalidate();
}

void TFPSpeedButton::on_click()
{
    if (command_id != 0)
        paint::exec_cmd(command_id);
}

void TFPSpeedButton::on_left_down(int, int, int)
{
    pressed = true;
    if (fire_on_press)
        on_click();
    Invalidate();
}

void TFPSpeedButton::on_left_drag(int x, int y, int)
{
    const bool inside = x >= 0 && x < Width() && y >= 0 && y < Height();
    // Dragging out releases the button and dragging back presses it again, so on_left_up acts on
    // the state the last move left.
    if (inside != pressed) {
        pressed = inside;
        Invalidate();
    }
}

void TFPSpeedButton::on_left_up(int, int, int)
{
    // The click is decided before pressed is cleared, and runs last so that the command meets a
    // button already released.
    const bool click = pressed && !fire_on_press;
    pressed = false;
    Invalidate();
    if (click)
        on_click();
}

void TFPSpeedButton::on_paint() { paint_at(Canvas(), 0, 0); }

void TFPSpeedButton::paint_at(TCanvas* canvas, int x, int y)
{
    const int w = Width(), h = Height();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(TColor(background));
    canvas->FillRect(TRect(x, y, x + w, y + h));
    const c_dib24* image = Enabled() ? enabled_image.get() : disabled_image.get();
    const bool sunk = pressed || down;
    if (image) {
        const int ih = image->height < 0 ? -image->height : image->height;
        const int offset = sunk ? 1 : 0;
        // Centres the image: 16 pixels in an 18 pixel button start at 1, or at 2 while sunk.
        sgui::blit_dib_to_canvas(canvas, image, x + (w - image->width) / 2 + offset, y + (h - ih) / 2 + offset);
    }
    if (sunk)
        sgui::draw_sunken_frame(canvas, x, y, x + w, y + h);
    else
        sgui::draw_raised_frame(canvas, x, y, x + w, y + h);
}

void TFPSpeedButton::on_idle()
{
    if (command_id != 0)
        sgui::set_control_enabled(this, paint::is_cmd_enabled(command_id));
}
