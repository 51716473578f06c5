// The running average the brush engine keeps of a stroke's samples.
#pragma once

namespace paint {

struct c_running_average {
    int sum = 0;
    int count = 0;
    int average = 0;
    // Factors the brush engine copies from the current brush when a stroke
    // begins; their product is added to each new average.
    int p = 0;
    int q = 0;
};

// With samples collected (count > 0): average := (26 average + 5 mean +
// p q) / 32, every division truncating toward zero; then sum and count
// start again from 0. Nothing changes while count <= 0.
void update_running_average(c_running_average& record);

}  // namespace paint
