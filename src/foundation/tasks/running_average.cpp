/*
 * Blends the mean of newly collected samples into a weighted integer average.
 */
#include "foundation/tasks/running_average.h"

namespace paint {

void update_running_average(c_running_average& record)
{
    if (record.count <= 0)
        return;
    // Average 32, sum 64, count 2, p and q 0 give (832 + 160) / 32 = 31.
    record.average = (26 * record.average + 5 * (record.sum / record.count) + record.p * record.q) / 32;
    record.sum = 0;
    record.count = 0;
}

}  // namespace paint
