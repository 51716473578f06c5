#include "foundation/registry_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

TEST(RegistryListTest, KeepsTheOrderOfRegistrationThroughRemovals)
{
    int objects[6] = {};
    registry_list<int> list;
    for (int& o : objects)
        list.push_back(&o);
    list.push_back(&objects[2]);  // registered twice
    EXPECT_EQ(list.remove(&objects[2]), 2);
    EXPECT_EQ(list.remove(&objects[2]), 0);
    EXPECT_EQ(list.remove(&objects[0]), 1);
    list.push_back(&objects[0]);  // again, now last
    EXPECT_EQ(list.snapshot(), (std::vector<int*>{&objects[1], &objects[3], &objects[4], &objects[5], &objects[0]}));
    EXPECT_EQ(list.size(), 5);
    EXPECT_FALSE(list.contains(&objects[2]));
    EXPECT_TRUE(list.contains(&objects[5]));
    EXPECT_EQ(list.index_of(&objects[4]), 2);
    EXPECT_EQ(list.index_of(&objects[2]), -1);
    // Emptied and filled again.
    for (int& o : objects)
        list.remove(&o);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.snapshot().empty());
    list.push_back(&objects[3]);
    EXPECT_EQ(list.snapshot(), std::vector<int*>{&objects[3]});
}

// Closing a list of many controls unregisters each in turn, in any order:
// the work must grow with the count, not with its square.
TEST(RegistryListTest, RemovingEveryObjectCostsInStepWithTheirNumber)
{
    for (const char* order : {"first to last", "last to first", "shuffled"}) {
        std::vector<std::size_t> steps;
        for (int n : {4000, 16000, 64000}) {
            std::vector<int> objects(std::size_t(n), 0);
            std::vector<int*> sequence;
            registry_list<int> list;
            for (int& o : objects) {
                list.push_back(&o);
                sequence.push_back(&o);
            }
            if (order[0] == 'l')
                std::reverse(sequence.begin(), sequence.end());
            if (order[0] == 's')
                std::shuffle(sequence.begin(), sequence.end(), std::mt19937(7));
            for (std::size_t i = 0; i < sequence.size(); ++i) {
                ASSERT_EQ(list.remove(sequence[i]), 1);
                // The rest stay in their order.
                if (i == sequence.size() / 2) {
                    const std::vector<int*> left = list.snapshot();
                    ASSERT_TRUE(std::is_sorted(left.begin(), left.end())) << order;
                    ASSERT_EQ(left.size(), sequence.size() - i - 1);
                }
            }
            EXPECT_TRUE(list.empty());
            steps.push_back(list.steps());
            EXPECT_LE(list.steps(), std::size_t(4 * n)) << order << " " << n;
        }
        // Sixteen times the objects, at most sixteen times the work (a
        // search per removal would take 256 times).
        EXPECT_LE(steps[2], 17 * steps[0]) << order;
    }
}

}  // namespace
