// TODO: remove once the document's undo history is merged.
// A document whose push_undo does the least the selection operations rely
// on (append, clear the redo list), so they can be tested on their own.
#pragma once

#include "image/pic.h"
#include "image/undo/undo_data.h"

namespace doc_fixture {

class bracket_pic : public paint::Pic {
public:
    using Pic::Pic;

    void push_undo(paint::UndoData* r) override
    {
        if (!r)
            return;
        undo_list.push_back(r);
        clear_redo();
    }
};

}  // namespace doc_fixture
