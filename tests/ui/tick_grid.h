// The ticked 12 x 12 box the check box and the layout page's rows share,
// one column and row of background to its right and below: '#' black,
// 'w' white, '.' the button face.
#pragma once

namespace tick_grid {

inline constexpr const char* ticked_box =
    "############.\n"
    "#wwwwwwwwww#.\n"
    "#wwwwwwwwww#.\n"
    "#wwwwwww##w#.\n"
    "#wwwwww###w#.\n"
    "#ww#ww###ww#.\n"
    "#w######www#.\n"
    "#ww####wwww#.\n"
    "#www##wwwww#.\n"
    "#wwwwwwwwww#.\n"
    "#wwwwwwwwww#.\n"
    "############.\n"
    ".............\n";

}  // namespace tick_grid
