// Feeds arbitrary bytes to the PSD layer section reader alone: a fixed
// header of a 96 x 80 RGB document, then the bytes as the layer
// information (a zero tail stands in for the merged image), and the layers
// read are composited. Every input is a fresh reader; the progress window
// is made once and kept.
#include <unistd.h>

#include "formats/psd_loader.h"
#include "fuzz_support.h"
#include "image/document/pic.h"

namespace {

std::string header()
{
    std::string s = "8BPS";
    const unsigned char rest[] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 80, 0, 0, 0, 96, 0, 8, 0, 3,
        0, 0, 0, 0,   // colour-mode data
        0, 0, 0, 0};  // image resources
    return s + std::string(reinterpret_cast<const char*>(rest), sizeof rest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& s = fuzz_support::installed();
    static paint::PsdForm* progress = new paint::PsdForm();
    // Zero bytes after the input stand in for the merged image, so that a
    // short input still reaches the layer section.
    const std::string bytes = header() + std::string(reinterpret_cast<const char*>(data), size) + std::string(4096, '\0');
    const std::string path =
        fuzz_support::as_file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), ".psd");
    try {
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        paint::PsdLoader loader(&s.mgr, &stream, *progress);
        loader.read_header();
        loader.read_color_mode_data();
        loader.read_image_resources();
        loader.read_layer_info();
        loader.document()->recomposite_all();
    } catch (const Exception&) {
    }
    return 0;
}
