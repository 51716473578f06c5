// One paint of the brush engine as a scope: begin_paint when it opens (a
// refused edit throws out of the constructor, and then nothing is open),
// end_paint when it closes. While another failure unwinds, a failing end is
// dropped so the first failure passes on.
#pragma once

#include <cstdint>
#include <exception>

#include "brush/engine/brush_engine.h"
#include "platform/core/caught_exception.h"

namespace paint {

class brush_paint_scope {
public:
    // Nothing opens without an engine.
    brush_paint_scope(BrushEngine* engine, Pic* picture, void* owner, std::int16_t tool) : engine(engine)
    {
        if (engine)
            engine->begin_paint(picture, owner, tool);
    }
    ~brush_paint_scope() noexcept(false)
    {
        if (!engine)
            return;
        if (std::uncaught_exceptions() > unwinding) {
            try {
                engine->end_paint();
            } catch (...) {
                // The first failure is the one passed on.
                debug_print_caught();
            }
            return;
        }
        engine->end_paint();
    }
    brush_paint_scope(const brush_paint_scope&) = delete;
    brush_paint_scope& operator=(const brush_paint_scope&) = delete;

    BrushEngine* engine;

private:
    int unwinding = std::uncaught_exceptions();
};

}  // namespace paint
