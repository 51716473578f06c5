// The idle pass and the autosave, on the virtual clock: what runs while an
// edit is open, the budgets handed to idle handlers, the handler phase's
// time limit, deletion of closed views and pictures, and when and where the
// active picture is autosaved and what a failed write leaves.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/image_window.h"
#include "app_fixture.h"
#include "foundation/settings/setting_values.h"
#include "foundation/streams/binary_stream.h"
#include "foundation/tool_kinds.h"
#include "formats/psd_loader.h"
#include "image/layer/clayer.h"
#include "platform/core/exception.h"
#include "platform/core/file_stream.h"
#include "platform/core/keyboard_state.h"
#include "platform/user/messages.h"
#include "tools/tool_data.h"
#include "support/file_text.h"
#include "support/setting_guard.h"

namespace app_test {
namespace {

using paint::get_app;

// A message that writes its name to a shared log and may post a follow-up from inside its own
// execution, which shows whether a message queued during the pass still runs in it. The log is
// held by reference and must outlive the message.
struct logged_message : paint::c_app_message {
    logged_message(std::vector<std::string>& log, std::string name, logged_message* then = nullptr)
        : log(log), name(std::move(name)), then(then)
    {
    }
    void execute() override
    {
        // Logged before the follow-up is posted, so the log keeps the order of execution.
        log.push_back(name);
        if (then)
            paint::post_app_message(then);
    }
    std::vector<std::string>& log;
    std::string name;
    logged_message* then;
};

// An idle handler that logs its budget and may take time.
struct timed_handler : paint::c_idle_handler {
    timed_handler(test::ui_harness& harness, std::uint32_t takes) : harness(harness), takes(takes) {}
    void idle_step(int budget, bool& done) override
    {
        (void)done;
        budgets.push_back(budget);
        // Moves the virtual clock instead of waiting, so the idle pass measures the handler as
        // having taken exactly this many milliseconds.
        harness.screen().advance(takes);
    }
    test::ui_harness& harness;
    std::uint32_t takes;
    std::vector<int> budgets;
};

// Counts deletions from its destructor, so a test can tell a view that was really deleted from one
// merely dropped from a list.
struct counted_view : fake_view {
    explicit counted_view(int& deleted) : deleted(deleted) {}
    ~counted_view() override { ++deleted; }
    int& deleted;
};

class IdlePass : public picture_app_fixture {};

TEST_F(IdlePass, AnOpenEditLetsOnlyTheQueuedMessagesRun)
{
    std::vector<std::string> log;
    timed_handler handler(harness, 0);
    paint::register_idle_handler(&handler);
    int deleted = 0;
    get_app()->closed_views.push_back(new counted_view(deleted));
    // Only the address matters: a non-null edit_owner marks the picture as having an open edit,
    // and setting it back to null ends that.
    int owner = 0;
    picture->edit_owner = &owner;
    // The second message is not in the queue when the pass begins; the first posts it while
    // running, and both must still run in that single pass.
    paint::post_app_message(new logged_message(log, "first", new logged_message(log, "queued by first")));
    idle_pass();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "queued by first"}));
    EXPECT_TRUE(handler.budgets.empty());
    EXPECT_EQ(deleted, 0);
    picture->edit_owner = nullptr;
    idle_pass();
    // One budget in total means the handler ran in the second pass only; the view waiting for
    // deletion was likewise held until the edit ended.
    EXPECT_EQ(handler.budgets.size(), 1u);
    EXPECT_EQ(deleted, 1);
    // The handler lives on the stack, so it must be unregistered before the test returns or the
    // application would keep a dangling pointer.
    paint::unregister_idle_handler(&handler);
}

TEST_F(IdlePass, ClosedViewsAndPicturesAreDeleted)
{
    int deleted = 0;
    get_app()->closed_views.push_back(new counted_view(deleted));
    get_app()->closed_views.push_back(new counted_view(deleted));
    get_app()->closed_pictures.push_back(new paint::Pic(paint::get_tile_mgr(), 64, 64));
    idle_pass();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(get_app()->closed_views.size(), 0);
    EXPECT_EQ(get_app()->closed_pictures.size(), 0);
}

TEST_F(IdlePass, HandlersGetTheBudgetOfTheCurrentTool)
{
    const struct {
        short tool;
        int budget;
    } cases[] = {{paint::tool_brush, 55}, {paint::tool_move, 310}};
    for (const auto& c : cases) {
        get_app()->select_tool(c.tool);
        // A new handler for each tool keeps the log to one entry, so the comparison also proves
        // that it ran exactly once.
        timed_handler handler(harness, 0);
        paint::register_idle_handler(&handler);
        idle_pass();
        paint::unregister_idle_handler(&handler);
        EXPECT_EQ(handler.budgets, std::vector<int>{c.budget}) << c.tool;
    }
}

// Ctrl went down in the image window and came up in a dialog: the key
// routing never saw the release, the idle poll does, though not while a
// stroke holds the picture.
TEST_F(IdlePass, PollTakesBackTheToolOfAKeyReleasedElsewhere)
{
    get_app()->select_tool(paint::tool_brush);
    // The keyboard state and the routed key press are set separately. Changing only the state to
    // released afterwards, with no key-up routed, reproduces a release the window never saw.
    platform::set_key_state(VK_CONTROL, true);
    paint::tool_data->key_down(VK_CONTROL, 4);
    ASSERT_EQ(paint::get_current_tool(), paint::tool_eraser);
    platform::set_key_state(VK_CONTROL, false);
    int owner = 0;
    picture->edit_owner = &owner;
    idle_pass();
    EXPECT_EQ(paint::get_current_tool(), paint::tool_eraser);
    picture->edit_owner = nullptr;
    idle_pass();
    EXPECT_EQ(key_state[key_state_ctrl], 0);
    EXPECT_EQ(paint::get_current_tool(), paint::tool_brush);
    // Held again while another window had the keyboard: lent again.
    platform::set_key_state(VK_CONTROL, true);
    // No key press is routed this time either, so the eraser can only come from the poll noticing
    // that Ctrl is held.
    idle_pass();
    EXPECT_EQ(paint::get_current_tool(), paint::tool_eraser);
    platform::set_key_state(VK_CONTROL, false);
}

TEST_F(IdlePass, AHandlerPastTenMillisecondsEndsTheHandlerPhase)
{
    // The limit is passed only by more than 10 ms: after exactly 10 the second handler still runs,
    // after 11 it does not. The pass then returns false, as work is left over.
    const struct {
        std::uint32_t first_takes;
        bool second_runs;
    } cases[] = {{10, true}, {11, false}};
    for (const auto& c : cases) {
        timed_handler first(harness, c.first_takes), second(harness, 0);
        paint::register_idle_handler(&first);
        paint::register_idle_handler(&second);
        const bool done = idle_pass();
        paint::unregister_idle_handler(&first);
        paint::unregister_idle_handler(&second);
        EXPECT_EQ(first.budgets.size(), 1u);
        EXPECT_EQ(second.budgets.size(), c.second_runs ? 1u : 0u) << c.first_takes;
        EXPECT_EQ(done, c.second_runs) << c.first_takes;
    }
}

// ---- autosave ----

class Autosave : public picture_app_fixture {
protected:
    void SetUp() override
    {
        picture_app_fixture::SetUp();
        paint::autosave_minutes = 5;
    }
    std::string folder_path() const { return folder.path() + "/auto_save"; }
    std::string file_path(const std::string& name) const { return folder_path() + "/" + name; }
    // A folder that does not exist gives an empty list, since iterating over it would throw.
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::vector<std::string> folder_files() const
    {
        std::vector<std::string> names;
        if (std::filesystem::is_directory(folder_path()))
            for (const auto& entry : std::filesystem::directory_iterator(folder_path()))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // An unchanged pass sets the stamp; then a change.
    void stamp_then_modify()
    {
        // The order matters: the marker makes the picture count as unchanged, the pass then only
        // moves the stamp to the present, and the change afterwards starts the wait from that
        // known time.
        picture->push_saved_marker();
        idle_pass();
        picture->clear_layer(layer);
    }
    // As a member it is built before SetUp runs, so it takes hold of the setting ahead of the 5
    // written there.
    test::setting_guard keep{paint::autosave_minutes};
    // Matches the five minutes set in SetUp: 300000 ms. A change to one needs the same change to
    // the other.
    static constexpr std::uint32_t interval_ms = 5 * 60000;
};

TEST_F(Autosave, OffOrUnchangedWritesNothing)
{
    paint::autosave_minutes = 0;
    picture->clear_layer(layer);
    advance(100 * 60000);
    idle_pass();
    EXPECT_FALSE(std::filesystem::exists(folder_path()));
    // An unchanged picture only moves its stamp.
    paint::autosave_minutes = 5;
    picture->push_saved_marker();
    for (int i = 0; i < 3; ++i) {
        // Each round lasts longer than the interval, so a picture with changes would be written;
        // this one only gets a new stamp.
        advance(interval_ms + 1);
        idle_pass();
        EXPECT_EQ(picture->autosave_stamp, now());
    }
    EXPECT_FALSE(std::filesystem::exists(folder_path()));
}

TEST_F(Autosave, WritesOneIntervalAfterTheStampUnlessBusy)
{
    stamp_then_modify();
    const std::uint32_t stamp = picture->autosave_stamp;
    // Exactly 300000 ms after the stamp is still too early; the one millisecond added below makes
    // the save due.
    advance(interval_ms);
    idle_pass();
    EXPECT_TRUE(folder_files().empty());
    // An open edit or the pen near the tablet hold it back.
    advance(1);
    int owner = 0;
    picture->edit_owner = &owner;
    idle_pass();
    picture->edit_owner = nullptr;
    view->near_ = true;
    idle_pass();
    EXPECT_TRUE(folder_files().empty());
    // Being held back does not move the stamp, so the save stays due and happens on the first free
    // pass instead of a whole interval later.
    EXPECT_EQ(picture->autosave_stamp, stamp);
    view->near_ = false;
    idle_pass();
    EXPECT_EQ(folder_files(), std::vector<std::string>{"auto_save.psd"});
    EXPECT_EQ(picture->autosave_stamp, now());
}

TEST_F(Autosave, TheFileIsNamedForThePictureAndReadsBack)
{
    // Only the last extension counts, and its case does not: cat.PSD keeps its name as it is,
    // while cat.psd.jpg still gets .psd added.
    const struct {
        const char* file_name;
        const char* saved_as;
    } cases[] = {
        {"", "auto_save.psd"},
        {"cat.png", "auto_save_cat.png.psd"},
        {"cat.PSD", "auto_save_cat.PSD"},
        {"cat.psd.jpg", "auto_save_cat.psd.jpg.psd"},
    };
    paint::Layer* top = picture->new_layer(1, "上");
    picture->set_current_layer(top);
    std::string block(272 + 4, '\0');
    block[4] = 1;
    block[8] = 1;
    // The pixel's bytes are 10, 20, 30, 255, and the check below reads them back as {30, 20, 10,
    // 255}. This overload stops at the first zero byte, so a colour containing 0 would shorten the
    // block.
    block.replace(272, 4, "\x0A\x14\x1E\xFF");
    const COPYDATASTRUCT data{0, DWORD(block.size()), block.data()};
    paint::TFuboPaintForm::paste_image(paint::s_image::of(&data));
    for (const auto& c : cases) {
        picture->file_name = c.file_name;
        // The change made here clears the fixture's bottom layer, not the top one, so the pasted
        // pixel survives each round.
        stamp_then_modify();
        advance(interval_ms + 1);
        idle_pass();
        ASSERT_TRUE(std::filesystem::is_regular_file(file_path(c.saved_as))) << c.file_name;
        c_read_stream stream(new TFileStream(file_path(c.saved_as).c_str(), fmOpenRead));
        std::unique_ptr<paint::Pic> back(paint::load_psd(paint::get_tile_mgr(), &stream));
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->layer_count(), 2);
        EXPECT_EQ(back->layer_at(1)->name, "上");
        EXPECT_EQ(back->width, 128);
        EXPECT_EQ(back->height, 64);
        EXPECT_EQ(back->layer_at(1)->pixel_at(0, 0), (paint::layer_pixel{30, 20, 10, 255}));
    }
}

// Fails by exception after writing part of its data, so a half-written file has to be dealt with.
int failing_writer(paint::CPicture*, c_write_stream* stream)
{
    const char half[100] = {};
    stream->write(half, sizeof half);
    throw Exception("disk full");
}

// Fails through its return value: 0 means the write did not succeed, and autosave must turn that
// into an exception too.
int refusing_writer(paint::CPicture*, c_write_stream* stream)
{
    const char half[100] = {};
    stream->write(half, sizeof half);
    return 0;
}

TEST_F(Autosave, AFailedWriteKeepsTheLastGoodCopy)
{
    stamp_then_modify();
    advance(interval_ms + 1);
    idle_pass();
    const std::string good = test::read_file(file_path("auto_save.psd"));
    ASSERT_FALSE(good.empty());
    for (auto writer : {failing_writer, refusing_writer}) {
        picture->clear_layer(layer);
        advance(interval_ms + 1);
        EXPECT_THROW(get_app()->autosave(picture, writer), Exception);
        // The stamp moves even though the write failed. That is why the call 1 ms later does not
        // throw: the interval has not passed, so the writer is not reached.
        EXPECT_EQ(picture->autosave_stamp, now());
        EXPECT_EQ(test::read_file(file_path("auto_save.psd")), good);
        // Nothing half-written may stay in the folder under another name; only the good copy and
        // its .bak are accepted.
        for (const std::string& name : folder_files())
            EXPECT_TRUE(name == "auto_save.psd" || name == "auto_save.psd.bak") << name;
        // Reported once: the next attempt waits a whole interval.
        advance(1);
        EXPECT_NO_THROW(get_app()->autosave(picture, writer));
    }
}

}  // namespace
}  // namespace app_test
