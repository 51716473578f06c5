// The perspective grid a picture keeps once its four corners are placed.
// The grid itself (its line families and how a line becomes the ruler) lives
// with the tools, which implement this, so the picture can own it without
// knowing them.
#pragma once

namespace paint {

class i_pic_grid {
public:
    i_pic_grid() = default;
    virtual ~i_pic_grid() = default;
    i_pic_grid(const i_pic_grid&) = delete;
    i_pic_grid& operator=(const i_pic_grid&) = delete;
};

}  // namespace paint
