// Two class-library subclasses with a single change each: a panel without
// bevels and a scroll box that paints nothing of its own (its children
// cover it).
#pragma once

#include "platform/vcl/panel.h"
#include "platform/vcl/scroll_box.h"

namespace paint {

class TPanel2 : public TPanel {
public:
    explicit TPanel2(TComponent* owner);
};

}  // namespace paint

class TScrollBox2 : public TScrollBox {
public:
    explicit TScrollBox2(TComponent* owner);

protected:
    void PaintWindow(HDC dc) override;
};
