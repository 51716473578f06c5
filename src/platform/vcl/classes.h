// The class library's base classes: TObject, TPersistent, TComponent with
// ownership, event types, points and rectangles, shift states and messages.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/ansi_string.h"
#include "platform/core/win_types.h"

class TObject {
public:
    // Virtual, so that deleting through a base pointer, as ~TComponent does with its components,
    // runs the derived destructor.
    virtual ~TObject() = default;
};

class TPersistent : public TObject {};

using TNotifyEvent = std::function<void(TObject* sender)>;

// Owners delete the components they own when they go; a component that goes
// first leaves its owner's list.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return int(components_.size()); }
    // at() throws std::out_of_range for a bad index; a negative one turns into a huge unsigned
    // value and throws too.
    TComponent* Components(int index) const { return components_.at(std::size_t(index)); }
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // True while the destructor runs (owned components check it).
    bool Destroying() const { return destroying_; }

    AnsiString Name;
    int Tag = 0;

protected:
    bool destroying_ = false;

private:
    TComponent* owner_ = nullptr;
    // In order of insertion. The destructor takes components from the back, so later ones go
    // before those they may depend on.
    std::vector<TComponent*> components_;
};

struct TPoint {
    int x = 0, y = 0;
    TPoint() = default;
    TPoint(int x_, int y_) : x(x_), y(y_) {}
    friend bool operator==(const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }
};

// A half-open rectangle: Left and Top belong to it, Right and Bottom do not. TRect(2, 3, 10, 8) is
// 8 wide and 5 high; it contains (2, 3) but not (10, 8). Nothing orders the edges, so Width and
// Height can be negative, and such a rectangle contains no point.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    TRect() = default;
    TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(const TPoint& p) const { return p.x >= Left && p.x < Right && p.y >= Top && p.y < Bottom; }
    friend bool operator==(const TRect& a, const TRect& b)
    {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    }
};

inline TRect Rect(int l, int t, int r, int b) { return TRect(l, t, r, b); }
inline TPoint Point(int x, int y) { return TPoint(x, y); }

struct TSize {
    int cx = 0, cy = 0;
};

// One bit per flag, so that flags combine: Shift with the left button is 1 + 8 = 9.
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };

class TShiftState {
public:
    TShiftState() = default;
    // Not explicit, so a plain combination of flag bits converts by itself.
    TShiftState(unsigned bits) : bits_(bits) {}
    bool Contains(TShiftFlag f) const { return (bits_ & f) != 0; }
    TShiftState& operator<<(TShiftFlag f)
    {
        bits_ |= f;
        return *this;
    }
    // Takes a flag out; removing one that is not set changes nothing.
    TShiftState& operator>>(TShiftFlag f)
    {
        bits_ &= ~unsigned(f);
        return *this;
    }
    unsigned bits() const { return bits_; }
    friend bool operator==(TShiftState a, TShiftState b) { return a.bits_ == b.bits_; }

private:
    unsigned bits_ = 0;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// A window message as the class library's controls handle it.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    // Filled in by the handlers; MainWndProc's caller returns it to the window system.
    LRESULT Result = 0;
};
