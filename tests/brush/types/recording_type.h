// A brush type that notes every dab it stamps: position, radius, the colour
// passed down, the colour the kernels would read, the kernel and the
// opacity factor. Stamping can be switched off.
#pragma once

#include <cstdint>
#include <vector>

#include "brush/types/brush_type.h"

namespace paint::test_support {

struct stamped_dab {
    double x, y, rad;
    rgb16 colour;
    std::uint16_t kernel_red;  // the red the kernels read
    dab_kernel_id kernel;
    double opacity_factor;
};

template <class Type>
class recording : public Type {
public:
    void stamp_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour,
                   kernel_override override_kernel) override
    {
        std::uint16_t* c = this->stroke_color();
        dabs.push_back({x, y, rad, colour, c ? c[2] : std::uint16_t{0}, this->kernel, this->opacity_factor});
        if (draw)
            Type::stamp_dab(buffer, x, y, rad, colour, override_kernel);
    }
    // Starts a stroke and places dabs at the positions, travelling along x.
    void dabs_at(c_brush_canvas* buffer, std::initializer_list<Pos2d> positions, double rad,
                 const rgb16& colour = {})
    {
        for (const Pos2d& p : positions)
            this->step_dab(buffer, p.x, p.y, rad, colour);
    }
    std::vector<stamped_dab> dabs;
    bool draw = false;
};

}  // namespace paint::test_support
