// Helpers for history tests: a document with one current layer, paint
// records made the way an edit makes them (the live tile's record moves
// into the record, the layer gets a freshly painted one), and records of a
// test kind whose applies are logged.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/settings/setting_values.h"
#include "image/document/doc_fixture.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_dispatch.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"
#include "support/setting_guard.h"

namespace history_fixture {

using namespace doc_fixture;

// Fills a tile with one grey value at one alpha.
inline void fill_grey(paint::TileMgr* mgr, paint::t_tile<64, 4>* tile, unsigned char value, unsigned char alpha = 255)
{
    fill_tile_with(mgr, tile, [&](int, int, unsigned char* p) {
        p[0] = p[1] = p[2] = value;
        p[3] = alpha;
    });
}

// What an edit does the first time it paints tile (column, row): the layer's
// tile moves into the record, and the layer gets a new buffer painted grey.
inline void paint_tile(paint::TileMgr* mgr, paint::UndoPaintData& record, paint::Layer* layer, int column, int row,
    unsigned char value)
{
    paint::t_tile<64, 4>* live = layer->base_tile(column, row);
    std::swap(*record.saved->tile_at(column, row), *live);
    record.saved_flags->set(column, row, 1);
    fill_grey(mgr, live, value);
}

// Records of a test kind: applying one appends its tag to the log and
// returns a record of the same kind tagged with the tag + 100 (mod 200), so
// that applying the inverse logs the first tag again.
constexpr std::uint8_t logged_kind = 250;

struct logged_record : paint::UndoData {
    explicit logged_record(int t) : tag(t) { kind = logged_kind; }
    int tag;
};

inline std::vector<int>& apply_log()
{
    static std::vector<int> log;
    return log;
}

// Set by a test: the apply calls it with the document (to push records).
inline void (*&apply_side_effect())(paint::Pic&)
{
    static void (*effect)(paint::Pic&) = nullptr;
    return effect;
}

// The tags whose records refuse in their check.
inline std::set<int>& refusing_tags()
{
    static std::set<int> tags;
    return tags;
}

inline void register_logged_kind()
{
    paint::register_undo_kind(logged_kind,
        {[](paint::Pic&, paint::UndoData& r) {
             if (refusing_tags().count(static_cast<logged_record&>(r).tag))
                 throw Exception("error", "test.refused_tag");
         },
            [](paint::Pic& doc, paint::UndoData& r) -> paint::UndoData* {
                const int tag = static_cast<logged_record&>(r).tag;
                apply_log().push_back(tag);
                if (apply_side_effect())
                    apply_side_effect()(doc);
                return new logged_record((tag + 100) % 200);
            }});
}

// The document of these tests: the real one, counting the paper commits
// that applies ask for and refusing them when told to.
class history_pic : public paint::Pic {
public:
    using Pic::Pic;
    void commit_paper() override
    {
        if (refuse_commit)
            throw Exception("error", "test.refused_commit");
        ++commits;
        Pic::commit_paper();
    }
    int commits = 0;
    bool refuse_commit = false;
};

class history_test : public doc_test {
protected:
    history_test()
    {
        register_logged_kind();
        apply_log().clear();
        apply_side_effect() = nullptr;
        refusing_tags().clear();
    }

    // A 200 x 130 document (4 x 3 tiles) with one current layer.
    std::unique_ptr<history_pic> make_doc()
    {
        auto pic = std::make_unique<history_pic>(&app.mgr, 200, 130);
        layer = add_layer(pic.get());
        pic->current = layer;
        return pic;
    }

    paint::UndoPaintData* new_paint_record(paint::Pic& pic)
    {
        auto* record = new paint::UndoPaintData(&app.mgr, pic.tile_columns, pic.tile_rows);
        record->layer = layer;
        return record;
    }

    paint::Layer* layer = nullptr;

private:
    test::setting_guard settings_{paint::undo_count};
};

}  // namespace history_fixture
