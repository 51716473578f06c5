// The roots of every panel object and dialog form object.
//
// Each side panel and each modal dialog is two classes:
//   - a layout class T<Name>ObjectBase that builds the controls of one form
//     or panel and nothing else (see the layouts in src/panels and
//     src/dialogs), and
//   - a hand-written T<Name>Object derived from it that binds the controls
//     to settings, documents, brushes and colours and handles their events.
//
// Both rest on TFPObject and TFPUIObject, which give the application two
// hooks to call on any such object without knowing its kind.
//
// The layout pattern, which every layout class follows:
//   - fields, in order: the root (a TForm for a dialog, a TPanel for a
//     panel), then one pointer per generated control in creation order;
//     every field is null until the builder sets it;
//   - the constructor (the builder) creates the root without an owner, then
//     each control without an owner, parented to the root (or to the group
//     box or sub-panel holding it), with its designed caption and bounds;
//     buttons get their modal results, combo boxes their fixed items;
//   - the builder wires no events and sets no values, ranges or bindings:
//     the owner does that afterwards through the fields;
//   - the destructor deletes the root when it is not null (the root deletes
//     every child control with it) and sets the field to null; an owner that
//     took the root away first clears the field, and nothing is deleted.
#pragma once

#include "platform/vcl/classes.h"

class TFPObject : public TObject {
public:
    ~TFPObject() override = default;
    // Called by the application's budgeted idle phase. budget points at the
    // milliseconds left in the phase (an object that spends time may lower
    // it); done at the idle "done" flag (an object that wants another pass
    // at once clears it). Does nothing unless overridden.
    virtual void idle_update(int* budget, bool* done)
    {
        (void)budget;
        (void)done;
    }
};

class TFPUIObject : public TFPObject {
public:
    // Called by the tool data with its current tool sub-mode when it hands
    // out a tool's option panel; tool-option objects press the mode button
    // whose tag equals mode. Does nothing unless overridden.
    virtual void select_mode(int mode) { (void)mode; }
};
