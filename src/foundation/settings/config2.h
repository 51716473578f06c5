// c_config2: the small second settings file, config/config2.cfg, holding
// the key "layer_opacity_display".
#pragma once

namespace paint {

class c_config2 {
public:
    c_config2() { clear(); }
    virtual ~c_config2() = default;

    void clear() { layer_opacity_display = 0; }
    // When config/config2.cfg exists, reads layer_opacity_display from it
    // (the current value is the default). A malformed value keeps the
    // current one and writes a debug line naming the key.
    void load();
    // Writes layer_opacity_display into config/config2.cfg.
    void save();

    int layer_opacity_display = 0;
};

// The one instance, created by the settings registry's load and deleted with
// the registry; null otherwise.
extern c_config2* config2;

}  // namespace paint
