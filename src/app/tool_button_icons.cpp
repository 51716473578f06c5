#include "app/tool_button_icons.h"

#include <cstring>

#include "platform/core/embedded_resources.h"

namespace paint {

// The 25 x 25 icons of resources/icon/normal, built into the executable
// (src/CMakeLists.txt).
extern const platform::embedded_resource tool_icons[];
extern const std::size_t tool_icon_count;

bool default_tool_icon(const char* name, const unsigned char*& bytes, std::size_t& size)
{
    for (std::size_t i = 0; i < tool_icon_count; ++i)
        if (std::strcmp(tool_icons[i].name, name) == 0) {
            bytes = tool_icons[i].data;
            size = tool_icons[i].size;
            return true;
        }
    return false;
}

}  // namespace paint
