// Feeds arbitrary bytes to the vector-layer file reader, into a fixed
// 640 x 480 document. The reader checks the whole file before any stroke
// joins a layer; it either returns the strokes or raises, and never
// crashes, hangs or allocates by a count it has not checked.
#include <memory>

#include "brush/brush_mgr.h"
#include "formats/vector_layer_file.h"
#include "fuzz_support.h"
#include "image/document/pic.h"
#include "image/vector/pen_points.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& s = fuzz_support::installed();
    // The parameter registry the brush records are read against.
    static paint::c_brush_mgr brushes;
    static paint::Pic pic(&s.mgr, 640, 480);
    const std::string path = fuzz_support::as_file(data, size, ".fv");
    try {
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        paint::fv_contents contents = paint::read_fv_strokes(&pic, &stream);
    } catch (const Exception&) {
    }
    return 0;
}
