// One image resource that the PSD reader keeps from a file so that the
// writer can store it again. The document owns them and deletes each one
// through its virtual destructor; nothing else of the image model looks
// inside.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/ansi_string.h"

namespace paint {

class PsdImageResource {
public:
    PsdImageResource() = default;
    virtual ~PsdImageResource() = default;
    PsdImageResource(const PsdImageResource&) = delete;
    PsdImageResource& operator=(const PsdImageResource&) = delete;

    std::uint16_t id = 0;             // the resource's identifier
    AnsiString name;                  // its Pascal-string name, often empty
    std::vector<unsigned char> data;  // the resource's bytes as stored
};

}  // namespace paint
