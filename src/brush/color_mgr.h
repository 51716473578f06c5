// The colour manager: the two painting colours (the select colour strokes
// use and the back colour), the transparent flag, the HSV link that lets the
// back colour follow the select colour, and the 256-step blend between them.
// The colours survive restarts as HSV keys in fp.cfg.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/geometry/color.h"
#include "foundation/ptrvector.h"
#include "platform/core/win_types.h"

class THSVControl;

namespace paint {

// Told of every change of the colour manager.
class ColorListener {
public:
    // colours[index] changed.
    virtual void on_color_changed(c_color color, int index)
    {
        (void)color;
        (void)index;
    }
    // The select index became index; color is the new select colour.
    virtual void on_select_index_changed(c_color color, int index)
    {
        (void)color;
        (void)index;
    }
    // The transparent flag changed; read it from the manager.
    virtual void on_transparent_changed() {}

protected:
    ~ColorListener() = default;
};

class ColorMgr {
public:
    // Reads the two colours and the select index from the main settings file
    // and sets the interface's panel colour from the button-face colour.
    ColorMgr();
    // Writes the colours and the select index back into the main settings.
    virtual ~ColorMgr();
    ColorMgr(const ColorMgr&) = delete;
    ColorMgr& operator=(const ColorMgr&) = delete;

    void add_listener(ColorListener* listener);
    void remove_listener(ColorListener* listener);

    // Colours as packed values (0x00BBGGRR) or HSV; with the link on, a new
    // select colour moves the back colour by the recorded offsets.
    void set_select_rgb(COLORREF color);
    void set_back_rgb(COLORREF color);
    void set_select_hsv(const c_hsv& hsv);
    void set_back_hsv(const c_hsv& hsv);
    // For callers that have both forms; a grey keeps the colour's hue.
    void set_select_rgb_hsv(COLORREF color, const c_hsv& hsv);
    void set_back_rgb_hsv(COLORREF color, const c_hsv& hsv);

    Rgb get_select_rgb() const { return colors[select_index].rgb; }
    Rgb get_back_rgb() const { return colors[back_index()].rgb; }
    Rgb get_rgb(int index) const;
    c_hsv get_select_hsv() const { return colors[select_index].hsv; }
    c_hsv get_back_hsv() const { return colors[back_index()].hsv; }
    c_color get_select_color() const { return colors[select_index]; }

    void set_select_index(int index);
    void set_transparent(bool on);
    void set_hsv_link(bool on);

    // Rebuilds the gradient and tells the listeners that colours[index]
    // changed; ends transparent painting.
    void notify_color_changed(int index);

    int back_index() const { return 1 - select_index; }

    ptrvector<ColorListener> listeners;  // not owned
    std::array<c_color, 2> colors;
    int select_index = 0;
    int color_count = 2;
    std::uint8_t transparent = 0;
    std::uint8_t hsv_link = 0;
    std::uint8_t link_hue = 1;
    std::uint8_t link_saturation = 1;
    std::uint8_t link_value = 1;
    int link_dh = 0;  // select - back, recorded when the link is switched
    int link_ds = 0;
    int link_dv = 0;
    std::array<rgb16, 257> gradient{};  // 0: back colour .. 255: select colour
    ptrvector<THSVControl> hsv_pickers;  // not owned

private:
    c_hsv linked_hsv(const c_hsv& select) const;
};

// The program's colour manager, or null.
ColorMgr* get_color_mgr();

// Free functions over the program's colour manager; each does nothing (or
// gives black) without one.
void set_select_color(COLORREF color);
void set_back_color(COLORREF color);
void set_back_color_rgb(COLORREF color);
Rgb get_select_color_bytes();
Rgb get_back_color_bytes();
void toggle_select_color();
void reset_colors();

int luminance(COLORREF color);
Rgb color_to_rgb(int color);

}  // namespace paint
