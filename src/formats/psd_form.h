// The progress window every document reader and writer shows while it
// works: a caption, one line of text and a bar. Reading and writing run on
// the user-interface thread without pumping messages, so callers repaint
// explicitly after each change.
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {

class PsdForm {
public:
    PsdForm() = default;
    virtual ~PsdForm() = default;
    PsdForm(const PsdForm&) = delete;
    PsdForm& operator=(const PsdForm&) = delete;

    void set_position(int position) { position_ = position; }
    int position() const { return position_; }
    void set_min(int value) { min_ = value; }
    void set_max(int value) { max_ = value; }
    int min() const { return min_; }
    int max() const { return max_; }
    void set_caption(const AnsiString& text) { caption_ = text; }
    const AnsiString& caption() const { return caption_; }
    void set_label(const AnsiString& text) { label_ = text; }
    const AnsiString& label_text() const { return label_; }
    void repaint_bar() {}
    void repaint_label() {}
    void repaint_window() {}

private:
    int position_ = 0, min_ = 0, max_ = 100;
    AnsiString caption_, label_;
};

}  // namespace paint
