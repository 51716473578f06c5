// The paper's holder: sizes, tile states, snapshots and the size check.
#include <gtest/gtest.h>

#include "image/document/doc_fixture.h"
#include "image/paper/paper.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace doc_fixture;

class PaperTest : public doc_test {};

TEST_F(PaperTest, SizesFollowTheCanvasRoundedToTiles)
{
    auto pic = make_pic(100, 70);
    c_paper* paper = pic->paper();
    EXPECT_EQ(paper->columns, 2);
    EXPECT_EQ(paper->rows, 2);
    EXPECT_EQ(paper->bitmap->width, 128);
    EXPECT_EQ(paper->bitmap->height, 128);
    EXPECT_EQ(paper->selection->bitmap->width, 143u);
    EXPECT_EQ(paper->selection->bitmap->height, 143);
    EXPECT_EQ(paper->selection->width, 128);
    EXPECT_EQ(paper->selection->at(127, 127), 0);
    EXPECT_EQ(paper->state_at(1, 1)->state, paper_state_clean);
    EXPECT_EQ(paper->state_at(2, 0), nullptr);
    EXPECT_NO_THROW(paper->check_size(100, 70));
    EXPECT_NO_THROW(paper->check_size(128, 65));
    EXPECT_THROW_REASON(paper->check_size(129, 70), "error", "paper.sizes_mismatch");
    EXPECT_THROW_REASON(paper->check_size(100, 64), "error", "paper.sizes_mismatch");
    EXPECT_THROW_REASON(c_paper(pic.get(), 0, 5), "error", "paper.side_out_of_range");
}

TEST_F(PaperTest, StatesSnapshotsAndSelection)
{
    auto pic = make_pic(100, 70);
    c_paper* paper = pic->paper();
    EXPECT_EQ(paper->set_all_states(paper_state_stored), 4);
    EXPECT_EQ(paper->state_at(0, 1)->state, paper_state_stored);
    paper->invalidate_for_layer(nullptr);  // the source layer field: no change
    EXPECT_EQ(paper->state_at(0, 1)->state, paper_state_stored);
    Layer* layer = add_layer(pic.get());
    paper->invalidate_for_layer(layer);
    EXPECT_EQ(paper->state_at(0, 1)->state, paper_state_clean);

    CanvasTile* snapshot = paper->canvas_tile(1, 1);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->cells, nullptr);
    snapshot->cells = new paper_cell[64 * 64];  // freed with the paper
    EXPECT_EQ(paper->canvas_tile(2, 1), nullptr);
    EXPECT_EQ(paper->canvas_tile(-1, 0), nullptr);

    EXPECT_FALSE(paper->tile_has_selection(1, 0));
    paper->selection->at(127, 63) = 255;
    EXPECT_TRUE(paper->tile_has_selection(1, 0));
    EXPECT_TRUE(pic->tile_has_selection(1, 0));
}

}  // namespace
}  // namespace paint
