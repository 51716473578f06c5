// Feeds arbitrary bytes as a swatch tab file (config/cols0N.act) to the tab
// reader: any size gives 256 entries, never a read past the input.
#include "fuzz_input_file.h"
#include "panels/swatch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    c_color entries[paint::swatch_tab_entries];
    paint::read_swatch_file(AnsiString(fuzz_input_file(".act", data, size)), entries);
    paint::swatch_entries_from_bytes(data, size, entries);
    return 0;
}
