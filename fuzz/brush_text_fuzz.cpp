// Feeds arbitrary text to the brush-text reader, as pasted brushes and
// sample texts arrive. Bad text must end in an exception, never a crash.
#include <string>

#include "brush/brush_mgr.h"
#include "fuzz_services.h"
#include "platform/core/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    install_fuzz_services();
    paint::c_brush_mgr manager;
    manager.create_tool_brushes();
    try {
        manager.read_brush_text(AnsiString(std::string(reinterpret_cast<const char*>(data), size)));
    } catch (const Exception&) {
    }
    return 0;
}
