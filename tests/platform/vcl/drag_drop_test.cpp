// Drag and drop between controls on the headless screen: an automatic drag
// from a graphic control, its events on the targets in order, the cursors,
// and the ways a drag ends (drop, refused drop, Escape, lost capture).
#include <gtest/gtest.h>

#include <string>

#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "support/ui_harness.h"

namespace drag_drop_test {

// A plain graphic control that can be a source or a target.
class spot : public TGraphicControl {
public:
    // Being a graphic control, it has no window of its own: its mouse input arrives at the form's
    // window and is passed on from there.
    spot(TWinControl* parent, int left, int top) : TGraphicControl(nullptr)
    {
        SetParent(parent);
        SetBounds(left, top, 60, 40);
    }
};

// A windowed target.
class window_spot : public TCustomControl {
public:
    window_spot(TWinControl* parent, int left, int top) : TCustomControl(nullptr)
    {
        SetParent(parent);
        SetBounds(left, top, 60, 40);
    }
};

// Every handler appends a word to one shared log, and the tests mostly compare the whole string.
// That checks the order and the number of events as well as their arguments. The log is cleared
// between steps so that each comparison covers one step.
class DragDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm(&ui.app());
        form->SetCaption("Drag");
        form->SetBounds(100, 100, 400, 200);
        // The three spots lie side by side without touching, at 10 to 70, 100 to 160 and 200 to
        // 260. A pointer given relative to one of them is therefore never over another.
        source = new spot(form, 10, 10);
        target = new spot(form, 100, 10);
        refusing = new spot(form, 200, 10);
        // In this mode a press on the control begins the drag by itself, so no test calls for one.
        source->DragMode = dmAutomatic;
        source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState s, int, int) {
            log += s.Contains(ssDouble) ? "double " : "press ";
        };
        source->OnClick = [this](TObject*) { log += "click "; };
        source->OnStartDrag = [this](TObject*) { log += "start "; };
        // The second argument is the control that took the drop, or null if none did. A taker
        // other than the target is logged as "?". The position is relative to the control under
        // the pointer.
        source->OnEndDrag = [this](TObject*, TObject* to, int x, int y) {
            log += std::string("end ") + (to && to == target ? "target" : to ? "?" : "none") + " " + std::to_string(x) +
                   "," + std::to_string(y) + " ";
        };
        watch(target, "t", true);
        // Logs no state, so entering, moving and leaving all show up as the same "r? ".
        refusing->OnDragOver = [this](TObject*, TObject*, int, int, TDragState, bool& accept) {
            log += "r? ";
            accept = false;
        };
        // No expected log contains this word; it would reveal a drop delivered in spite of the
        // refusal.
        refusing->OnDragDrop = [this](TObject*, TObject*, int, int) { log += "r! "; };
        form->Show();
        form->SetFocus();
        ui.run_pending();
    }

    // Logs a target's drag events under its tag; it accepts as told.
    void watch(TControl* control, const std::string& tag, bool accepts)
    {
        // The tag and the answer are captured by value because the handler outlives this call.
        control->OnDragOver = [this, tag, accepts](TObject*, TObject* from, int x, int y, TDragState state,
                                                   bool& accept) {
            // Indexed by the state, so the order must stay that of TDragState: enter, leave, move.
            const char* names[] = {"enter", "leave", "move"};
            log += tag + "." + names[state] + (from == source ? "" : "(?)") + "@" + std::to_string(x) + "," +
                   std::to_string(y) + " ";
            accept = accepts;
        };
        control->OnDragDrop = [this, tag](TObject*, TObject* from, int x, int y) {
            log += tag + ".drop" + (from == source ? "" : "(?)") + "@" + std::to_string(x) + "," +
                   std::to_string(y) + " ";
        };
    }
    int cursor() { return ui.screen().surface(platform::window_surface_id(form->Handle()))->cursor; }
    // Handles what is queued through the application, as its loop does (the
    // drag hears Escape there).
    void pump() { ui.app().ProcessMessages(); }

    test::ui_harness ui;
    TForm* form = nullptr;
    spot* source = nullptr;
    spot* target = nullptr;
    spot* refusing = nullptr;
    std::string log;
};

TEST_F(DragDrop, APressAndAReleaseStayAClickWithoutDragEvents)
{
    ui.down(source, 5, 5);
    ui.move(source, 8, 7);  // within the threshold
    ui.up(source, 8, 7);
    pump();
    EXPECT_EQ(log, "press click ");
    EXPECT_FALSE(source->Dragging());

    // The double click reaches the control first too.
    ui.screen().advance(2000);
    // The clock has moved past the double-click time, so the next press counts as a single one
    // again.
    log.clear();
    ui.down(source, 5, 5);
    ui.up(source, 5, 5);
    ui.down(source, 5, 5);
    ui.up(source, 5, 5);
    pump();
    EXPECT_EQ(log, "press click double click ");
}

TEST_F(DragDrop, ADropReachesTheTargetAfterEnterMovesAndALeave)
{
    ui.down(source, 5, 5);
    pump();
    // The drag is pending from the press on. OnStartDrag follows only when the pointer passes the
    // threshold, here with the move by 25 pixels.
    EXPECT_TRUE(source->Dragging());
    ui.move(source, 30, 5);
    pump();
    EXPECT_EQ(log, "press start ");
    EXPECT_EQ(cursor(), crNoDrop);  // over the source itself, which takes nothing

    log.clear();
    ui.move(target, 10, 12);
    pump();
    ui.move(target, 20, 30);
    pump();
    EXPECT_EQ(log, "t.enter@10,12 t.move@20,30 ");
    EXPECT_EQ(cursor(), crDrag);

    log.clear();
    ui.move(refusing, 4, 4);
    pump();
    // The old target hears of the leave before the new control is asked, with the new position in
    // its own coordinates: 4 on the refusing spot at 200 is 104 on the target at 100.
    EXPECT_EQ(log, "t.leave@104,4 r? ");
    EXPECT_EQ(cursor(), crNoDrop);

    log.clear();
    ui.move(target, 7, 8);
    pump();
    ui.up(target, 7, 8);
    pump();
    // The first "r? " is the refusing spot being left. On release the target gets a leave, then
    // the drop, and the source's end event comes last.
    EXPECT_EQ(log, "r? t.enter@7,8 t.leave@7,8 t.drop@7,8 end target 7,8 ");
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(cursor(), 0);

    // The source's own release went to the drag, not to the control.
    log.clear();
    ui.move(source, 5, 5);
    pump();
    EXPECT_EQ(log, "");
}

TEST_F(DragDrop, AReleaseOverARefusingControlDropsNothing)
{
    ui.down(source, 5, 5);
    ui.move(source, 30, 5);
    ui.move(refusing, 4, 4);
    ui.up(refusing, 4, 4);
    pump();
    // The spot is asked once when entered and told once more when left at the release. The pointer
    // jumps straight over the target, which therefore logs nothing.
    EXPECT_EQ(log, "press start r? r? end none 4,4 ");
    EXPECT_EQ(cursor(), 0);
}

TEST_F(DragDrop, EscapeAndALostCaptureCancel)
{
    struct cancel_case {
        const char* name;
        bool escape;
    };
    for (const cancel_case c : {cancel_case{"escape", true}, cancel_case{"lost capture", false}}) {
        SCOPED_TRACE(c.name);
        // Both rounds press the same spot. Without the pause the second press would count as a
        // double click and log "double ".
        ui.screen().advance(2000);
        log.clear();
        ui.down(source, 5, 5);
        ui.move(source, 30, 5);
        ui.move(target, 10, 10);
        pump();
        EXPECT_EQ(log, "press start t.enter@10,10 ");
        log.clear();
        if (c.escape) {
            ui.screen().key_down(VK_ESCAPE);
            ui.screen().key_up(VK_ESCAPE);
        } else {
            // Takes the mouse from the source's window while the button is still down.
            SetCapture(nullptr);
            ReleaseCapture();
        }
        pump();
        // Both ways of cancelling end alike: the target is left, and the source hears of no taker,
        // with the pointer's last position.
        EXPECT_EQ(log, "t.leave@10,10 end none 10,10 ");
        EXPECT_FALSE(source->Dragging());
        EXPECT_EQ(cursor(), 0);
        // The release afterwards drops nothing.
        log.clear();
        ui.up(target, 10, 10);
        pump();
        // Only a drop is ruled out; the release may log other events.
        EXPECT_EQ(log.find("drop"), std::string::npos) << log;
    }
}

TEST_F(DragDrop, AModalFormEndsADragPendingFromADoubleClick)
{
    ui.down(source, 5, 5);
    ui.up(source, 5, 5);
    // The second press is held down, which leaves a drag pending that has not started.
    ui.down(source, 5, 5);
    pump();
    EXPECT_TRUE(source->Dragging());
    auto* dialog = new TForm(&ui.app());
    dialog->SetCaption("Dialog");
    // Must be set before ShowModal, which returns only once the dialog has been answered.
    ui.screen().expect_modal("Dialog", mrOk);
    dialog->ShowModal();
    EXPECT_FALSE(source->Dragging());
    // A move of 35 pixels would start the drag if it were still pending.
    ui.move(source, 40, 5);
    ui.up(source, 40, 5);
    pump();
    EXPECT_EQ(log.find("start"), std::string::npos) << log;
    delete dialog;
}

TEST_F(DragDrop, TargetsInOtherWindowsAndWindowedControls)
{
    auto* other = new TForm(&ui.app());
    other->SetCaption("Other");
    // Lies below the first form, which ends at 300, so the two do not overlap.
    other->SetBounds(100, 400, 200, 100);
    auto* box = new window_spot(other, 20, 20);
    watch(box, "w", true);
    other->Show();
    pump();

    ui.down(source, 5, 5);
    ui.move(source, 30, 5);
    pump();
    log.clear();
    // Moves and the release arrive at the source's window, which holds the
    // mouse; the drag finds the window under the pointer.
    const TPoint over = source->ScreenToClient(box->ClientToScreen(TPoint(6, 9)));
    ui.move(source, over.x, over.y);
    ui.up(source, over.x, over.y);
    pump();
    // The taker is logged as "?" because the box is not the fixture's target.
    EXPECT_EQ(log, "w.enter@6,9 w.leave@6,9 w.drop@6,9 end ? 6,9 ");
    delete other;
}

TEST_F(DragDrop, ATargetDestroyedDuringTheDragIsForgotten)
{
    ui.down(source, 5, 5);
    ui.move(source, 30, 5);
    ui.move(target, 10, 10);
    pump();
    delete target;
    target = nullptr;
    // Cleared after the deletion, so events logged while the target goes away are not checked.
    // What counts is that the drag then runs to its end without it.
    log.clear();
    ui.move(source, 40, 5);
    ui.up(source, 40, 5);
    pump();
    EXPECT_EQ(log, "end none 40,5 ");
}

}  // namespace drag_drop_test
