// The recorder of a document's painting process. The tools implement it; a
// document owns its recorder and deletes it through this interface.
#pragma once

namespace paint {

class i_anime_logger {
public:
    virtual ~i_anime_logger() = default;
};

}  // namespace paint
