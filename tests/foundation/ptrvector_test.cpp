/*
 * Tests for two lists of pointers that differ in ownership. ptrvector only refers to its elements,
 * so the same pointer may stand in it several times and destroying the list leaves the objects
 * alone. owned_ptrvector takes elements as unique_ptr, deletes those it still holds, and gives up
 * ownership through take(). Both can be deleted through the _ptrvector base, and the tracked type
 * counts destructions to show who deleted what.
 */
#include "foundation/ptrvector.h"

#include <gtest/gtest.h>

namespace {

// Only the addresses of these are used, as distinct elements to point at.
int a, b, c;

TEST(PtrVector, RemoveTakesEveryCopyAndKeepsOrder)
{
    ptrvector<int> v;
    for (int* p : {&a, &b, &a, &c, &a})
        v.push_back(p);
    // The result is the number of copies removed: 3 of the 5 entries, then 0 once none is left.
    EXPECT_EQ(v.remove(&a), 3);
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v.at(0), &b);
    EXPECT_EQ(v.at(1), &c);
    EXPECT_EQ(v.remove(&a), 0);
}

TEST(PtrVector, IndexOfGivesFirstOrMinusOne)
{
    ptrvector<int> v;
    v.push_back(&b);
    v.push_back(&a);
    v.push_back(&a);
    EXPECT_EQ(v.index_of(&a), 1);
    EXPECT_EQ(v.index_of(&c), -1);
}

TEST(PtrVector, OutOfRangeAccessThrows)
{
    ptrvector<int> v;
    EXPECT_THROW(v.front(), std::out_of_range);
    EXPECT_THROW(v.back(), std::out_of_range);
    v.push_back(&a);
    try {
        v.at(1);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    // As unsigned, -1 is the largest index. The range check must refuse it instead of reaching the
    // slot before the first.
    EXPECT_THROW(v.at(static_cast<unsigned>(-1)), std::out_of_range);
    v.pop_back();
    v.pop_back();  // no-op on an empty list
    EXPECT_TRUE(v.empty());
}

TEST(PtrVector, ResizePadsWithNullAndCuts)
{
    ptrvector<int> v;
    v.resize(5);
    ASSERT_EQ(v.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(v.at(i), nullptr);
    v.at(0) = &a;
    v.resize(2);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(v.at(0), &a);
}

TEST(PtrVector, InsertAtEndsAndSwap)
{
    ptrvector<int> v, w;
    v.push_back(&a);
    // An index equal to the size is allowed and appends; index 0 then moves the rest up, giving c,
    // a, b.
    v.insert(v.size(), &b);
    v.insert(0, &c);
    EXPECT_EQ(v.at(0), &c);
    EXPECT_EQ(v.at(2), &b);
    v.swap(w);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(w.size(), 3);
}

// Counts its own destruction.
struct tracked {
    // Keeps a reference, so the count must outlive the object.
    explicit tracked(int& count) : destroyed(count) {}
    ~tracked() { ++destroyed; }
    int& destroyed;
};

TEST(PtrVector, DestroyingTheListLeavesItsElementsAlive)
{
    int destroyed = 0;
    tracked one(destroyed), two(destroyed);
    {
        auto* list = new ptrvector<tracked>;
        list->push_back(&one);
        list->push_back(&two);
        // A list that deleted its elements would destroy this local object twice.
        list->push_back(&one);
        _ptrvector* base = list;
        delete base;  // through the base's virtual destructor
    }
    EXPECT_EQ(destroyed, 0);
}

TEST(OwnedPtrVector, DeletesWhatItHoldsAndHandsOnWhatIsTaken)
{
    int destroyed = 0;
    std::unique_ptr<tracked> taken;
    {
        auto* list = new owned_ptrvector<tracked>;
        for (int i = 0; i < 3; ++i)
            list->push_back(std::make_unique<tracked>(destroyed));
        // Four elements are made and one is taken out, so deleting the list destroys 3; the fourth
        // dies with taken.reset().
        list->insert(1, std::make_unique<tracked>(destroyed));
        taken = list->take(0);
        EXPECT_EQ(list->size(), 3);
        EXPECT_EQ(destroyed, 0);
        _ptrvector* base = list;
        delete base;
    }
    EXPECT_EQ(destroyed, 3);
    taken.reset();
    EXPECT_EQ(destroyed, 4);

    owned_ptrvector<tracked> list;
    list.push_back(std::make_unique<tracked>(destroyed));
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(destroyed, 5);
    EXPECT_THROW(list.take(0), std::out_of_range);
    // The list is empty here, so index 2 lies past the end.
    EXPECT_THROW(list.insert(2, std::make_unique<tracked>(destroyed)), std::out_of_range);
    EXPECT_EQ(destroyed, 6);  // the refused element is not leaked
}

}  // namespace
