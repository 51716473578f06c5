// The recorder of a document's painting process: the command brackets, the
// painting passes and the brush strokes with their points, replayable onto
// the picture through the brush engine. The engine's hooks and the
// command bracket feed it only while the picture records, which it never
// does today, so every recorder stays empty.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ptrvector.h"

namespace paint {

class CBrushEngine;
class CPicture;
class Pic;

class i_anime_logger {
public:
    virtual ~i_anime_logger() = default;
    // w is the fourth pen value the engine receives with each point.
    virtual void begin_stroke(double /*x*/, double /*y*/, double /*pressure*/, int /*w*/) {}
    virtual void add_point(double /*x*/, double /*y*/, double /*pressure*/, int /*w*/) {}
    virtual void end_stroke(double /*x*/, double /*y*/, double /*pressure*/, int /*w*/) {}
    virtual void begin_paint(std::int16_t /*tool*/) {}
    virtual void end_paint() {}
    virtual void set_command(int /*id*/) {}
    // Replays the items onto the picture through the engine.
    virtual void replay(CPicture* /*picture*/, CBrushEngine* /*engine*/) {}

    std::uint8_t recording = 1;  // cleared while a replay runs
};

// One recorded item.
class c_anime_cmd {
public:
    c_anime_cmd() = default;
    virtual ~c_anime_cmd() = default;
    c_anime_cmd(const c_anime_cmd&) = delete;
    c_anime_cmd& operator=(const c_anime_cmd&) = delete;
    virtual void execute(Pic& /*picture*/, CBrushEngine& /*engine*/) {}
};

class cac_stroke : public c_anime_cmd {
public:
    struct c_point {
        float x = 0, y = 0, pressure = 0;
        std::int32_t w = 0;
    };
    // Fewer than three points replay as nothing; otherwise pen down, moves
    // and pen up with the engine's current brush, tool and colour.
    void execute(Pic& picture, CBrushEngine& engine) override;
    owned_ptrvector<c_point> points;
};

class cac_be_begin_paint : public c_anime_cmd {
public:
    explicit cac_be_begin_paint(std::int16_t tool) : tool(tool) {}
    void execute(Pic& picture, CBrushEngine& engine) override;
    std::int16_t tool;
};

class cac_be_end_paint : public c_anime_cmd {
public:
    void execute(Pic& picture, CBrushEngine& engine) override;
};

class cac_set_command : public c_anime_cmd {
public:
    explicit cac_set_command(std::int32_t id) : id(id) {}
    void execute(Pic& picture, CBrushEngine& engine) override;
    std::int32_t id;
};

// The picture's recorder when the picture records; null otherwise (always,
// today). Every feeding hook asks this first.
i_anime_logger* recording_logger(const CPicture* picture);

class c_anime_logger : public i_anime_logger {
public:
    c_anime_logger() = default;
    c_anime_logger(const c_anime_logger&) = delete;
    c_anime_logger& operator=(const c_anime_logger&) = delete;

    // The first point's pressure is not kept (stored as 0), nor the last's.
    void begin_stroke(double x, double y, double pressure, int w) override;
    void add_point(double x, double y, double pressure, int w) override;
    void end_stroke(double x, double y, double pressure, int w) override;
    void begin_paint(std::int16_t tool) override;
    void end_paint() override;
    void set_command(int id) override;
    // Only onto a Pic; the recording flag is clear while the items run.
    void replay(CPicture* picture, CBrushEngine* engine) override;

    owned_ptrvector<c_anime_cmd> commands;  // in recording order
    std::unique_ptr<cac_stroke> current_stroke;
};

}  // namespace paint
