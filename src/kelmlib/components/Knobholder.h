// TKnobParamValueHolder: the value behind one handle of the knob control, a number between a minimum
// and a maximum with the texts that describe it, a working, muted or disabled state, an automation
// flag, the handle's rectangle in the control and the settings that say how the mouse, the wheel and
// the keys change it. A knob owns two: KnobVal (the knob, or a slider's thumb) and TrackVal (the
// slider's track).
//
// The holder is portable: it reaches its knob through vKnobHolderSite. The class library's types of
// its settings appear here in portable form: the pop-up menu as a pointer to the (declared) class, the
// cursors as the 16-bit numbers TCursor is, and the shift state that starts a drag as its members' bits
// (bit n for member n of the class library's shift state: Shift 0, Alt 1, Ctrl 2, Left 3, Right 4,
// Middle 5); the knob's unit converts them (KnobShiftBits, KnobShiftState).
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/Classes.h"
#include "kelmlib/base/Vgeom.h"

#include <climits>
#include <cstdint>
#include <functional>

class TPopupMenu;
struct TPublishedTable;

enum TKnobParamID : uint8_t { kpiNone, kpiKnobVal, kpiTrackVal };
enum KNOBSTATETYPE : uint8_t { knobWorked, knobMuted, knobDisabled };
// When the wheel changes a value: never, while the pointer is over its handle, always.
enum WHEELACEPTTYPE : uint8_t { watNone, watHotTracked, watAlways };
// The pointer axis that counts in a drag.
enum MOUSEXYDEPENDENCY : uint8_t { mdX, mdY };
// How a handle looks: normal, under the pointer, pressed.
enum KNOBPARAMSTATE : uint8_t { kpsNormal, kpsHotTracked, kpsPressed };

// The shift-state members that a drag starts with, as bits by the class library's member numbers.
using TKnobShiftBits = uint8_t;
// The class library's cursor numbers (crNone is -1).
using TKnobCursor = int16_t;
constexpr TKnobCursor knobCursorNone = -1;

class TKnobParamValueHolder;

// What a holder asks of its knob.
class vKnobHolderSite {
public:
    // Draw the whole control again.
    virtual void HolderRedraw() = 0;
    // The holder's value changed: show it.
    virtual void HolderValueChanged(TKnobParamValueHolder& holder) = 0;
    // Prepare the pictures again (the direction of the values changed).
    virtual void HolderPicturesChanged() = 0;
    // Draw the holder's handle again.
    virtual void HolderHandleChanged(TKnobParamValueHolder& holder) = 0;
    // The holder's look changed: show the picture strip of the state.
    virtual void HolderStateChanged(TKnobParamValueHolder& holder, KNOBPARAMSTATE state) = 0;
    // The holder was given a pop-up menu (or none): the knob asks to hear when it goes.
    virtual void HolderMenuChanged(TPopupMenu* menu) = 0;
    // The parts of the track before its first and after its last position (fractions).
    virtual double TrackBegOff() const = 0;
    virtual double TrackEndOff() const = 0;

protected:
    ~vKnobHolderSite() = default;
};

using TKnobValueEvent = std::function<void(TKnobParamValueHolder* Sender, double& Value)>;
using TKnobStateEvent = std::function<void(TKnobParamValueHolder* Sender, KNOBSTATETYPE& State)>;
using TKnobDescribeEvent = std::function<void(TKnobParamValueHolder* Sender, AnsiString& Hint, double Value)>;
using TKnobAutomatedEvent = std::function<void(TKnobParamValueHolder* Sender, bool& IsAutomated)>;

// A handle's rectangle in the knob's client area; a left of INT_MAX means none.
using vKnobRect = vRect<int>;
constexpr int knobNoRect = INT_MAX;

class TKnobParamValueHolder {
    using H = TKnobParamValueHolder;

public:
    // The site is the owning knob (null: nothing is shown), id the holder's identity in it.
    explicit TKnobParamValueHolder(vKnobHolderSite* site = nullptr, TKnobParamID id = kpiNone);
    TKnobParamValueHolder(const TKnobParamValueHolder&) = delete;
    TKnobParamValueHolder& operator=(const TKnobParamValueHolder&) = delete;

    // The published properties with their defaults, for the component stream (defined in the
    // knob's Windows unit).
    static const TPublishedTable& ClassPublished();

    // Reading asks OnGetExtValue, whose answer becomes the stored value. Setting does nothing while
    // disabled; otherwise the value is held to Min..Max and, when it differs, OnValueChanging may
    // change it before UpdateValue.
    double GetValue();
    void SetValue(const double& value);
    // Stores the value, makes the hint and has the knob show it; false when it is the stored one.
    bool UpdateValue(double value);
    // The stored value, without asking OnGetExtValue.
    double StoredValue() const { return value_; }

    double GetMin() const { return min_; }
    void SetMin(const double& value);
    double GetMax() const { return max_; }
    void SetMax(const double& value);
    double GetStep() const { return step_; }
    void SetStep(const double& value);
    float GetWheelSpeedMultiplier() const { return wheelSpeedMultiplier_; }
    void SetWheelSpeedMultiplier(const float& value) { wheelSpeedMultiplier_ = value; }
    AnsiString GetFormat() const { return format_; }
    void SetFormat(const AnsiString& value) { format_ = value; }
    AnsiString GetMaxStr() const { return maxStr_; }
    void SetMaxStr(const AnsiString& value) { maxStr_ = value; }
    AnsiString GetMinStr() const { return minStr_; }
    void SetMinStr(const AnsiString& value) { minStr_ = value; }
    AnsiString GetMidStr() const { return midStr_; }
    void SetMidStr(const AnsiString& value) { midStr_ = value; }
    AnsiString GetDisableHint() const { return disableHint_; }
    void SetDisableHint(const AnsiString& value) { disableHint_ = value; }
    AnsiString GetMuteHint() const { return muteHint_; }
    void SetMuteHint(const AnsiString& value) { muteHint_ = value; }
    TKnobParamID GetSubstParamID() const { return substParamID_; }
    void SetSubstParamID(const TKnobParamID& value) { substParamID_ = value; }
    // Reading lets OnGetIsAutomated change the flag. Setting a different flag goes to OnSetIsAutomated
    // when there is one (which keeps it: the holder does not), else is stored; the knob redraws.
    bool GetIsAutomated();
    void SetIsAutomated(const bool& value);
    bool GetInverted() const { return inverted_; }
    void SetInverted(const bool& value);
    // A different state goes through OnStateChanging, is stored, makes the hint and redraws; true when
    // the state changed.
    KNOBSTATETYPE GetStateType() const { return stateType_; }
    bool SetStateType(const KNOBSTATETYPE& value);
    WHEELACEPTTYPE GetWheelAccept() const { return wheelAccept_; }
    void SetWheelAccept(const WHEELACEPTTYPE& value) { wheelAccept_ = value; }
    bool GetDirectMouseDepend() const { return directMouseDepend_; }
    void SetDirectMouseDepend(const bool& value) { directMouseDepend_ = value; }
    bool GetAutoHint() const { return autoHint_; }
    void SetAutoHint(const bool& value) { autoHint_ = value; }
    bool GetAllowChangeByKeyboard() const { return allowChangeByKeyboard_; }
    void SetAllowChangeByKeyboard(const bool& value) { allowChangeByKeyboard_ = value; }
    bool GetAllowHilightHotTrack() const { return allowHilightHotTrack_; }
    void SetAllowHilightHotTrack(const bool& value);
    TPopupMenu* GetPopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* const& value);
    TKnobShiftBits GetShiftStateToChange() const { return shiftStateToChange_; }
    void SetShiftStateToChange(const TKnobShiftBits& value) { shiftStateToChange_ = value; }
    int16_t GetMouseSensibility() const { return mouseSensibility_; }
    void SetMouseSensibility(const int16_t& value) { mouseSensibility_ = value; }
    MOUSEXYDEPENDENCY GetMouseXYDependency() const { return mouseXYDependency_; }
    void SetMouseXYDependency(const MOUSEXYDEPENDENCY& value) { mouseXYDependency_ = value; }
    TKnobCursor GetCursorForChange() const { return cursorForChange_; }
    void SetCursorForChange(const TKnobCursor& value) { cursorForChange_ = value; }
    TKnobCursor GetCursor() const { return cursor_; }
    void SetCursor(const TKnobCursor& value) { cursor_ = value; }

    // 0, 100 and 0 to start with.
    TProperty<H, double, &H::GetMin, &H::SetMin> Min{this};
    TProperty<H, double, &H::GetMax, &H::SetMax> Max{this};
    TProperty<H, double, &H::GetValue, &H::SetValue> Value{this};
    // 1 and 1.
    TProperty<H, double, &H::GetStep, &H::SetStep> Step{this};
    TProperty<H, float, &H::GetWheelSpeedMultiplier, &H::SetWheelSpeedMultiplier> WheelSpeedMultiplier{this};
    // The value in the hint: printf style, one floating conversion ("%.0f"); a format that is not
    // that prints the value plainly.
    TProperty<H, AnsiString, &H::GetFormat, &H::SetFormat> Format{this};
    // The hints at the maximum, the minimum and the exact middle ("Max", "Min", "Mid"), and in the
    // disabled and the muted state ("Disabled", "Muted"); an empty one is not used.
    TProperty<H, AnsiString, &H::GetMaxStr, &H::SetMaxStr> MaxStr{this};
    TProperty<H, AnsiString, &H::GetMinStr, &H::SetMinStr> MinStr{this};
    TProperty<H, AnsiString, &H::GetMidStr, &H::SetMidStr> MidStr{this};
    TProperty<H, AnsiString, &H::GetDisableHint, &H::SetDisableHint> DisableHint{this};
    TProperty<H, AnsiString, &H::GetMuteHint, &H::SetMuteHint> MuteHint{this};
    // The other holder of the knob that takes this one's input; kpiNone to start with.
    TProperty<H, TKnobParamID, &H::GetSubstParamID, &H::SetSubstParamID> SubstParamID{this};
    TProperty<H, bool, &H::GetIsAutomated, &H::SetIsAutomated> IsAutomated{this};
    // The value grows the other way; false.
    TProperty<H, bool, &H::GetInverted, &H::SetInverted> Inverted{this};
    TProperty<H, KNOBSTATETYPE, &H::GetStateType, &H::SetStateType> StateType{this};
    // watHotTracked.
    TProperty<H, WHEELACEPTTYPE, &H::GetWheelAccept, &H::SetWheelAccept> WheelAccept{this};
    // A drag sets the value from the pointer's place (true), or moves it with the pointer's movement.
    TProperty<H, bool, &H::GetDirectMouseDepend, &H::SetDirectMouseDepend> DirectMouseDepend{this};
    // Keep a hint text; true.
    TProperty<H, bool, &H::GetAutoHint, &H::SetAutoHint> AutoHint{this};
    // Stored with the form; true. No input reads it.
    TProperty<H, bool, &H::GetAllowChangeByKeyboard, &H::SetAllowChangeByKeyboard> AllowChangeByKeyboard{
        this};
    // The hot-tracked strip may show; true.
    TProperty<H, bool, &H::GetAllowHilightHotTrack, &H::SetAllowHilightHotTrack> AllowHilightHotTrack{this};
    // Opened by a right click that starts no drag; forgotten when it goes (MenuRemoved).
    TProperty<H, TPopupMenu*, &H::GetPopupMenu, &H::SetPopupMenu> PopupMenu{this};
    // The buttons and keys a drag starts with (bits, see above); none to start with.
    TProperty<H, TKnobShiftBits, &H::GetShiftStateToChange, &H::SetShiftStateToChange> ShiftStateToChange{
        this};
    // Pixels of movement for the whole range in movement mode; 100.
    TProperty<H, int16_t, &H::GetMouseSensibility, &H::SetMouseSensibility> MouseSensibility{this};
    // mdY.
    TProperty<H, MOUSEXYDEPENDENCY, &H::GetMouseXYDependency, &H::SetMouseXYDependency> MouseXYDependency{
        this};
    // The cursor during a drag (knobCursorNone hides the pointer) and over the handle; 0.
    TProperty<H, TKnobCursor, &H::GetCursorForChange, &H::SetCursorForChange> CursorForChange{this};
    TProperty<H, TKnobCursor, &H::GetCursor, &H::SetCursor> Cursor{this};

    TKnobValueEvent OnValueChanging;
    TKnobStateEvent OnStateChanging;
    TKnobDescribeEvent OnDescribeValue;
    TKnobValueEvent OnGetExtValue;
    TKnobAutomatedEvent OnGetIsAutomated;
    TKnobAutomatedEvent OnSetIsAutomated;

    // The hint, made again (with AutoHint): the muted or disabled text, else DescribeValue of the
    // stored value.
    void RecalcHint();
    // The hint last made.
    const AnsiString& GetHintText() const { return hint_; }
    // MinStr, MaxStr or MidStr when the value is exactly there and the text is not empty, else the
    // value printed with Format.
    AnsiString DescribeValue(double value) const;

    // The look of the handle; a change has the knob show the strip of the state.
    KNOBPARAMSTATE GetState() const { return state_; }
    void SetState(KNOBPARAMSTATE state);

    // The value for a pointer position relative to the holder's rectangle (not held to the range):
    // the track's maps its offsets-less length to the range, the knob's gives Min (Max inverted).
    // The stored value when there is nothing to map onto.
    double PixPosInRectToValue(int x, int y) const;

    TKnobParamID GetParamID() const { return id_; }
    void SetParamID(TKnobParamID id) { id_ = id; }
    vKnobRect GetRect() const { return rect_; }
    void SetRect(const vKnobRect& rect) { rect_ = rect; }
    void ClearRect() { rect_.left = knobNoRect; }
    bool HasRect() const { return rect_.left != knobNoRect; }
    // Inside the rectangle, its right and bottom edges excluded.
    bool RectContains(int x, int y) const;
    vKnobHolderSite* GetSite() const { return site_; }
    // A component is going: the pop-up menu is forgotten when it is that one.
    void MenuRemoved(const void* component);

private:
    vKnobHolderSite* site_;
    TKnobParamID id_;
    double min_ = 0;
    double max_ = 100;
    double value_ = 0;
    double step_ = 1;
    float wheelSpeedMultiplier_ = 1;
    AnsiString format_{"%.0f"};
    AnsiString maxStr_{"Max"};
    AnsiString minStr_{"Min"};
    AnsiString midStr_{"Mid"};
    AnsiString disableHint_{"Disabled"};
    AnsiString muteHint_{"Muted"};
    TKnobParamID substParamID_ = kpiNone;
    bool automated_ = false;
    bool inverted_ = false;
    KNOBSTATETYPE stateType_ = knobWorked;
    WHEELACEPTTYPE wheelAccept_ = watHotTracked;
    bool directMouseDepend_ = true;
    bool autoHint_ = true;
    bool allowChangeByKeyboard_ = true;
    bool allowHilightHotTrack_ = true;
    TPopupMenu* popupMenu_ = nullptr;
    TKnobShiftBits shiftStateToChange_ = 0;
    int16_t mouseSensibility_ = 100;
    MOUSEXYDEPENDENCY mouseXYDependency_ = mdY;
    TKnobCursor cursorForChange_ = 0;
    TKnobCursor cursor_ = 0;

    vKnobRect rect_{knobNoRect, 0, 0, 0};
    AnsiString hint_;
    KNOBPARAMSTATE state_ = kpsNormal;

    void Redraw();
};
