// Feeds arbitrary bytes as a brush file to the current brush. A bad file
// must end in an exception, never a crash.
#include "brush/brush_mgr.h"
#include "fuzz_input_file.h"
#include "fuzz_services.h"
#include "platform/core/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    install_fuzz_services();
    const std::string path = fuzz_input_file(".fpb", data, size);
    paint::c_brush_mgr manager;
    manager.create_tool_brushes();
    try {
        manager.load_brush_file(AnsiString(path));
    } catch (const Exception&) {
    }
    return 0;
}
