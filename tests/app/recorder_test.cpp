// The stroke recorder link against stand-in recorder windows: the search by
// exact title, the last match winning, stale handles after a restart, and the
// notification inside a real stroke end before the stroke reaches the layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/recorder.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/types/bt_normal.h"
#include "foundation/tool_kinds.h"
#include "image/document/doc_fixture.h"
#include "image/layer/layer.h"
#include "image/undo/undo_records.h"
#include "platform/user/message_queue.h"
#include "platform/user/program_bridge.h"
#include "support/program_folder_scope.h"

namespace paint {
namespace {

// The services' recorder calls go where the application's go.
struct recorder_services : doc_fixture::fake_app {
    // The paint:: qualifier is needed: inside these members the bare name would find the member
    // itself and recurse without end.
    bool recorder_notify_flag() override { return paint::recorder_notify_flag(); }
    void notify_recorder() override { paint::notify_recorder(); }
};

// The link remembers a window handle outside the fixture, so it is reset before and after each
// test and no test inherits the handle of another.
class RecorderLink : public ::testing::Test {
protected:
    void SetUp() override { reset_recorder_link(); }
    void TearDown() override
    {
        platform::reset_external_windows();
        reset_recorder_link();
    }

    // A stand-in window that logs the messages it gets under its name.
    HWND window(const std::string& title, const std::string& name)
    {
        return platform::external_window(title, [this, name](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
            got.push_back(name + ":" + std::to_string(m));
            return 0;
        });
    }

    // Entries have the form "name:message number" in order of arrival, so one comparison checks
    // receiver, message and count.
    std::vector<std::string> got;
};

TEST_F(RecorderLink, OnlyTheExactTitleIsARecorderAndTheLastOneFoundWins)
{
    struct row {
        const char* what;
        std::vector<std::string> titles;
        const char* notified;  // the stand-in (by index) that gets 0x9B03, or ""
    } rows[] = {
        {"exact title", {"FuboPaintRecorder"}, "0"},
        {"trailing space", {"FuboPaintRecorder "}, ""},
        {"other letter case", {"fubopaintrecorder"}, ""},
        {"two exact matches", {"FuboPaintRecorder", "other", "FuboPaintRecorder"}, "2"},
        {"none at all", {}, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        platform::reset_external_windows();
        reset_recorder_link();
        got.clear();
        for (std::size_t i = 0; i < r.titles.size(); ++i)
            window(r.titles[i], std::to_string(i));
        // Switching on makes the search, so the windows must exist by now; the notification then
        // goes to the window found.
        recorder_on();
        notify_recorder();
        std::vector<std::string> expected;
        // For an empty entry the expected log stays empty, so a message to a near match fails the
        // row.
        if (*r.notified)
            expected.push_back(std::string(r.notified) + ":" + std::to_string(msg_stroke_ended));
        EXPECT_EQ(got, expected);
    }
}

TEST_F(RecorderLink, WithoutRecorderEveryStrokeEndSearchesAndSendsNothing)
{
    recorder_on();
    notify_recorder();
    EXPECT_EQ(recorder_window(), nullptr);
    // The recorder starts: the next stroke end finds it and sends nothing yet.
    HWND late = window("FuboPaintRecorder", "late");
    notify_recorder();
    EXPECT_EQ(recorder_window(), late);
    EXPECT_TRUE(got.empty());
    // The handle is known now, so this stroke end delivers the message that the previous one did
    // not.
    notify_recorder();
    EXPECT_EQ(got, std::vector<std::string>{"late:" + std::to_string(msg_stroke_ended)});
}

TEST_F(RecorderLink, RestartedRecorderIsFoundOnlyByItsNextSwitchOn)
{
    HWND old = window("FuboPaintRecorder", "old");
    recorder_on();
    platform::close_external_window(old);
    window("FuboPaintRecorder", "new");
    notify_recorder();  // to the old handle: lost
    EXPECT_TRUE(got.empty());
    // The dead handle is still remembered, and a stroke end does not search again while there is
    // one; switching on does.
    EXPECT_EQ(recorder_window(), old);
    recorder_on();
    notify_recorder();
    EXPECT_EQ(got, std::vector<std::string>{"new:" + std::to_string(msg_stroke_ended)});
    recorder_off();
    EXPECT_FALSE(recorder_notify_flag());
}

// Adds a real engine, brush and 64 by 64 picture, with the recorder services installed for the
// lifetime of the fixture.
class RecorderStroke : public RecorderLink {
protected:
    RecorderStroke()
    {
        previous = install_services(&app);
        brushes.init();
        colours.set_select_rgb(RGB(0, 0, 0));
        c_brush& brush = *brushes.current_brush();
        // A 20 wide brush along y = 32 from x = 10 to 54 covers pixel (32, 32), the one that
        // layer_painted reads.
        brush.set_size(20, false);
        brush.set_curve_interpolation(false, false);
        brush.slots[bp_brush_type].i = c_bt_normal::id;
        brush.slots[bp_opacity].u = 256;
        doc = std::make_unique<Pic>(&app.mgr, 64, 64);
        auto* layer = new Layer(doc.get());
        doc->layers->insert(0, layer);
        doc->current = layer;
    }
    // The previous services return before the members die, so the installed pointer does not
    // outlive app.
    ~RecorderStroke() override { install_services(previous); }

    // Reads the layer alone, so paint that the engine still holds back does not count.
    bool layer_painted() const { return doc->current_layer()->pixel_at(32, 32).alpha > 0; }
    void stroke()
    {
        // One complete stroke in the order the engine needs: the pen calls lie between begin_paint
        // and end_paint, and it is end_paint that notifies the recorder.
        engine.begin_paint(doc.get(), nullptr, tool_brush);
        engine.pen_down(10, 32, 4096, 0);
        engine.pen_move(54, 32, 4096, 10);
        engine.pen_up(54, 32, 4096, 20);
        engine.end_paint();
    }

    test::program_folder_scope folder;
    recorder_services app;
    app_services* previous = nullptr;
    c_brush_mgr brushes;
    ColorMgr colours;
    BrushEngine engine;
    // Declared last and so destroyed first: the picture was built on app.mgr, which must still
    // exist then.
    std::unique_ptr<Pic> doc;
};

TEST_F(RecorderStroke, NotificationComesInsideEndPaintBeforeTheStrokeIsInTheLayer)
{
    std::vector<bool> painted_when_told;
    platform::external_window("FuboPaintRecorder", [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        // Samples the layer at the moment the message arrives, which is what fixes the order of
        // notification and painting.
        if (m == msg_stroke_ended)
            painted_when_told.push_back(layer_painted());
        return 0;
    });
    stroke();  // switched off: nothing
    EXPECT_TRUE(painted_when_told.empty());
    ASSERT_TRUE(layer_painted());
    // Clears the layer again; over the first stroke's paint the second could not show whether it
    // had arrived yet.
    EXPECT_EQ(doc->undo(), undo_kind_paint);
    ASSERT_FALSE(layer_painted());

    recorder_on();
    stroke();
    // A single false means one notification, sent while the layer was still empty.
    EXPECT_EQ(painted_when_told, std::vector<bool>{false});
    EXPECT_TRUE(layer_painted());
    recorder_off();
    stroke();
    EXPECT_EQ(painted_when_told.size(), 1u);
}

}  // namespace
}  // namespace paint
