// Resources the executable carries inside itself (cursors and bitmaps that
// must exist even when the program folder lacks their files), looked up by
// name. The program installs its table once at start-up.
#pragma once

#include <cstddef>

namespace platform {

struct embedded_resource {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

void install_embedded_resources(const embedded_resource* table, std::size_t count);
// The resource of that name (compared exactly), or null.
const embedded_resource* find_embedded_resource(const char* name);

}  // namespace platform
