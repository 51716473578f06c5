// The active view and closing views, the listeners and registries, the
// application's own listener, the command scope, key routing, the cursor
// rules and the selection-outline timer.
#include "app_fixture.h"

#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_mgr.h"
#include "support/setting_guard.h"
#include "platform/vcl/timer.h"
#include "foundation/key_state.h"

namespace app_test {
namespace {

using paint::get_app;

// Drives the application's views, listeners, handles, command scopes and key routing with fakes
// that record what they are told. The AppViews fixture starts an application, puts two pictures in
// its lists and keeps ownership of them and of the views, so the application sees them through raw
// pointers that must be taken out before teardown. Calls on the application then reach listeners,
// views or the slider, and the tests compare the records. The last two tests cover the accessors
// when no application exists and during shutdown.
class recording_listener : public paint::AppListener {
public:
    recording_listener(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void on_active_picture_changed(paint::CPicture* picture) override
    {
        // A log entry is the listener's name followed by the event, such as "L picture" or "L
        // null".
        log.push_back(name + (picture ? " picture" : " null"));
    }
    void on_tool_selected(int tool) override { log.push_back(name + " tool " + std::to_string(tool)); }
    // A reference, so that several listeners can write to one log and their order shows. The log
    // must outlive them.
    std::vector<std::string>& log;
    std::string name;
};

class AppViews : public app_fixture {
protected:
    void SetUp() override
    {
        // Must come first: without an application get_tile_mgr() returns null, and the pictures
        // below need it.
        start();
        pic_a = std::make_unique<paint::Pic>(paint::get_tile_mgr(), 64, 64);
        pic_b = std::make_unique<paint::Pic>(paint::get_tile_mgr(), 64, 64);
        get_app()->open_pictures.push_back(pic_a.get());
        get_app()->open_pictures.push_back(pic_b.get());
    }
    void TearDown() override
    {
        // The pictures and views belong to the test, not to the teardown.
        auto* app = get_app();
        app->open_pictures.resize(0);
        app->closed_pictures.resize(0);
        app->open_views.resize(0);
        app->closed_views.resize(0);
        // This global is separate from the lists and would otherwise point at a view freed just
        // below.
        paint::active_view = nullptr;
        // The pictures give their tiles back while the tile pool exists.
        views.clear();
        pic_a.reset();
        pic_b.reset();
        app_fixture::TearDown();
    }
    // Adds a view to the open list without making it active. The vector holds unique_ptrs, so the
    // returned pointer stays valid when later calls make it grow.
    fake_view* open(paint::CPicture* picture)
    {
        views.push_back(std::make_unique<fake_view>(picture));
        get_app()->open_views.push_back(views.back().get());
        return views.back().get();
    }

    std::unique_ptr<paint::Pic> pic_a, pic_b;
    std::vector<std::unique_ptr<fake_view>> views;
};

TEST_F(AppViews, SetActiveViewCases)
{
    std::vector<std::string> log;
    recording_listener listener(log, "L");
    paint::add_app_listener(&listener);
    fake_view* a1 = open(pic_a.get());
    fake_view* a2 = open(pic_a.get());
    fake_view* b = open(pic_b.get());
    auto* app = get_app();

    // Another open view: notified, made active, moved to the end, given
    // the current tool.
    app->set_active_view(a1);
    EXPECT_EQ(paint::active_view, a1);
    // The order changes from a1, a2, b to a2, b, a1, which leaves the most recently activated view
    // last.
    EXPECT_EQ(app->open_views.back(), a1);
    EXPECT_EQ(a1->tool_, 2);
    EXPECT_EQ(log, std::vector<std::string>{"L picture"});

    // The active view again: every notification, nothing else changes.
    a1->tool_ = 7;
    app->set_active_view(a1);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(a1->tool_, 7);
    EXPECT_EQ(app->open_views.back(), a1);

    // Another view: the old canvas gets tool 0.
    app->set_active_view(b);
    EXPECT_EQ(a1->tool_, 0);
    EXPECT_EQ(app->open_views.back(), b);

    // Null: listeners get null, the old canvas gets tool 0.
    app->set_active_view(nullptr);
    EXPECT_EQ(log.back(), "L null");
    EXPECT_EQ(b->tool_, 0);
    EXPECT_EQ(paint::active_view, nullptr);

    // A view not in the list: active, not added.
    fake_view outside(pic_b.get());
    app->set_active_view(&outside);
    EXPECT_EQ(paint::active_view, &outside);
    EXPECT_FALSE(app->open_views.contains(&outside));
    EXPECT_EQ(app->open_views.size(), 3);
    // Moves the active view off the local one before that goes out of scope.
    app->set_active_view(a2);
    // The listener is a local object, so the registry must drop it before the test returns.
    paint::remove_app_listener(&listener);
}

TEST_F(AppViews, CloseViewCases)
{
    auto* app = get_app();
    fake_view* a1 = open(pic_a.get());
    fake_view* a2 = open(pic_a.get());
    fake_view* b = open(pic_b.get());
    // The links form a chain from b to a2 to a1. Closing a1 may clear a2's link but must leave b's
    // alone.
    a2->linked_ = a1;
    b->linked_ = a2;

    // One of two views of a picture: the picture stays open; views linked
    // to it lose their link.
    app->close_view(a1);
    EXPECT_FALSE(app->open_views.contains(a1));
    // The closed view moves to a second list, where it waits as its picture does later on.
    EXPECT_EQ(app->closed_views.size(), 1);
    EXPECT_TRUE(app->open_pictures.contains(pic_a.get()));
    EXPECT_EQ(a2->linked_, nullptr);
    EXPECT_EQ(b->linked_, a2);

    // A second close of the same view changes nothing.
    app->close_view(a1);
    EXPECT_EQ(app->closed_views.size(), 1);

    // The last view of a picture: the picture waits for deletion.
    app->close_view(a2);
    EXPECT_FALSE(app->open_pictures.contains(pic_a.get()));
    EXPECT_TRUE(app->closed_pictures.contains(pic_a.get()));
    EXPECT_EQ(b->linked_, nullptr);

    // A view that was never open, and null.
    fake_view stranger(pic_b.get());
    app->close_view(&stranger);
    app->close_view(nullptr);
    // Still the two from a1 and a2: neither the stranger nor null was added.
    EXPECT_EQ(app->closed_views.size(), 2);
    EXPECT_TRUE(app->open_pictures.contains(pic_b.get()));
    // Counts b alone. The stranger shows the same picture but was never in the open list.
    EXPECT_EQ(paint::count_views_of_picture(pic_b.get()), 1);
    EXPECT_TRUE(paint::is_view_open(b));
}

TEST_F(AppViews, ListenersRunInRegistrationOrderAndNullIsIgnored)
{
    std::vector<std::string> log;
    recording_listener first(log, "1"), second(log, "2");
    paint::add_app_listener(&first);
    paint::add_app_listener(nullptr);
    paint::add_app_listener(&second);
    get_app()->select_tool(3);
    // Both entries come from one select_tool() call, and the null registered between the two
    // listeners leaves no trace.
    EXPECT_EQ(log, (std::vector<std::string>{"1 tool 3", "2 tool 3"}));
    paint::remove_app_listener(&first);
    paint::remove_app_listener(nullptr);
    get_app()->select_tool(5);
    EXPECT_EQ(log.back(), "2 tool 5");
    // Two entries for tool 3 and one for tool 5, as the removed listener is no longer called.
    EXPECT_EQ(log.size(), 3u);
    paint::remove_app_listener(&second);
}

TEST_F(AppViews, ScriptHandlesCountUpAndStayValidPastADeadEntry)
{
    int p0 = paint::register_pic_handle(pic_a.get());
    // Registered between the two pictures to show that layers do not use up picture numbers: p1 is
    // still p0 + 1.
    int l0 = paint::register_layer_handle(nullptr);
    int p1 = paint::register_pic_handle(pic_b.get());
    const auto& handles = get_app()->pic_handles;
    ASSERT_GE(p0, 0);
    EXPECT_EQ(p1, p0 + 1);
    EXPECT_GE(l0, 0);
    // Releasing empties the slot but does not remove it. If later entries moved down, p1 would no
    // longer lead to pic_b.
    paint::release_pic_handle(p0);
    EXPECT_EQ(paint::resolve_pic_handle(p0), nullptr);
    EXPECT_EQ(paint::resolve_pic_handle(p1), pic_b.get());
    // The size is the first index past the end; it and -1 must give null and not read outside the
    // list.
    EXPECT_EQ(paint::resolve_pic_handle(int(handles.size())), nullptr);
    EXPECT_EQ(paint::resolve_pic_handle(-1), nullptr);
}

TEST_F(AppViews, OwnListenerRefreshesTheCursorOnVisibilityAndPassesColours)
{
    fake_view* view = open(pic_a.get());
    paint::Layer* layer = pic_a->new_layer(0, "layer");
    pic_a->set_current_layer(layer);
    get_app()->set_active_view(view);
    get_app()->select_tool(paint::tool_eraser);
    // The starting point: the layer is visible, so the eraser shows its own cursor.
    ASSERT_EQ(view->cursor_, paint::tool_cursor_index(paint::tool_eraser));
    using paint::tool_cursor_on_hidden_layer;
    test::setting_guard keep{tool_cursor_on_hidden_layer};
    tool_cursor_on_hidden_layer = false;

    // Set directly on the layer, which notifies nobody. The cursor can change only through the
    // calls below.
    layer->visible = 0;
    paint::c_app_impl* impl = get_app()->app_impl;
    impl->on_layer_changed(layer, 1);  // opacity: no refresh
    EXPECT_EQ(view->cursor_, paint::tool_cursor_index(paint::tool_eraser));
    impl->on_layer_changed(layer, 0);  // visibility
    // In the class library -18 is crNo, the "not allowed" cursor.
    EXPECT_EQ(view->cursor_, -18);

    // The "no" cursor only for a layer tool, and never with setting::tool_cursor_on_hidden_layer on.
    get_app()->select_tool(paint::tool_hand);
    EXPECT_EQ(view->cursor_, paint::tool_cursor_index(paint::tool_hand));
    // The layer is still hidden, so the setting alone makes the eraser keep its own cursor here.
    tool_cursor_on_hidden_layer = true;
    get_app()->select_tool(paint::tool_eraser);
    EXPECT_EQ(view->cursor_, paint::tool_cursor_index(paint::tool_eraser));

    c_color red;
    red.rgb = {200, 10, 30};
    impl->on_color_changed(red, 0);
    const auto* stroke = paint::get_brush_engine()->stroke_color;
    // Channels are stored in the order blue, green, red and scaled by 256, so red 200 becomes
    // 51200 at index 2.
    EXPECT_EQ(stroke[2], 200 * 256);
    EXPECT_EQ(stroke[1], 10 * 256);
    EXPECT_EQ(stroke[0], 30 * 256);
}

class command_log_pic : public paint::Pic {
public:
    explicit command_log_pic(paint::TileMgr* mgr) : Pic(mgr, 64, 64) {}
    // Records the id and does not call the base class, so no command really begins on the picture.
    void begin_command(int id, void*) override { ids.push_back(id); }
    std::vector<int> ids;
};

TEST_F(AppViews, CommandScopeBracketsAndIgnoresCommandZero)
{
    auto owned = std::make_unique<command_log_pic>(paint::get_tile_mgr());
    command_log_pic& pic = *owned;
    { paint::c_pic_set_cmd scope(cmd::undo, &pic); }
    { paint::c_pic_set_cmd scope(0, &pic); }
    { paint::c_pic_set_cmd scope(cmd::undo, nullptr); }
    // The first scope gives cmd::undo when it opens and 0 when it closes. A scope for command 0
    // must add nothing, not even the closing 0, and one without a picture must do nothing.
    EXPECT_EQ(pic.ids, (std::vector<int>{cmd::undo, 0}));
}

class key_sink : public paint::i_key_entry {
public:
    void on_key(int key, unsigned) override { keys.push_back(key); }
    std::vector<int> keys;
};

TEST_F(AppViews, ASliderInTypedEntryTakesEveryKey)
{
    key_sink slider;
    paint::set_key_entry_slider(&slider);
    get_app()->pending_tool = 0;
    // 13 is Enter and 18 is Alt. Even these go to the slider, which is why the Alt state stays 0
    // below.
    for (int key : {int('1'), int('2'), 13, 18})
        paint::route_key_down(key, 0);
    paint::route_key_up('1', 0);
    // Four entries for five calls: the release of '1' is not passed on as a key.
    EXPECT_EQ(slider.keys, (std::vector<int>{'1', '2', 13, 18}));
    EXPECT_EQ(key_state[key_state_alt], 0);
    // Removes the local slider from the routing, after which Alt reaches key_state again.
    paint::set_key_entry_slider(nullptr);
    paint::route_key_down(18, 0);
    EXPECT_EQ(key_state[key_state_alt], 1);
    // key_state is shared between tests, so the key must not stay down.
    paint::route_key_up(18, 0);
    EXPECT_EQ(key_state[key_state_alt], 0);
}

TEST_F(AppViews, SelectionOutlineTimerMovesOnlyWithASelection)
{
    fake_view* view = open(pic_a.get());
    get_app()->set_active_view(view);
    get_app()->timer->SetEnabled(true);
    // A start value that the outline code would change: the row goes to 0 once the outline moves,
    // so an unchanged row shows that nothing ran.
    view->ants_row_ = view->height_;
    // Runs the message loop for one second. The timer can fire only while Run() is working, and
    // Terminated must be reset first because the previous round left it true, which would end the
    // loop at once.
    auto run_one_second = [&] {
        harness.screen().after(1000, [] { Application->Terminate(); });
        Application->Terminated = false;
        Application->Run();
    };
    run_one_second();
    EXPECT_EQ(get_app()->selection_phase, 0);
    EXPECT_EQ(view->ants_row_, view->height_);

    pic_a->selection_exists = 1;
    run_one_second();
    // Reached in one second. With the timer stopped the next round must leave it at 5, although
    // the selection still exists.
    EXPECT_EQ(get_app()->selection_phase, 5);
    EXPECT_EQ(view->ants_row_, 0);

    // A selection tool or a quick preview stops it.
    view->tool_ = paint::tool_selection_brush;
    run_one_second();
    EXPECT_EQ(get_app()->selection_phase, 5);
}

// A plain TEST without the fixture, so no application exists. Callers may use these accessors
// before start and after stop and get a neutral value.
TEST(AppAccessors, NullOrNeutralWithoutAnApplication)
{
    EXPECT_EQ(paint::get_app(), nullptr);
    EXPECT_EQ(paint::get_tile_mgr(), nullptr);
    EXPECT_EQ(paint::get_sc_tile_mgr(), nullptr);
    EXPECT_EQ(paint::get_temp_files(), nullptr);
    EXPECT_EQ(paint::get_zoom_list(), nullptr);
    EXPECT_EQ(paint::get_tool_data(), nullptr);
    EXPECT_EQ(paint::get_active_picture(), nullptr);
    EXPECT_EQ(paint::get_active_canvas_view(), nullptr);
    EXPECT_EQ(paint::get_current_tool(), 0);
    // The neutral sub mode is 1, unlike the tool, whose neutral value is 0.
    EXPECT_EQ(paint::get_brush_sub_mode(), 1);
    EXPECT_EQ(paint::get_current_layer_of(nullptr), nullptr);
    EXPECT_EQ(paint::count_views_of_picture(nullptr), 0);
    EXPECT_EQ(paint::register_pic_handle(nullptr), -1);
    EXPECT_EQ(paint::get_max_zoom(), 8.0);
    EXPECT_EQ(paint::get_min_zoom(), 0.0625);
    // With no zoom list to search, the step returns its argument.
    EXPECT_EQ(paint::get_next_zoom(3.0), 3.0);
    paint::add_app_listener(nullptr);
    // A message posted now is deleted at once.
    struct counted : paint::c_app_message {
        explicit counted(int& n) : n(n) {}
        ~counted() override { ++n; }
        int& n;
    };
    int deleted = 0;
    // The call takes ownership. With no application to queue the message it deletes it before
    // returning, so the count is already 1 on the next line.
    paint::post_app_message(new counted(deleted));
    EXPECT_EQ(deleted, 1);
}

using AppTeardown = app_fixture;

TEST_F(AppTeardown, AQueuedMessageDeletedInTeardownFindsNoApplication)
{
    start();
    struct probe : paint::c_app_message {
        explicit probe(std::vector<bool>& seen) : seen(seen) {}
        // Adds false, so a message that was executed would spoil the expected list.
        void execute() override { seen.push_back(false); }
        ~probe() override
        {
            // Records whether the accessors already behave as if there were no application when
            // the message is destroyed.
            seen.push_back(paint::get_tile_mgr() == nullptr && paint::get_zoom_list() == nullptr &&
                           paint::get_tool_data() == nullptr && paint::get_current_tool() == 0);
        }
        std::vector<bool>& seen;
    };
    std::vector<bool> seen;
    paint::post_app_message(new probe(seen));
    // No message loop runs between posting and stopping, so the message is still queued when the
    // application goes down.
    stop();
    // A single true means that the message was never executed and was deleted once, after the
    // accessors had stopped returning the application's objects.
    EXPECT_EQ(seen, std::vector<bool>{true});
}

}  // namespace
}  // namespace app_test
