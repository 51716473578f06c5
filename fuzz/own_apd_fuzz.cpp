// Feeds arbitrary bytes to the APD reader as a whole file. It either returns
// a document or raises one of the format's failures; it never crashes,
// hangs or allocates by a size it has not checked.
#include <memory>

#include "formats/apd_format.h"
#include "fuzz_support.h"
#include "image/document/pic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& s = fuzz_support::installed();
    const std::string path = fuzz_support::as_file(data, size, ".apd");
    try {
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        std::unique_ptr<paint::Pic> pic(paint::load_apd(&s.mgr, &stream));
    } catch (const Exception&) {
    }
    return 0;
}
