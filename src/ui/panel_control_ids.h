// Every control identifier of the side panels, named once. The panel layouts
// in the configuration files store them ("panel[w,i][page].ctrl[id].visible"),
// so a value never changes. The captions are what the layout page lists the
// controls by, in English and Japanese.
#pragma once

// X(name, identifier, English caption, Japanese caption)
#define FP_PANEL_CONTROL_IDS(X) \
    /* brush rows */ \
    X(correct1, 2561, "correct1", "補正1") \
    X(correct2, 2562, "correct2", "補正2") \
    X(texture1, 2570, "texture1", "テクスチャ1") \
    X(blend_mode_type, 2571, "blend mode/type", "合成モード・種類") \
    X(min_size_opacity, 2572, "min size/min opacity", "最小サイズ・最小濃度") \
    X(aa_interpolate, 2573, "aa / interpolate", "aa 曲線補間") \
    X(spray_brush_circle, 2574, "spray / brush circle", "スプレー ブラシ円") \
    X(brush_bitmap, 2575, "brush bitmap", "ブラシビットマップ") \
    X(texture_bitmap, 2576, "texture bitmap", "テクスチャビットマップ") \
    X(texture_effect, 2577, "texture effect", "テクスチャ効果") \
    X(brush_sample, 2580, "brush sample", "ブラシサンプル") \
    X(brush_text, 2581, "brush text", "ブラシテキスト") \
    /* colour */ \
    X(hsv_control, 3841, "HSV control", "HSVコントロール") \
    X(color_list, 3842, "color list", "カラーリスト") \
    X(hsv_slider, 3843, "HSV slider", "HSV スライダー") \
    X(rgb_slider, 3844, "RGB slider", "RGB スライダー") \
    X(swatch, 3845, "swatch", "パレット") \
    /* layers */ \
    X(layer_list, 4097, "layer list", "レイヤーリスト") \
    X(layer_controls1, 4098, "layer controls 1", "レイヤーコントロール 1") \
    X(layer_controls2, 4099, "layer controls 2", "レイヤーコントロール 2") \
    /* navigator */ \
    X(navigator, 4353, "navigator", "ナビゲータ") \
    X(navigator_zoom, 4354, "zoom", "ズーム") \
    X(navigator_rotate, 4355, "rotate", "回転") \
    /* page headers and whole-page panels */ \
    X(page_header, 7681, "fold", "折りたたみ") \
    X(brush_set, 7682, "brush set", "ブラシセット") \
    X(simple_color, 7683, "color", "色") \
    X(simple_brush, 7684, "brush", "ブラシ") \
    X(tool_box, 7685, "tool box", "ツールボックス") \
    X(tool_option, 7686, "tool option", "ツールオプション")

namespace ctrl {

#define FP_PANEL_CONTROL_CONSTANT(name, id, english, japanese) inline constexpr int name = id;
FP_PANEL_CONTROL_IDS(FP_PANEL_CONTROL_CONSTANT)
#undef FP_PANEL_CONTROL_CONSTANT

// The control of brush parameter p has the identifier first_brush_param + p
// and the parameter's name as its caption.
inline constexpr int first_brush_param = 2048;
inline constexpr int last_brush_param = 2302;
constexpr int brush_param(int param) { return first_brush_param + param; }
constexpr bool is_brush_param(int id) { return id >= first_brush_param && id <= last_brush_param; }

// One row per named control, in the order above.
struct named_control {
    int id;
    const char* name;
    const char* english;
    const char* japanese;
};

#define FP_PANEL_CONTROL_ROW(name, id, english, japanese) named_control{id, #name, english, japanese},
inline constexpr named_control all[] = {FP_PANEL_CONTROL_IDS(FP_PANEL_CONTROL_ROW)};
#undef FP_PANEL_CONTROL_ROW

}  // namespace ctrl
