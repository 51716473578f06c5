// The picture's stroke and command recorder: empty while the picture does
// not record, and replaying what it was fed through the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/document/anime_logger.h"
#include "image/vector/brush_engine_base.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

// An engine that logs what the replay asks of it and whether the recorder
// was recording at each call.
class logging_engine : public CBrushEngine {
public:
    explicit logging_engine(const i_anime_logger& log) : log_(log) {}
    void draw_pen_points(Pic*, void*, c_pen_points*) override {}
    ImageObject* draw_pen_path(Pic*, void*, c_pen_points*) override { return nullptr; }
    void begin_paint(Pic*, void*, std::int16_t tool) override { note("begin " + std::to_string(tool)); }
    void end_paint() override { note("end"); }
    void pen_down(double x, double y, double p, double w) override { note("down", x, y, p, w); }
    void pen_move(double x, double y, double p, double w) override { note("move", x, y, p, w); }
    void pen_up(double x, double y, double p, double w) override { note("up", x, y, p, w); }

    std::vector<std::string> calls;
    // Stays true once a single call arrives while recording is on, so one check at the end covers
    // the whole replay.
    bool recorded_during = false;

private:
    void note(const std::string& what)
    {
        recorded_during = recorded_during || log_.recording;
        calls.push_back(what);
    }
    // Coordinates, pressure and width are cut to whole numbers, which keeps the expected strings
    // exact.
    void note(const std::string& what, double x, double y, double p, double w)
    {
        note(what + " " + std::to_string(int(x)) + "," + std::to_string(int(y)) + " p" + std::to_string(int(p)) +
            " w" + std::to_string(int(w)));
    }
    const i_anime_logger& log_;
};

class Recorder : public tools_test {
protected:
    Recorder()
    {
        open();
        view->stroke_tool = tool_brush;
    }
    // The reference cast throws std::bad_cast if the picture holds another kind of recorder, so a
    // wrong type fails the test at once.
    c_anime_logger& logger() { return dynamic_cast<c_anime_logger&>(*pic->recorder); }
};

TEST_F(Recorder, StaysEmptyAndReplaysNothing)
{
    ASSERT_NE(pic->recorder, nullptr);
    EXPECT_TRUE(logger().commands.empty());
    // A freehand stroke and a command pass through the picture here, and neither may leave an
    // entry in the log.
    freehand_drag(line({20, 20}, {200, 200}, 20));
    pic->begin_command(command_rectangle, nullptr);
    pic->begin_command(0, nullptr);
    EXPECT_TRUE(logger().commands.empty());
    EXPECT_EQ(logger().current_stroke, nullptr);

    // Undo count and pixel are taken after the drag, so the comparison below sees only what
    // replaying an empty log does.
    const std::size_t records = pic->undo_list.size();
    const int before = red(110, 110);
    pic->replay_recording(&engine);
    EXPECT_EQ(pic->undo_list.size(), records);
    EXPECT_EQ(red(110, 110), before);
    EXPECT_TRUE(logger().commands.empty());
    EXPECT_EQ(logger().recording, 1);
}

TEST_F(Recorder, FedItemsReplayInOrder)
{
    c_anime_logger& log = logger();
    log.set_command(36001);
    log.begin_paint(2);
    log.begin_stroke(10, 20, 3000, 7);
    log.add_point(11, 21, 2500, 8);
    log.end_stroke(12, 22, 2000, 9);
    log.begin_stroke(50, 50, 3000, 1);  // two points: replays as nothing
    log.end_stroke(51, 51, 3000, 2);
    log.end_paint();
    log.add_point(1, 1, 1, 1);  // no stroke open: dropped
    // The five entries are the command, the begin, two strokes and the end. A stroke is one entry
    // however many points it has.
    ASSERT_EQ(log.commands.size(), 5);

    logging_engine fake(log);
    // Emptied first, so that the list checked below holds just what the replay issues.
    pic->commands.clear();
    pic->replay_recording(&fake);
    // The first and last points replay with pressure 0 although 3000 and 2000 were fed, while the
    // inner point keeps its 2500. Widths pass through unchanged, and the two-point stroke leaves
    // no trace between "up" and "end".
    EXPECT_EQ(fake.calls,
        (std::vector<std::string>{"begin 2", "down 10,20 p0 w7", "move 11,21 p2500 w8", "up 12,22 p0 w9", "end"}));
    EXPECT_EQ(pic->commands, (std::vector<int>{36001}));
    // Recording is off during the engine calls, so a replay cannot log itself, and it is back at 1
    // afterwards.
    EXPECT_FALSE(fake.recorded_during);
    EXPECT_EQ(log.recording, 1);
}

}  // namespace
}  // namespace paint
