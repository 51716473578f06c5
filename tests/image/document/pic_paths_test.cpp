// The document's named paths, guide path and work path, and the path
// notifications its listeners get.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/document/doc_fixture.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"

namespace paint {
namespace {

// Drives a document's path calls and checks the paths, the current sub path and the callbacks that
// result. The listener only records: one list keeps the order of added and current events, the
// other two keep the arguments of path changes and sub path changes. The fixture registers it on a
// new document before a test body runs, so an expected list covers the whole test from its start,
// including calls that must send nothing.
struct path_log : PicListener {
    path_log() : PicListener("log") {}
    void on_path_added(Path* path) override { events.push_back("added " + std::string(path->name.c_str())); }
    void on_current_path_changed(Path* now, Path* before) override
    {
        events.push_back("current");
        changes.emplace_back(now, before);
    }
    void on_subpath_changed(SubPath* sub_path, int mode, unsigned char flag) override
    {
        subpaths.push_back({sub_path, mode, flag});
    }
    // Equality compares the sub path's address, never its contents, so an expected entry may name
    // a sub path that is no longer in any path.
    struct subpath_event {
        SubPath* sub_path;
        int mode;
        int flag;
        bool operator==(const subpath_event&) const = default;
    };
    std::vector<std::string> events;
    std::vector<std::pair<Path*, Path*>> changes;
    std::vector<subpath_event> subpaths;
};

class PicPaths : public doc_fixture::doc_test {
protected:
    PicPaths() { doc->add_listener(&log); }
    // The log is declared after the document and so is destroyed first; without this the document
    // would still be holding a pointer to it.
    ~PicPaths() override { doc->remove_listener(&log); }
    std::unique_ptr<Pic> doc = make_pic(64, 64);
    path_log log;
};

TEST_F(PicPaths, NewDocumentHasEmptyGuideAndWorkPaths)
{
    ASSERT_NE(doc->guide_path, nullptr);
    ASSERT_NE(doc->work_path, nullptr);
    EXPECT_TRUE(doc->guide_path->sub_paths.empty());
    EXPECT_TRUE(doc->work_path->sub_paths.empty());
    // The guide and work paths exist by now, so the count covers only named paths.
    EXPECT_EQ(doc->path_count(), 0);
}

TEST_F(PicPaths, AddAndSetCurrentSendTheirEvents)
{
    Path* a = doc->add_path("a");
    Path* b = doc->add_path("b");
    EXPECT_EQ(doc->path_count(), 2);
    EXPECT_EQ(doc->path_at(1), b);
    EXPECT_EQ(b->name, "b");
    doc->set_current_path(a);
    // Set by hand so that the switch to b has a sub path to clear.
    doc->current_subpath = new SubPath;
    a->sub_paths.push_back(doc->current_subpath);
    doc->set_current_path(a);  // already current: nothing
    doc->set_current_path(b);
    EXPECT_EQ(doc->current_subpath, nullptr);
    EXPECT_EQ(log.events, (std::vector<std::string>{"added a", "added b", "current", "current"}));
    // The null in the first pair shows that adding a and b made neither of them current.
    EXPECT_EQ(log.changes, (std::vector<std::pair<Path*, Path*>>{{a, nullptr}, {b, a}}));
}

TEST_F(PicPaths, TempPathIsCreatedOnceAndGetsANewSubPathEachTime)
{
    Path* temp = doc->temp_path();
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->name, "temp");
    EXPECT_EQ(doc->current_path, temp);
    ASSERT_EQ(temp->sub_paths.size(), 1);
    EXPECT_EQ(doc->current_subpath, temp->sub_paths[0]);

    doc->set_current_path(nullptr);
    EXPECT_EQ(doc->temp_path(), temp);  // made current again, not made again
    EXPECT_EQ(doc->path_count(), 1);
    EXPECT_EQ(temp->sub_paths.size(), 2);
    // The three current events are the creation, the switch to null and the return to temp.
    EXPECT_EQ(log.events, (std::vector<std::string>{"added temp", "current", "current", "current"}));

    // With another path current, that one gets the sub path.
    Path* other = doc->add_path("other");
    doc->set_current_path(other);
    EXPECT_EQ(doc->temp_path(), other);
    EXPECT_EQ(other->sub_paths.size(), 1);
}

TEST_F(PicPaths, NotifyPathPassesTheFlagWithTheLastSubPathOnly)
{
    Path* path = doc->add_path("p");
    for (int i = 0; i < 3; ++i)
        path->sub_paths.push_back(new SubPath);
    doc->notify_path(path, 2, 1);
    EXPECT_EQ(log.subpaths, (std::vector<path_log::subpath_event>{
        {path->sub_paths[0], 2, 0}, {path->sub_paths[1], 2, 0}, {path->sub_paths[2], 2, 1}}));
}

// The calls named work_subpath and work_path act on the guide path; those ending in 2, in the next
// test, act on the work path.
TEST_F(PicPaths, GuidePathSubPaths)
{
    doc->new_work_subpath();
    SubPath* first = doc->guide_subpath;
    ASSERT_NE(first, nullptr);
    // A local object, so the document has to keep a copy of its own.
    SubPath shape;
    shape.flag = 0;
    shape.items.push_back(new c_path_item);
    shape.items[0]->anchor = Pos2d(3, 4);
    doc->add_work_subpath(&shape);
    SubPath* copy = doc->guide_subpath;
    ASSERT_NE(copy, &shape);
    EXPECT_EQ(copy->flag, 0);
    ASSERT_EQ(copy->items.size(), 1);
    EXPECT_EQ(copy->items[0]->anchor.y, 4);
    EXPECT_EQ(doc->guide_path->sub_paths.size(), 2);

    // Removes the copy, which was the selected sub path, and does not fall back to selecting the
    // first.
    doc->delete_work_subpath();
    EXPECT_EQ(doc->guide_subpath, nullptr);
    EXPECT_EQ(doc->guide_path->sub_paths.size(), 1);
    EXPECT_EQ(doc->guide_path->sub_paths[0], first);

    doc->reset_work_path();
    EXPECT_NE(doc->guide_path, nullptr);
    EXPECT_TRUE(doc->guide_path->sub_paths.empty());
    EXPECT_EQ(doc->guide_subpath, nullptr);
}

TEST_F(PicPaths, ReplaceWorkSubPathErasesTheOldShowsTheNewAndLeavesItToTheCaller)
{
    doc->new_work_subpath2();
    SubPath* old = doc->work_subpath;
    ASSERT_EQ(doc->work_path->sub_paths.size(), 1);

    // The test keeps ownership throughout; a delete by the document would free it twice.
    auto handed = std::make_unique<SubPath>();
    handed->items.push_back(new c_path_item);
    doc->replace_work_subpath2(handed.get());
    // The old one goes out with mode -2, then the new one with mode 2, both with flag 1.
    EXPECT_EQ(log.subpaths, (std::vector<path_log::subpath_event>{{old, -2, 1}, {handed.get(), 2, 1}}));
    // The replacement is reachable only through work_subpath and is not entered in the path.
    EXPECT_TRUE(doc->work_path->sub_paths.empty());
    EXPECT_EQ(doc->work_subpath, handed.get());

    doc->reset_work_path2();
    EXPECT_EQ(doc->work_subpath, nullptr);
    EXPECT_EQ(handed->items.size(), 1);  // still alive: the reset did not delete it

    doc->replace_work_subpath2(nullptr);
    // Still the two events from the first replacement: neither the reset nor the null call sent
    // one.
    EXPECT_EQ(log.subpaths.size(), 2u);
}

}  // namespace
}  // namespace paint
