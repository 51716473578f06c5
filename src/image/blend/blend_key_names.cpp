// The names under which blend keys appear in lists and menus.
#include "foundation/services.h"
#include "image/blend/blend_key.h"
#include "image/document/pic.h"

namespace paint {

namespace {

struct blend_name_row {
    blend_key key;
    const char* english;
    const char* japanese;
};

// In the order names are looked up: the built-in modes, the plug-in key,
// then folders' pass-through.
constexpr blend_name_row blend_names[] = {
    {blend_normal, "normal", "通常"},
    {blend_multiply, "multi", "乗算"},
    {blend_add, "add", "加算"},
    {blend_screen, "screen", "スクリーン"},
    {blend_overlay, "overlay", "オーバーレイ"},
    {blend_plugin, "?", "?"},
    {blend_pass, "pass", "通過"},
};

}  // namespace

AnsiString blend_key_name(std::int32_t key)
{
    const bool english = services().english_ui_flag() != 0;
    for (const blend_name_row& row : blend_names)
        if (row.key == key)
            return english ? row.english : row.japanese;
    return AnsiString();
}

std::int32_t blend_name_key(const AnsiString& text)
{
    for (const blend_name_row& row : blend_names)
        if (text == row.japanese || text == row.english)
            return row.key;
    return blend_normal;
}

}  // namespace paint
