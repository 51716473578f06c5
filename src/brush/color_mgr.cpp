/*
 * Keeps two colours, each in RGB and HSV form, with an index that says which is selected; the
 * other is the back colour. The colour setters store both forms and then call
 * notify_color_changed, which rebuilds the blend, tells the listeners and ends transparent
 * painting. With the link on, set_select_rgb and set_select_hsv move the back colour first, so
 * listeners hear of two changes. The first manager made registers itself as the one the free
 * functions use.
 */
#include "brush/color_mgr.h"

#include <algorithm>

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/services.h"
#include "platform/core/ui_colors.h"

namespace paint {

namespace {

ColorMgr* the_color_mgr = nullptr;

const char* const color_prefix[2] = {"color[0]", "color[1]"};
const char* const color_index_key = "color_index";

// A hue brought into 0 .. 359 by whole turns.
int wrap_hue(int hue)
{
    // The remainder keeps the sign of the hue, hence the correction: -30 stays -30 and becomes
    // 330, while 750 gives 30.
    hue %= 360;
    return hue < 0 ? hue + 360 : hue;
}

// Limits before narrowing; a bare cast would turn 256 into 0 instead of 255.
std::uint8_t clamp_byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

COLORREF packed(const Rgb& rgb) { return RGB(rgb.r, rgb.g, rgb.b); }

Rgb make_rgb(int r, int g, int b) { return Rgb{static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)}; }

Rgb rgb_bytes(COLORREF color) { return make_rgb(GetRValue(color), GetGValue(color), GetBValue(color)); }

// A colour read from the main settings file. Hand-edited values are brought
// into range: hue wrapped into 0 .. 359, saturation and value 0 .. 255.
c_color read_color(c_config_file* file, const char* prefix, int default_value)
{
    AnsiString p(prefix);
    c_color color;
    color.hsv = c_hsv(wrap_hue(config_get_int(file, p + ".h", 0)), clamp_byte(config_get_int(file, p + ".s", 0)),
                      clamp_byte(config_get_int(file, p + ".v", default_value)));
    // Only HSV is stored in the settings, so the RGB form is worked out here to keep the two in
    // step.
    hsv_to_rgb(color.rgb, color.hsv);
    return color;
}

}  // namespace

ColorMgr* get_color_mgr() { return the_color_mgr; }

ColorMgr::ColorMgr()
{
    COLORREF face = ColorToRGB(clBtnFace);
    ui_panel_color.red = GetRValue(face);
    ui_panel_color.green = GetGValue(face);
    ui_panel_color.blue = GetBValue(face);

    color_count = 2;
    c_config_file* file = get_main_config();
    // The last argument is the default value channel. With no stored keys the first colour is
    // black (value 0) and the second white (saturation 0, value 255).
    colors[0] = read_color(file, color_prefix[0], 0);
    colors[1] = read_color(file, color_prefix[1], 255);
    // The index must be 0 or 1, because back_index is 1 - select_index and both index the colour
    // array. A stored 7 becomes 1.
    select_index = std::clamp(config_get_int(file, color_index_key, 0), 0, color_count - 1);
    if (!the_color_mgr)
        the_color_mgr = this;
    // No listener can be registered yet, so the call serves to build the first gradient.
    notify_color_changed(1);
}

ColorMgr::~ColorMgr()
{
    c_config_file* file = get_main_config();
    for (int i = 0; i < 2; ++i) {
        AnsiString p(color_prefix[i]);
        // Saving HSV and not RGB lets a grey keep its hue over a restart, which its three equal
        // channels could not carry.
        config_set_int(file, p + ".h", colors[i].hsv.h);
        config_set_int(file, p + ".s", colors[i].hsv.s);
        config_set_int(file, p + ".v", colors[i].hsv.v);
    }
    config_set_int(file, color_index_key, select_index);
    // A second manager never took the pointer, so its end must not clear it for the first.
    if (the_color_mgr == this)
        the_color_mgr = nullptr;
}

void ColorMgr::add_listener(ColorListener* listener) { listeners.push_back(listener); }

void ColorMgr::remove_listener(ColorListener* listener) { listeners.remove(listener); }

Rgb ColorMgr::get_rgb(int index) const { return colors.at(static_cast<std::size_t>(index)).rgb; }

void ColorMgr::notify_color_changed(int index)
{
    rgb16 sel16, back16;
    colorref_to_rgb16(sel16, packed(colors[select_index].rgb));
    colorref_to_rgb16(back16, packed(colors[back_index()].rgb));
    // The weights add up to 256, which the shift divides out again. With back 0 and select 1000,
    // step 0 gives 0, step 128 gives 500 and step 255 gives 996.
    for (unsigned i = 0; i < 256; ++i) {
        gradient[i].r = static_cast<std::uint16_t>((back16.r * (256 - i) + sel16.r * i) >> 8);
        gradient[i].g = static_cast<std::uint16_t>((back16.g * (256 - i) + sel16.g * i) >> 8);
        gradient[i].b = static_cast<std::uint16_t>((back16.b * (256 - i) + sel16.b * i) >> 8);
    }
    // Works on a copy, so a listener may add or remove listeners while being told. One removed
    // during the round is still called and must live until the round ends.
    ptrvector<ColorListener> told = listeners;
    for (ColorListener* listener : told)
        listener->on_color_changed(colors[static_cast<std::size_t>(index)], index);
    // Comes after the round, so during on_color_changed the flag still has its earlier value.
    set_transparent(false);
}

// The offsets are select minus back, so subtracting them gives the back colour: select hue 10 with
// offset 40 gives -30, wrapped to 330. Saturation and value stop at 0 and 255 instead. A channel
// whose link flag is off keeps the back colour's present value.
c_hsv ColorMgr::linked_hsv(const c_hsv& select) const
{
    const c_hsv& back = colors[back_index()].hsv;
    int h = link_hue ? wrap_hue(select.h - link_dh) : back.h;
    int s = link_saturation ? clamp_byte(select.s - link_ds) : back.s;
    int v = link_value ? clamp_byte(select.v - link_dv) : back.v;
    return c_hsv(h, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(v));
}

void ColorMgr::set_select_rgb(COLORREF color)
{
    c_color& select = colors[select_index];
    rgb_to_hsv(select.hsv, color);
    select.rgb = rgb_bytes(color);
    if (hsv_link)
        set_back_hsv(linked_hsv(select.hsv));
    notify_color_changed(select_index);
}

void ColorMgr::set_select_hsv(const c_hsv& hsv)
{
    c_color& select = colors[select_index];
    select.hsv = hsv;
    hsv_to_rgb(select.rgb, hsv);
    if (hsv_link)
        set_back_hsv(linked_hsv(select.hsv));
    notify_color_changed(select_index);
}

void ColorMgr::set_back_rgb(COLORREF color)
{
    c_color& back = colors[back_index()];
    rgb_to_hsv(back.hsv, color);
    back.rgb = rgb_bytes(color);
    notify_color_changed(back_index());
}

// The recorded link offsets are not renewed here. With the link on, the next linked select change
// places the back colour at the old distance again.
void ColorMgr::set_back_hsv(const c_hsv& hsv)
{
    c_color& back = colors[back_index()];
    back.hsv = hsv;
    hsv_to_rgb(back.rgb, hsv);
    notify_color_changed(back_index());
}

void ColorMgr::set_select_rgb_hsv(COLORREF color, const c_hsv& hsv)
{
    c_color& select = colors[select_index];
    c_hsv kept = hsv;
    // A grey has no hue of its own, so the old one is kept: RGB(128, 128, 128) arriving with hue 0
    // over a colour of hue 200 leaves 200. This has to be read before select.hsv is overwritten.
    if (GetRValue(color) == GetGValue(color) && GetGValue(color) == GetBValue(color))
        kept.h = select.hsv.h;
    select.rgb = rgb_bytes(color);
    select.hsv = kept;
    notify_color_changed(select_index);
}

void ColorMgr::set_back_rgb_hsv(COLORREF color, const c_hsv& hsv)
{
    c_color& back = colors[back_index()];
    c_hsv kept = hsv;
    if (GetRValue(color) == GetGValue(color) && GetGValue(color) == GetBValue(color))
        kept.h = back.hsv.h;
    back.rgb = rgb_bytes(color);
    back.hsv = kept;
    notify_color_changed(back_index());
}

void ColorMgr::set_select_index(int index)
{
    // The colour count bounds the index; a caller's stray value cannot make
    // the colours be read out of range.
    index = std::clamp(index, 0, color_count - 1);
    // Select and back swap roles, so select minus back changes sign: hues 100 and 60 give 40
    // before and -40 after. Choosing the same index again must leave the offsets alone.
    if (index != select_index) {
        link_dh = -link_dh;
        link_ds = -link_ds;
        link_dv = -link_dv;
    }
    select_index = index;
    ptrvector<ColorListener> told = listeners;
    for (ColorListener* listener : told)
        listener->on_select_index_changed(colors[static_cast<std::size_t>(select_index)], select_index);
}

void ColorMgr::set_transparent(bool on)
{
    std::uint8_t value = on ? 1 : 0;
    // Every colour change asks for the flag to go off; this return spares the listeners an event
    // when it already is.
    if (value == transparent)
        return;
    transparent = value;
    ptrvector<ColorListener> told = listeners;
    for (ColorListener* listener : told)
        listener->on_transparent_changed();
}

// Moves no colour: it records the present distance, which later select changes then keep.
void ColorMgr::set_hsv_link(bool on)
{
    hsv_link = on ? 1 : 0;
    const c_hsv& select = colors[select_index].hsv;
    const c_hsv& back = colors[back_index()].hsv;
    link_dh = select.h - back.h;
    link_ds = select.s - back.s;
    link_dv = select.v - back.v;
}

void set_select_color(COLORREF color)
{
    if (ColorMgr* manager = get_color_mgr())
        manager->set_select_rgb(color);
}

void set_back_color(COLORREF color)
{
    // Unlike set_back_color_rgb, this takes the path that keeps the back colour's hue when the new
    // colour is grey.
    if (ColorMgr* manager = get_color_mgr()) {
        c_hsv hsv;
        rgb_to_hsv(hsv, color);
        manager->set_back_rgb_hsv(color, hsv);
    }
}

void set_back_color_rgb(COLORREF color)
{
    if (ColorMgr* manager = get_color_mgr())
        manager->set_back_rgb(color);
}

Rgb get_select_color_bytes()
{
    ColorMgr* manager = get_color_mgr();
    return manager ? manager->get_select_rgb() : Rgb{};
}

Rgb get_back_color_bytes()
{
    ColorMgr* manager = get_color_mgr();
    return manager ? manager->get_back_rgb() : Rgb{};
}

void toggle_select_color()
{
    if (ColorMgr* manager = get_color_mgr())
        manager->set_select_index(manager->select_index == 1 ? 0 : manager->select_index + 1);
}

void reset_colors()
{
    ColorMgr* manager = get_color_mgr();
    if (!manager)
        return;
    // White goes to index 1 and black to index 0, in this order so that index 0 ends up selected.
    manager->set_select_index(1);
    manager->set_select_rgb(RGB(255, 255, 255));
    manager->set_select_index(0);
    manager->set_select_rgb(RGB(0, 0, 0));
}

int luminance(COLORREF color)
{
    // The weights add up to 256, so the shift brings the result back to 0 .. 255: white gives 255,
    // pure green 150 * 255 >> 8 = 149.
    return (77 * GetRValue(color) + 150 * GetGValue(color) + 29 * GetBValue(color)) >> 8;
}

// ColorToRGB first resolves system colours such as clBtnFace to real channel values; taking bytes
// from the constant itself would give a meaningless colour.
Rgb color_to_rgb(int color) { return rgb_bytes(ColorToRGB(color)); }

}  // namespace paint
