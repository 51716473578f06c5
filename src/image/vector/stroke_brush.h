// The brush a vector stroke keeps: a copy of the brush parameters it was
// drawn with. The brush engine's brush class implements this, so the image
// model can own and copy a stroke's brush without knowing the engine.
#pragma once

namespace paint {

class i_stroke_brush {
public:
    virtual ~i_stroke_brush() = default;
    // A copy of the brush, owned by the caller.
    virtual i_stroke_brush* clone_brush() const = 0;
};

}  // namespace paint
