#include "brush/types/bt_letter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "brush/tip/brush_bitmap.h"
#include "brush/types/letter_brush_settings.h"
#include "brush_type_fixture.h"
#include "foundation/tool_kinds.h"

namespace paint {
namespace {

using test_support::test_canvas;

// The letter brush, noting for every dab it stamps the ink of the tip the
// factory gave it (the glyph, or the ordinary tip for copies).
class recording_letter : public c_bt_letter {
public:
    void stamp_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour,
                   kernel_override override_kernel) override
    {
        (void)buffer, (void)x, (void)y, (void)colour, (void)override_kernel;
        BrushBitmap* tip = engine->tip_factory.next_factory()->get_tip(2 * rad, 0, 0);
        long ink = 0;
        for (int r = 0; r < tip->size; ++r)
            for (int c = 0; c < tip->size; ++c)
                ink += tip->at(c, r) * (r * 131 + c * 7 + 1);
        inks.push_back(ink);
    }
    std::vector<long> inks;
};

class LetterBrush : public test_support::brush_type_test {
protected:
    LetterBrush()
    {
        letter = new recording_letter;
        engine.add_brush_type(letter);
        saved_repeat = letter_brush_repeat;
        brush().set_size(20, false);
    }
    ~LetterBrush() override
    {
        letter_brush_settings.text_list.reset();
        letter_brush_repeat = saved_repeat;
    }

    void set_lines(std::initializer_list<const char*> lines)
    {
        letter_brush_settings.text_list = std::make_unique<TStringList>();
        for (const char* line : lines)
            letter_brush_settings.text_list->Add(line);
    }
    // One stroke with `positions` dab positions; the inks of its dabs.
    std::vector<long> stroke_inks(int positions)
    {
        engine.canvas = &canvas;
        engine.prepare_stroke(nullptr, nullptr, tool_brush);
        engine.current_type = letter;
        letter->begin_stroke();
        letter->inks.clear();
        for (int i = 0; i < positions; ++i)
            letter->step_dab(&canvas, 50 + 30 * i, 50, 10, rgb16{});
        return letter->inks;
    }
    // The ink of one character drawn alone.
    long ink_of(const char* character)
    {
        set_lines({character});
        letter->line_index = 0;
        return stroke_inks(1).at(0);
    }

    test_canvas canvas{256, 256};
    recording_letter* letter = nullptr;  // owned by the engine
    bool saved_repeat = true;
};

TEST_F(LetterBrush, LinesTakeTurnsAndRepeatFollowsTheSetting)
{
    long a = ink_of("a"), b = ink_of("b"), c = ink_of("c"), d = ink_of("d");
    ASSERT_NE(a, b);
    ASSERT_NE(c, d);
    ASSERT_NE(a, c);

    set_lines({"ab", "cd"});
    letter->line_index = 0;
    letter_brush_repeat = false;
    EXPECT_EQ(stroke_inks(4), (std::vector<long>{a, b}));
    EXPECT_EQ(stroke_inks(4), (std::vector<long>{c, d}));
    letter_brush_repeat = true;
    EXPECT_EQ(stroke_inks(5), (std::vector<long>{a, b, a, b, a}));
    EXPECT_EQ(stroke_inks(2), (std::vector<long>{c, d}));
}

TEST_F(LetterBrush, WalksUtf8CharactersAndStopsAtACutEnd)
{
    long first = ink_of("あ"), second = ink_of("い");
    ASSERT_NE(first, second);
    set_lines({"あい"});
    letter->line_index = 0;
    letter_brush_repeat = false;
    EXPECT_EQ(stroke_inks(3), (std::vector<long>{first, second}));

    // A text ending inside a character: the cut character is one glyph of
    // the bytes that remain, and nothing is read beyond them.
    set_lines({"a\xE3\x81"});
    letter->line_index = 0;
    EXPECT_EQ(stroke_inks(3).size(), 2u);
    EXPECT_EQ(letter->position, 3);

    EXPECT_EQ(utf8_char_bytes("\xE3\x81\x82", 0, 3), 3);
    EXPECT_EQ(utf8_char_bytes("\xE3\x81", 0, 2), 2);
    EXPECT_EQ(utf8_char_bytes("\xF0\x9F\x98\x80", 0, 4), 4);
    EXPECT_EQ(utf8_char_bytes("\x81", 0, 1), 1);
}

TEST_F(LetterBrush, EmptyListTakesTheFallbackAndGlyphCellFollowsTheRadius)
{
    set_lines({});
    stroke_inks(1);
    EXPECT_STREQ(letter->text.c_str(), "フボペイントフボペイントフボペイントフボペイントフボペイントフボペイント");
    EXPECT_EQ(letter->position, 3);

    // With radius 100 and the maximum brush size 400 the cell is 400 x 400.
    double saved_max = max_brush_size;
    max_brush_size = 400;
    letter->step_dab(&canvas, 50, 50, 100, rgb16{});
    max_brush_size = saved_max;
    ASSERT_NE(letter->glyph_bitmap, nullptr);
    EXPECT_EQ(letter->glyph_bitmap->width, 400);
    EXPECT_EQ(letter->glyph_tip->size, 400);
}

TEST_F(LetterBrush, OnlyTheFirstSymmetryCopyGetsTheGlyph)
{
    long a = ink_of("a");
    rotational_symmetry = 1;
    mirror_symmetry = true;
    set_lines({"a"});
    letter->line_index = 0;
    std::vector<long> inks = stroke_inks(1);
    ASSERT_EQ(inks.size(), 2u);
    EXPECT_EQ(inks[0], a);
    EXPECT_NE(inks[1], a);
}

}  // namespace
}  // namespace paint
