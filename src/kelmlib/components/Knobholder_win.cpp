// The knob value holder's published properties, for the component stream: it is stored as a
// sub-object of its knob ("KnobVal.Min" ...). The stream has no floating-point kind, so the range,
// the value, the step, the wheel's multiplier are not in the table.
#include "classlib/win/Menus.h"
#include "classlib/win/Published.h"
#include "kelmlib/components/Knobholder.h"
#include "kelmlib/components/TKnob_win.h"

// Builds, on the first call, the one table describing the holder's properties and returns that
// same table on every later call. The name arrays, the property list and the table are static
// because the returned reference, and what the table draws on, must outlive the call. Each entry
// ties a property name to a getter and, PopupMenu apart, a setter, given as template arguments, so
// the list is bound to no particular holder. The defaults are only declared here; this function
// assigns none of them to a holder.
const TPublishedTable& TKnobParamValueHolder::ClassPublished()
{
    using H = TKnobParamValueHolder;
    using P = TPublish<H, H>;
    // The enum entries below receive these strings without the values they stand for, so a name's
    // position is what ties it to its enumerator; keep the order when adding one.
    static const char* const paramNames[] = {"kpiNone", "kpiKnobVal", "kpiTrackVal"};
    static const char* const stateNames[] = {"knobWorked", "knobMuted", "knobDisabled"};
    static const char* const wheelNames[] = {"watNone", "watHotTracked", "watAlways"};
    static const char* const axisNames[] = {"mdX", "mdY"};
    // The set passes through KnobShiftState on reading and KnobShiftBits on writing, so those two
    // conversions must undo each other.
    static const char* const shiftNames[] = {"ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle"};
    static const TPublishedProp props[] = {
        P::Str<&H::GetFormat, &H::SetFormat>("Format").Default("%.0f"),
        P::Str<&H::GetMaxStr, &H::SetMaxStr>("MaxStr").Default("Max"),
        P::Str<&H::GetMinStr, &H::SetMinStr>("MinStr").Default("Min"),
        P::Str<&H::GetMidStr, &H::SetMidStr>("MidStr").Default("Mid"),
        P::Str<&H::GetDisableHint, &H::SetDisableHint>("DisableHint").Default("Disabled"),
        P::Str<&H::GetMuteHint, &H::SetMuteHint>("MuteHint").Default("Muted"),
        P::Enum<&H::GetSubstParamID, &H::SetSubstParamID>("SubstParamID", paramNames).Default(kpiNone),
        P::Bool<&H::GetIsAutomated, &H::SetIsAutomated>("IsAutomated").Default(false),
        P::Bool<&H::GetInverted, &H::SetInverted>("Inverted").Default(false),
        P::Enum<&H::GetStateType, &H::SetStateType>("StateType", stateNames).Default(knobWorked),
        P::Enum<&H::GetWheelAccept, &H::SetWheelAccept>("WheelAccept", wheelNames).Default(watHotTracked),
        P::Bool<&H::GetDirectMouseDepend, &H::SetDirectMouseDepend>("DirectMouseDepend").Default(true),
        P::Bool<&H::GetAutoHint, &H::SetAutoHint>("AutoHint").Default(true),
        P::Bool<&H::GetAllowChangeByKeyboard, &H::SetAllowChangeByKeyboard>("AllowChangeByKeyboard")
            .Default(true),
        P::Bool<&H::GetAllowHilightHotTrack, &H::SetAllowHilightHotTrack>("AllowHilightHotTrack")
            .Default(true),
        P::Ref<[](H& h) {
            // reinterpret_cast leaves the address unchanged, so this relies on the TComponent part
            // lying at the very start of a TPopupMenu.
            return reinterpret_cast<TComponent*>(static_cast<TPopupMenu*>(h.GetPopupMenu()));
        }>("PopupMenu"),
        P::SetOf<[](H& h) { return KnobShiftState(h.GetShiftStateToChange()); },
                 [](H& h, TShiftState s) { h.SetShiftStateToChange(KnobShiftBits(s)); }>("ShiftStateToChange",
                                                                                         shiftNames)
            .Default(0),
        P::Int<&H::GetMouseSensibility, &H::SetMouseSensibility>("MouseSensibility").Default(100),
        P::Enum<&H::GetMouseXYDependency, &H::SetMouseXYDependency>("MouseXYDependency", axisNames)
            .Default(mdY),
        P::Int<&H::GetCursorForChange, &H::SetCursorForChange>("CursorForChange")
            .Idents(CursorIdents())
            .Default(crDefault),
        P::Int<&H::GetCursor, &H::SetCursor>("Cursor").Idents(CursorIdents()).Default(crDefault),
    };
    static const TPublishedTable table{"TKnobParamValueHolder", nullptr, props};
    return table;
}
