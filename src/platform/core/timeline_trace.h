// A timeline of what the program does while it works through input: with
// FP_TIMELINE=FILE in the environment, each call below writes a line to
// FILE, "<steady clock ms> <what> <a> <b>", the time on the monotonic clock
// other processes on the machine read too (so a recording of the screen
// lines up with it). Without it a call costs a test of one flag.
#pragma once

namespace platform {

// Whether the timeline is being written.
bool timeline_on();
// One line of the timeline; `what` is a short word without spaces.
void timeline_note_always(const char* what, long long a, long long b);

inline void timeline_note(const char* what, long long a = 0, long long b = 0)
{
    if (timeline_on())
        timeline_note_always(what, a, b);
}

}  // namespace platform
