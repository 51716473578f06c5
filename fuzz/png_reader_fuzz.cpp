// Feeds arbitrary bytes as a .png file to the fitting DIB loader, as brush
// tips are read. A damaged file must leave the DIB empty, never crash.
#include "foundation/dib_files.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_input_file(".png", data, size);
    c_dib24 dib;
    load_dib24_fit(&dib, AnsiString(path), 48);
    if (dib.bits && (dib.width <= 0 || dib.height <= 0))
        __builtin_trap();
    return 0;
}
