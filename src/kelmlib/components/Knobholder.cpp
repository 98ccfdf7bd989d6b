/*
 * Holds one number within a range and turns user input into changes of it, telling the owning knob
 * through the site interface what to show again. SetValue filters and clamps a request, lets a
 * handler alter it and passes it to UpdateValue, which stores it, makes the hint and then notifies
 * the site. State changes take a similar path through their own handler. A null site is allowed:
 * values and hints still work, but nothing is shown.
 */
#include "kelmlib/components/Knobholder.h"

#include "classlib/core/Printfformat.h"
#include "kelmlib/components/Knobmath.h"

#include <cmath>
#include <cstdio>
#include <vector>

TKnobParamValueHolder::TKnobParamValueHolder(vKnobHolderSite* site, TKnobParamID id) : site_(site), id_(id)
{
    // Gives the hint its first text: the starting value 0 equals the minimum 0, so it reads "Min".
    RecalcHint();
}

void TKnobParamValueHolder::Redraw()
{
    if (site_)
        site_->HolderRedraw();
}

double TKnobParamValueHolder::GetValue()
{
    if (OnGetExtValue)
        OnGetExtValue(this, value_);
    return value_;
}

void TKnobParamValueHolder::SetValue(const double& value)
{
    // NaN compares false with everything, so it would pass both clamps and the equality test below
    // and be stored.
    if (stateType_ == knobDisabled || std::isnan(value))
        return;
    double v = value;
    if (v > max_)
        v = max_;
    if (v < min_)
        v = min_;
    if (v == value_)
        return;
    // The handler may rewrite v; if it puts the old value back, UpdateValue finds no difference
    // and nothing changes.
    if (OnValueChanging)
        OnValueChanging(this, v);
    UpdateValue(v);
}

bool TKnobParamValueHolder::UpdateValue(double value)
{
    if (value == value_)
        return false;
    value_ = value;
    RecalcHint();
    // Told last, so the site can already read the new value and hint.
    if (site_)
        site_->HolderValueChanged(*this);
    return true;
}

void TKnobParamValueHolder::SetMin(const double& value)
{
    if (value == min_)
        return;
    min_ = value;
    Redraw();
}

void TKnobParamValueHolder::SetMax(const double& value)
{
    if (value == max_)
        return;
    max_ = value;
    Redraw();
}

void TKnobParamValueHolder::SetStep(const double& value)
{
    if (value == step_)
        return;
    step_ = value;
    Redraw();
}

bool TKnobParamValueHolder::GetIsAutomated()
{
    if (OnGetIsAutomated)
        OnGetIsAutomated(this, automated_);
    return automated_;
}

void TKnobParamValueHolder::SetIsAutomated(const bool& value)
{
    if (value == GetIsAutomated())
        return;
    if (OnSetIsAutomated) {
        // The handler takes a non-const reference, so it gets a copy; what it writes there is
        // dropped.
        bool requested = value;
        OnSetIsAutomated(this, requested);
    } else {
        automated_ = value;
    }
    Redraw();
}

void TKnobParamValueHolder::SetInverted(const bool& value)
{
    if (value == inverted_)
        return;
    inverted_ = value;
    if (site_)
        site_->HolderPicturesChanged();
}

bool TKnobParamValueHolder::SetStateType(const KNOBSTATETYPE& value)
{
    if (value == stateType_)
        return false;
    KNOBSTATETYPE s = value;
    if (OnStateChanging)
        OnStateChanging(this, s);
    // Compared after the handler, which may have restored the current state; the result is then
    // false.
    const bool changed = s != stateType_;
    stateType_ = s;
    RecalcHint();
    Redraw();
    return changed;
}

void TKnobParamValueHolder::SetAllowHilightHotTrack(const bool& value)
{
    if (value == allowHilightHotTrack_)
        return;
    allowHilightHotTrack_ = value;
    if (site_)
        site_->HolderHandleChanged(*this);
}

void TKnobParamValueHolder::SetPopupMenu(TPopupMenu* const& value)
{
    popupMenu_ = value;
    if (site_)
        site_->HolderMenuChanged(value);
}

// Only addresses are compared, as TPopupMenu is merely declared here.
void TKnobParamValueHolder::MenuRemoved(const void* component)
{
    if (component && component == static_cast<const void*>(popupMenu_))
        popupMenu_ = nullptr;
}

void TKnobParamValueHolder::RecalcHint()
{
    if (!autoHint_)
        return;
    if (stateType_ == knobMuted)
        hint_ = muteHint_;
    else if (stateType_ == knobDisabled)
        hint_ = disableHint_;
    else
        hint_ = DescribeValue(value_);
}

AnsiString TKnobParamValueHolder::DescribeValue(double value) const
{
    if (value == min_ && !minStr_.IsEmpty())
        return minStr_;
    if (value == max_ && !maxStr_.IsEmpty())
        return maxStr_;
    // The match is exact: in 0..100, 50 gives "Mid", while 50.2 is printed as "50" with "%.0f".
    if (value == (max_ + min_) * 0.5 && !midStr_.IsEmpty())
        return midStr_;
    const char* format = format_.c_str();
    // Exactly one double is passed to snprintf, so a format with other conversions would read
    // arguments that don't exist.
    if (!IsSafePrintfFormat(format, "eEfFgGaA", 1))
        format = "%g";
    // The checked format's widths and precisions are bounded, so the text is too; measure it first.
    const int length = std::snprintf(nullptr, 0, format, value);
    if (length <= 0)
        return AnsiString();
    // One extra byte for the terminator: "37" has length 2 and needs 3.
    std::vector<char> text(size_t(length) + 1);
    std::snprintf(text.data(), text.size(), format, value);
    return AnsiString(text.data());
}

void TKnobParamValueHolder::SetState(KNOBPARAMSTATE state)
{
    if (state == state_)
        return;
    state_ = state;
    if (site_)
        site_->HolderStateChanged(*this, state);
}

double TKnobParamValueHolder::PixPosInRectToValue(int x, int y) const
{
    const bool alongX = mouseXYDependency_ == mdX;
    const double c = alongX ? x : y;
    const double span =
        HasRect() ? (alongX ? double(rect_.right) - rect_.left : double(rect_.bottom) - rect_.top) : 0.0;
    // Position and offsets are passed as 0, so x and y have no effect here.
    if (id_ != kpiTrackVal) // the knob's handle maps every position to its first value
        return PixPosToValue(0, span, 0, 0, min_, max_, inverted_, value_);
    const double beg = site_ ? site_->TrackBegOff() : 0.0;
    const double end = site_ ? site_->TrackEndOff() : 0.0;
    return PixPosToValue(c, span, beg, end, min_, max_, inverted_, value_);
}

bool TKnobParamValueHolder::RectContains(int x, int y) const
{
    // ClearRect resets only the left edge, so the other edges may be stale; HasRect is asked
    // first.
    return HasRect() && x >= rect_.left && x < rect_.right && y >= rect_.top && y < rect_.bottom;
}
