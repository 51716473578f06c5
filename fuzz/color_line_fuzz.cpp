// Feeds arbitrary bytes as one line of config/col.txt to the colour line
// parser (the line decoded as the text reader decodes it, and raw).
#include <string_view>

#include "panels/color_line.h"
#include "platform/core/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    paint::parse_color_line(raw);
    paint::parse_color_line(platform::decode_text_line(raw));
    return 0;
}
