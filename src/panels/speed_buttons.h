// Icon buttons of the panels: TFPSpeedButton draws its enabled or greyed
// image in a raised or sunken frame and clicks on a release inside (or on
// the press when it fires on press); TCommandButton runs its command and
// follows the command's enabled state in the idle pass. The icon images are
// made from a bitmap whose top-left pixel is the key colour.
#pragma once

#include <memory>

#include "foundation/dib.h"
#include "ui/control_bases.h"

// A copy of source with every key-coloured pixel (the top-left pixel's
// colour) made the background; null for a null source.
std::unique_ptr<c_dib24> make_icon_image(const c_dib24* source, COLORREF background);
// The same with every other pixel greyed: g = (r + g + b) / 3 mixed half
// and half with the background per channel.
std::unique_ptr<c_dib24> make_disabled_icon_image(const c_dib24* source, COLORREF background);

class TFPSpeedButton : public sgui::TGraphicControl2 {
public:
    explicit TFPSpeedButton(TComponent* owner);
    ~TFPSpeedButton() override;

    // Loads the program folder's icon/<name> as both images; a missing file
    // leaves the images as they are.
    static void load_icon(TFPSpeedButton* button, const AnsiString& name);
    // Both images from a bitmap whose top-left pixel is the key colour.
    void set_icon(const c_dib24* source);

    virtual void on_click();
    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;
    void on_paint() override;
    void paint_at(TCanvas* canvas, int x, int y) override;
    void on_idle() override;

    bool down = false;
    bool pressed = false;
    int command_id = 0;
    std::unique_ptr<c_dib24> enabled_image, disabled_image;
    COLORREF background;
    bool fire_on_press = false;
};

class TCommandButton : public TFPSpeedButton {
public:
    explicit TCommandButton(TComponent* owner) : TFPSpeedButton(owner) {}
};
