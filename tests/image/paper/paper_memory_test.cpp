// The paper's memory follows what is painted: a new paper of the largest
// kind takes almost nothing, loading tiles takes their pages, and rows that
// hold nothing needed any more go back.
#include <gtest/gtest.h>

#include <cstring>

#include "image/document/paper_fixture.h"
#include "image/paper/be_bitmap.h"
#include "platform/core/reserved_memory.h"

// ThreadSanitizer's allocator makes memory resident as it hands it out.
#if defined(__SANITIZE_THREAD__)
#define FP_UNDER_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FP_UNDER_THREAD_SANITIZER 1
#endif
#endif

namespace paint {
namespace {

using namespace paper_fixture;

class PaperMemoryTest : public paper_test {};

TEST_F(PaperMemoryTest, NewPaper_TakesNoCellMemoryUntilPainted)
{
#ifdef FP_UNDER_THREAD_SANITIZER
    GTEST_SKIP() << "under ThreadSanitizer a new paper's untouched cells are resident at once, so resident memory "
                    "cannot show what the paper has touched";
#endif
    const double pixels = 16000.0 * 16000.0;
    const std::size_t before = platform::resident_bytes();
    c_paper paper(nullptr, 16000, 16000);
    const std::size_t grown = platform::resident_bytes() - before;
    // The cells alone would be 12 bytes a pixel and the selection one.
    EXPECT_LT(double(grown) / pixels, 0.05) << grown;

    for (int c = 0; c < 10; ++c)
        paper.load_tile(nullptr, c, 100);
    const std::size_t painted = platform::resident_bytes() - before;
    // Ten tiles: 64 cell rows of 640 cells, a page or two each per row.
    EXPECT_GT(painted - grown, std::size_t(10 * 64 * 64 * 12));
    EXPECT_LT(painted - grown, std::size_t(4 << 20));

    const std::size_t released = paper.release_unused_rows();
    EXPECT_GT(released, std::size_t(10 * 64 * 64 * 12));
    EXPECT_LT(platform::resident_bytes() - before, grown + (512u << 10));
}

TEST_F(PaperMemoryTest, ReleaseUnusedRows_KeepsRowsThatAreDirtyOrReferenced)
{
    make(300, 200);  // 5 x 4 tiles
    c_paper* paper = pic->paper();
    for (int r = 0; r < 4; ++r)
        paper->load_tile(nullptr, 1, r);  // white, alpha 0
    pic->paper_bitmap()->at(70, 70).reference = 9;       // a stroke tag in row 1
    paper->state_at(4, 2)->state = paper_state_stored;   // the paper agrees with the layer in row 2
    paper->release_unused_rows();
    EXPECT_EQ(pic->paper_bitmap()->at(70, 10).b, 0);       // row 0 went back: zero again
    EXPECT_EQ(pic->paper_bitmap()->at(70, 70).b, 0xFFFF);  // kept
    EXPECT_EQ(pic->paper_bitmap()->at(70, 150).b, 0xFFFF); // kept
    EXPECT_EQ(pic->paper_bitmap()->at(70, 198).b, 0);       // last row went back
}

TEST_F(PaperMemoryTest, ReleaseBeyondABudget_KeepsTheNewestIdleRows)
{
    make(300, 200);  // 5 x 4 tiles
    c_paper* paper = pic->paper();
    const std::size_t row_bytes = std::size_t(64) * std::size_t(paper->bitmap->cells_per_row) * sizeof(paper_cell);
    for (int r : {2, 0, 3, 1})  // row 1 loaded last, then 3
        paper->load_tile(nullptr, 1, r);
    const std::size_t released = paper->release_unused_rows_beyond(2 * row_bytes);
    EXPECT_GT(released, 0u);
    EXPECT_EQ(pic->paper_bitmap()->at(70, 30).b, 0);            // row 0 went back
    EXPECT_EQ(pic->paper_bitmap()->at(70, 64 + 30).b, 0xFFFF);   // newest: kept
    EXPECT_EQ(pic->paper_bitmap()->at(70, 128 + 30).b, 0);       // row 2 went back
    EXPECT_EQ(pic->paper_bitmap()->at(70, 192 + 5).b, 0xFFFF);   // second newest: kept
    // Kept rows still count as loaded: with no budget they go back too.
    paper->release_unused_rows_beyond(0);
    EXPECT_EQ(pic->paper_bitmap()->at(70, 64 + 30).b, 0);
    EXPECT_EQ(pic->paper_bitmap()->at(70, 192 + 5).b, 0);
}

TEST_F(PaperMemoryTest, EmptySecondaryLayer_DoesNotTouchThePaper)
{
    make(4000, 4000);
    Layer* reference = new Layer(pic.get());
    pic->layers->insert(1, reference);
    fill_layer_tile(reference, 3, 3, {0, 0, 0, 77});
    const std::size_t before = platform::resident_bytes();
    pic->set_secondary_layer(reference);
    const std::size_t grown = platform::resident_bytes() - before;
    EXPECT_LT(grown, std::size_t(2 << 20)) << grown;  // the whole paper would be 192 MB
    EXPECT_EQ(pic->paper_bitmap()->at(3 * 64 + 5, 3 * 64 + 5).reference, 77);
    EXPECT_EQ(pic->paper_bitmap()->at(5, 5).reference, 0);
}

// A paper that goes leaves its memory to the next one, whatever its size:
// writing the new paper's cells then takes little new memory, and every
// cell still reads zero until written.
TEST_F(PaperMemoryTest, NextPaperTakesOverTheMemoryOfTheLastOneCleared)
{
    const auto fill = [](be_bitmap& bm, unsigned char value) {
        for (int y = -1; y <= bm.height; ++y)
            std::memset(bm.row(y) - 1, value, std::size_t(bm.cells_per_row) * sizeof(paper_cell));
    };
    const auto all_zero = [](const be_bitmap& bm) {
        for (int y = -1; y <= bm.height; ++y) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(bm.row(y) - 1);
            for (std::size_t i = 0; i < std::size_t(bm.cells_per_row) * sizeof(paper_cell); ++i)
                if (bytes[i])
                    return false;
        }
        return true;
    };
    {
        be_bitmap first(1000, 1000);  // 12 MB, every page written
        fill(first, 0x5A);
    }
    const std::size_t before = platform::resident_bytes();
    {
        be_bitmap second(700, 1300);  // a little smaller, rows of another length
        EXPECT_TRUE(all_zero(second));
        fill(second, 0xA5);
        EXPECT_LT(double(platform::resident_bytes()) - double(before), double(2 << 20));
    }
    be_bitmap third(1100, 1100);  // larger: the rest comes new, zero as well
    EXPECT_TRUE(all_zero(third));
}

}  // namespace
}  // namespace paint
