// The listener list: fan-out in registration order, removal of every
// occurrence, and listeners that add or remove listeners while notified.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "image/document/pic_listener.h"

namespace paint {
namespace {

// Shared by every recorder in these tests, so each test clears it before its first event.
std::vector<std::string> journal;

class recorder : public PicListener {
public:
    explicit recorder(const char* n) : PicListener(n) {}
    void on_picture_updated() override
    {
        // The entry is written before the action runs, so a recorder that removes itself still
        // shows that it was called.
        journal.push_back(std::string(name.c_str()) + ":updated");
        if (action)
            action(this);
    }
    void on_layer_changed(Layer*, int code) override
    {
        journal.push_back(std::string(name.c_str()) + ":layer " + std::to_string(code));
    }
    void on_message(AnsiString text) override { journal.push_back(std::string(name.c_str()) + ":" + text.c_str()); }
    std::function<void(recorder*)> action;
};

// Overrides nothing, so its events go to the base class handlers, which must accept them quietly.
class deaf : public PicListener {
public:
    deaf() : PicListener("deaf") {}
};

void updated(pic_listener_list& list)
{
    list.notify([](PicListener* l) { l->on_picture_updated(); });
}

TEST(PicListener, EventsArriveInOrderToEveryListener)
{
    journal.clear();
    pic_listener_list list;
    updated(list);  // nobody listens: nothing happens
    recorder a("a"), b("b");
    deaf d;
    EXPECT_EQ(a.enabled, 1);
    list.add(&a);
    list.add(&d);
    list.add(&b);
    // A null listener is ignored, so the count stays at 3.
    list.add(nullptr);
    EXPECT_EQ(list.count(), 3);
    updated(list);
    list.notify([](PicListener* l) { l->on_layer_changed(nullptr, layer_changed_name); });
    list.notify([](PicListener* l) { l->on_message("ruler_on"); });
    // No recorder overrides this event, so it must add nothing to the journal.
    list.notify([](PicListener* l) { l->on_spare_event_a(); });
    EXPECT_EQ(journal, (std::vector<std::string>{"a:updated", "b:updated", "a:layer 4", "b:layer 4", "a:ruler_on",
                           "b:ruler_on"}));
}

TEST(PicListener, RegisteredTwice_HearsTwiceAndGoesWithOneRemove)
{
    journal.clear();
    pic_listener_list list;
    recorder a("a");
    list.add(&a);
    list.add(&a);
    updated(list);
    EXPECT_EQ(journal.size(), 2u);
    // One call drops both registrations, leaving 0 rather than 1.
    list.remove(&a);
    EXPECT_EQ(list.count(), 0);
}

TEST(PicListener, ListenerRemovingItselfOrOthers_DuringFanOut)
{
    journal.clear();
    pic_listener_list list;
    recorder a("a"), b("b"), c("c"), late("late");
    // a removes itself, b removes c (not yet called) and adds late.
    a.action = [&](recorder* self) { list.remove(self); };
    b.action = [&](recorder*) {
        list.remove(&c);
        list.add(&late);
    };
    list.add(&a);
    list.add(&b);
    list.add(&c);
    // Removing a must not make the pass skip b, c is dropped before its turn comes, and late,
    // added during the pass, has to wait for the next event.
    updated(list);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:updated", "b:updated"}));

    // The next event reaches what is registered now, in order.
    journal.clear();
    // Left in place, the action would register late a second time on the next event.
    b.action = nullptr;
    updated(list);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:updated", "late:updated"}));
}

TEST(PicListener, RemovedDuplicateIsNotCalledAgain)
{
    journal.clear();
    pic_listener_list list;
    recorder a("a");
    a.action = [&](recorder* self) { list.remove(self); };
    list.add(&a);
    list.add(&a);
    // The first call removes both entries while the pass is still running, so the second must be
    // skipped: one journal line, not two.
    updated(list);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:updated"}));
}

}  // namespace
}  // namespace paint
