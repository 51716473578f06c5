// Feeds arbitrary bytes to the PSD reader as a whole file. It either returns
// a document or raises one of the format's failures; it never crashes,
// hangs or allocates by a size it has not checked. Every input is a fresh
// reader and document, composited as the program composites a file it
// opens; only the progress window is made once and kept, as
// making and destroying a window costs more than reading a small file.
#include <unistd.h>

#include <memory>

#include "formats/psd_loader.h"
#include "fuzz_support.h"
#include "image/document/pic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& s = fuzz_support::installed();
    static paint::PsdForm* progress = new paint::PsdForm();
    const std::string path = fuzz_support::as_file(data, size, ".psd");
    try {
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        std::unique_ptr<paint::Pic> pic(paint::load_psd_with_progress(&s.mgr, &stream, *progress));
        // As the program does after reading: every walk of the layer tree.
        pic->recomposite_all();
    } catch (const Exception&) {
    }
    return 0;
}
