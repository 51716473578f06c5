// Controls of the class library: TControl, the windowed TWinControl with its
// lazily created window, TCustomControl with a canvas, and the windowless
// TGraphicControl that draws on its parent.
//
// Messages reach a control through WndProc (which subclasses override and
// pass on with the inherited call), then Dispatch, which turns them into
// the virtual handlers (MouseDown, KeyDown, Paint, ...) and events, then
// DefaultHandler. A windowed parent forwards every mouse message over a
// graphic child to that child (in the child's coordinates), and after a
// button-down keeps sending them to it until the last button comes up; when
// the parent loses the capture meanwhile the child gets WM_CAPTURECHANGED.
//
// Drag and drop between controls (drag_drop.cpp): a control whose DragMode
// is automatic starts a drag on a left press, after the press (or double
// click) has reached the control's own handlers. The drag begins once the
// pointer has moved a few pixels; from then on the source's mouse messages
// belong to the drag: the control under the pointer hears OnDragOver with
// enter, move and leave and answers Accept, the cursor shows the drag or
// the no-drop shape, and the release sends a leave and then OnDragDrop to
// an accepting target. OnEndDrag tells the source how it ended. Escape or
// a lost capture cancels.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/user/message_queue.h"
#include "platform/vcl/classes.h"
#include "platform/vcl/canvas.h"

class TWinControl;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char& key)>;

enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TStartDragEvent = std::function<void(TObject* sender)>;
using TDragOverEvent =
    std::function<void(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int x, int y)>;
// The target is null when the drag was cancelled or nobody accepted it.
using TEndDragEvent = std::function<void(TObject* sender, TObject* target, int x, int y)>;
// The cursors of a drag: over a target that accepts, and over anything else.
constexpr int crDrag = -12, crNoDrop = -13;

// The shift state of a mouse message's key flags (Alt from the key state).
TShiftState shift_from_keys(WPARAM keys);
// The shift state of the keyboard now.
TShiftState keyboard_shift_state();

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    // Controls constructed and not yet destroyed (a leak check for tests).
    static int live_count();

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }
    // The client lies below the top inset (a form's menu bar).
    virtual TRect ClientRect() const { return TRect(0, 0, width_, std::max(0, height_ - top_inset())); }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int v) { SetWidth(v + width_ - ClientWidth()); }
    void SetClientHeight(int v) { SetHeight(v + height_ - ClientHeight()); }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible with every parent up to a shown form.
    virtual bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    AnsiString Caption() const { return caption_; }
    virtual void SetCaption(const AnsiString& caption);
    TFont* Font() { return &font_; }
    AnsiString ClassName() const { return class_name_; }

    TPoint ClientToScreen(const TPoint& p) const;
    TPoint ScreenToClient(const TPoint& p) const;
    virtual void Invalidate();
    virtual void Update();
    void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront();

    LRESULT Perform(UINT message, WPARAM wparam, LPARAM lparam);
    virtual void WndProc(TMessage& message);
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    TNotifyEvent OnClick, OnDblClick, OnResize;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    AnsiString Hint;
    bool ShowHint = false;
    int Cursor = 0;

    // Drag and drop between controls.
    TDragMode DragMode = dmManual;
    int DragCursor = crDrag;
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    // Starts a drag from this control at once, or once the pointer has
    // moved more than threshold pixels (-1: the default 5) from where it
    // is now. Nothing while another drag runs.
    void BeginDrag(bool immediate, int threshold = -1);
    // Ends this control's drag: a drop on the target under the pointer, or
    // a cancel.
    void EndDrag(bool drop);
    // True from BeginDrag until the drag ends, while this is its source.
    bool Dragging() const;

protected:
    // The drag's events; each calls its handler. DragOver accepts when
    // there is an OnDragOver handler and it leaves accept set.
    virtual void DoStartDrag();
    virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
    virtual void DragDrop(TObject* source, int x, int y);
    virtual void DoEndDrag(TObject* target, int x, int y);
    friend struct drag_events;

    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Resize();
    // The strip along the top that counts in Height but not in the client
    // (a form's menu bar); client coordinates start below it.
    virtual int top_inset() const { return 0; }
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() { Invalidate(); }
    void RequestAlign();

    friend class TWinControl;
    AnsiString class_name_ = "TControl";
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    TAlign align_ = alNone;
    TColor color_ = clBtnFace;
    AnsiString caption_;
    TFont font_;
    bool clicked_ = false;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // Makes the window (and the windows of the parents first) on first use.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded() { Handle(); }
    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(std::size_t(index)); }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // The topmost shown, enabled child (windowed or not) at a client point.
    TControl* ControlAtPos(const TPoint& p, bool allow_disabled = false) const;
    // The control whose window this is, or null.
    static TWinControl* FromHandle(HWND handle);

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void SetCaption(const AnsiString& caption) override;
    void Invalidate() override;
    void Update() override;
    virtual void SetFocus();
    bool Focused() const;
    virtual bool CanFocus() const;
    // Lays out the aligned children (top, bottom, left, right, then client).
    virtual void AlignControls();
    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    void PaintTo(HDC dc, int x, int y);

    bool TabStop = false;
    // Forms: key events go to the form before the focused control.
    bool KeyPreview = false;
    bool DoubleBuffered = false;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter, OnExit;

protected:
    virtual void CreateParams(window_create& params);
    virtual void CreateHandle();
    virtual void DestroyHandle();
    // Paints the window's own content; the default lets the window system
    // handle WM_PAINT for the context.
    virtual void PaintWindow(HDC dc);
    void PaintControls(HDC dc, const RECT& area);
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void DoEnter();
    virtual void DoExit();
    bool realigning_ = false;
    std::vector<TControl*> controls_;   // back to front

private:
    friend class TControl;
    void MainWndProc(TMessage& message);
    void paint_handler(TMessage& message);
    bool forward_mouse(TMessage& message);
    void read_bounds_from_window();
    HWND handle_ = nullptr;
    TControl* mouse_control_ = nullptr;  // graphic child that holds the mouse
};

// A windowed control that paints itself on its canvas in Paint.
// A canvas on a control's window (a graphic control: its part of the
// parent's window), made on demand and freed when the application goes
// idle. Without a window it measures text on a memory context.
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* control) : control_(control) {}
    ~TControlCanvas() override;
    void FreeHandle();
    // Frees every control canvas's context (idle).
    static void free_all();

protected:
    void CreateHandle() override;

private:
    TControl* control_;
    HWND window_ = nullptr;
};

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas() { return &canvas_; }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;

private:
    TControlCanvas canvas_;
};

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* Canvas() { return &canvas_; }
    void Dispatch(TMessage& message) override;

protected:
    virtual void Paint() {}

private:
    TControlCanvas canvas_;
};
