// Reading BMP files (1, 4, 8, 16, 24 and 32 bits, uncompressed or with bit
// fields, 8 and 4 bits also run-length coded) into DIB sections: 32-bit
// files stay 32-bit, the rest become 24-bit. Every size and offset is
// checked against the data.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi_object.h"

namespace platform {

// Null with a reason in *error for a damaged or unsupported file.
HBITMAP read_bmp(const std::vector<BYTE>& data, std::string* error);
HBITMAP load_bmp_file(const std::string& path, std::string* error);

}  // namespace platform
