// The progress window every document reader and writer shows while it
// works: a stay-on-top window with one line of text and a bar. Reading and
// writing run on the user-interface thread without pumping messages, so
// callers repaint explicitly after each change, and a repaint puts the
// window's new pixels on the screen at once.
#pragma once

#include "platform/core/ansi_string.h"

class TForm;
class TLabel;
class TProgressBar;

namespace paint {

class PsdForm {
public:
    // Makes the window and shows it, captioned "ToolForm" until a reader or
    // writer sets its own caption.
    PsdForm();
    virtual ~PsdForm();
    PsdForm(const PsdForm&) = delete;
    PsdForm& operator=(const PsdForm&) = delete;

    void set_position(int position);
    int position() const;
    void set_min(int value);
    void set_max(int value);
    int min() const;
    int max() const;
    void set_caption(const AnsiString& text);
    AnsiString caption() const;
    void set_label(const AnsiString& text);
    AnsiString label_text() const;
    void repaint_bar();
    void repaint_label();
    void repaint_window();
    // Whether the bar has moved by a pixel since the bar or the window was
    // last repainted. A reader of thousands of small layers repaints only
    // then: a repaint costs more than an empty layer.
    bool bar_moved() const;

    TForm* window() const { return window_; }
    TLabel* label() const { return label_; }
    TProgressBar* bar() const { return bar_; }

private:
    // The bar's filled width in pixels at the position.
    int bar_pixels() const;

    TForm* window_;
    TLabel* label_;
    TProgressBar* bar_;
    int painted_pixels_ = -1;
};

}  // namespace paint
