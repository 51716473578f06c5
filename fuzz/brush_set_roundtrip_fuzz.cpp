// Feeds arbitrary bytes as a brush-set file: the set loader reads it as the
// program does at start (a number that does not convert is kept at its
// default), the set is saved as at exit and the saved file is read again.
// Nothing of it may crash, whatever the file held.
//
// The brush manager, whose parameter table the set reads and writes by, is
// made once; every input is read into a new set, as the program makes one
// per file.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "brush/brush_mgr.h"
#include "brush/brush_set.h"
#include "fuzz_input_file.h"
#include "fuzz_services.h"
#include "platform/core/exception.h"

namespace {

// The saved set, removed when the process ends.
struct saved_file {
    std::string path = "/dev/shm/fp_fuzz_brush_set_" + std::to_string(getpid()) + ".cfg";
    ~saved_file() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool installed = (install_fuzz_services(), true);
    static paint::c_brush_mgr* manager = new paint::c_brush_mgr();
    static const saved_file saved;
    (void)installed;
    (void)manager;
    const std::string path = fuzz_input_file(".cfg", data, size);
    try {
        paint::c_brush_set loaded;
        loaded.load(AnsiString(path), true);
        loaded.save(AnsiString(saved.path));
        paint::c_brush_set again;
        again.load(AnsiString(saved.path), true);
    } catch (const Exception&) {
    }
    return 0;
}
