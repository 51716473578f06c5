// Standard buttons and group boxes of the class library.
//
// A TButton clicked (mouse, Space, or Enter/Escape through its form as the
// default/cancel button) runs OnClick and then, when its ModalResult is not
// mrNone, hands that result to its form, which ends a modal loop with it.
// A TGroupBox frames its children under a caption.
#pragma once

#include "platform/vcl/controls.h"

class TForm;

// The form a control stands on (null when it stands on none).
TForm* GetParentForm(TControl* control);

class TButton : public TCustomControl {
public:
    explicit TButton(TComponent* owner);

    // The button Enter presses in its form (not while a memo has the keys);
    // drawn with a darker frame.
    bool Default() const { return default_; }
    void SetDefault(bool value);
    // The button Escape presses in its form.
    bool Cancel = false;
    int ModalResult = 0;

    void Click() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;

private:
    bool default_ = false;
    bool pressed_ = false;
};

class TGroupBox : public TCustomControl {
public:
    explicit TGroupBox(TComponent* owner);

protected:
    void Paint() override;
};
