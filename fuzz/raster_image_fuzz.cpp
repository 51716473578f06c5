// Feeds arbitrary bytes to open_raster_image as a PNG, JPEG or BMP file
// (the first byte chooses). It either returns a one-layer document or
// raises "error"; it never crashes.
#include <unistd.h>

#include <memory>

#include "formats/raster_files.h"
#include "fuzz_support.h"
#include "image/document/pic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_support::installed();
    if (size < 1)
        return 0;
    const char* const extensions[] = {".png", ".jpg", ".bmp"};
    const std::string path = fuzz_support::as_file(data + 1, size - 1, extensions[data[0] % 3]);
    try {
        std::unique_ptr<paint::Pic> pic(paint::open_raster_image(path.c_str()));
    } catch (const Exception&) {
    }
    return 0;
}
