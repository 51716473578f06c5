// Feeds arbitrary bytes as config/key2.dat to the key preset reader. A bad
// file must end in the load error, never a crash or an allocation the file
// sizes.
#include "app/key_preset_file.h"
#include "foundation/streams/binary_stream.h"
#include "fuzz_input_file.h"
#include "platform/core/file_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_input_file(".dat", data, size);
    paint::key_preset_tables tables;
    paint::make_default_key_presets(tables);
    try {
        c_read_stream stream(new TFileStream(AnsiString(path), fmOpenRead));
        paint::read_key_presets(stream, tables);
    } catch (...) {
        // The load error: the records read so far stay.
    }
    return 0;
}
