/*
 * Drives a TKnobParamValueHolder without a window. A RecordingSite takes the place of the knob and
 * turns the holder's callbacks into strings, so a test can compare the exact sequence of
 * notifications as well as the stored state. The tests assign through the holder's properties,
 * then look at StoredValue, GetHintText, the returned flags or the recorded calls. Several clear
 * the list after their set-up, so that just the step under test is compared. Holders built without
 * a site run the same logic with nobody to tell.
 */
#include "kelmlib/components/Knobholder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the holder asks of its knob.
struct RecordingSite : vKnobHolderSite {
    std::vector<std::string> calls;
    // Parts of the track's length cut off at its two ends; 0.1 takes a tenth of it. They are read
    // through TrackBegOff and TrackEndOff, so a test may set them after the holder is built.
    double begOff = 0, endOff = 0;

    void HolderRedraw() override { calls.push_back("redraw"); }
    void HolderValueChanged(TKnobParamValueHolder& holder) override
    {
        // Reads the value back from the holder during the callback, so the recorded number also
        // proves that the new value was stored before the site was told. The cast drops any
        // fraction.
        calls.push_back("value " + std::to_string(int(holder.StoredValue())));
    }
    void HolderPicturesChanged() override { calls.push_back("prepare"); }
    void HolderHandleChanged(TKnobParamValueHolder&) override { calls.push_back("handle"); }
    void HolderStateChanged(TKnobParamValueHolder&, KNOBPARAMSTATE state) override
    {
        calls.push_back("state " + std::to_string(int(state)));
    }
    void HolderMenuChanged(TPopupMenu*) override { calls.push_back("menu"); }
    double TrackBegOff() const override { return begOff; }
    double TrackEndOff() const override { return endOff; }
};

using Calls = std::vector<std::string>;

TEST(KnobHolder, Defaults)
{
    TKnobParamValueHolder h;
    EXPECT_EQ(double(h.Min), 0);
    EXPECT_EQ(double(h.Max), 100);
    EXPECT_EQ(double(h.Value), 0);
    EXPECT_EQ(double(h.Step), 1);
    EXPECT_EQ(float(h.WheelSpeedMultiplier), 1.0f);
    EXPECT_EQ(AnsiString(h.Format), "%.0f");
    EXPECT_EQ(TKnobParamID(h.SubstParamID), kpiNone);
    EXPECT_EQ(WHEELACEPTTYPE(h.WheelAccept), watHotTracked);
    EXPECT_EQ(MOUSEXYDEPENDENCY(h.MouseXYDependency), mdY);
    EXPECT_EQ(int16_t(h.MouseSensibility), 100);
    EXPECT_TRUE(bool(h.DirectMouseDepend));
    EXPECT_TRUE(bool(h.AllowHilightHotTrack));
    EXPECT_FALSE(h.HasRect());
    // The value 0 equals Min, so the hint is the text for the minimum and not the formatted "0".
    EXPECT_EQ(h.GetHintText(), "Min");
}

TEST(KnobHolder, SettingTheValueClampsAndShowsIt)
{
    RecordingSite site;
    TKnobParamValueHolder h(&site, kpiKnobVal);
    std::vector<double> seen;
    h.OnValueChanging = [&](TKnobParamValueHolder* sender, double& v) {
        EXPECT_EQ(sender, &h);
        // The handler sees the value after clamping: 150 arrives here as 100 and -5 as 0.
        seen.push_back(v);
    };
    h.Value = 150;
    EXPECT_EQ(h.StoredValue(), 100);
    h.Value = -5;
    EXPECT_EQ(h.StoredValue(), 0);
    h.Value = 0; // the stored value: no event
    EXPECT_EQ(seen, (std::vector<double>{100, 0}));
    EXPECT_EQ(site.calls, (Calls{"value 100", "value 0"}));
}

TEST(KnobHolder, AHandlerGivingBackTheStoredValueChangesNothing)
{
    RecordingSite site;
    TKnobParamValueHolder h(&site);
    h.Value = 20;
    site.calls.clear();
    // The handler gets the value by reference and may replace it. Putting back the stored 20 turns
    // the assignment of 70 into no change, so nothing is stored and the site hears nothing.
    h.OnValueChanging = [](TKnobParamValueHolder* sender, double& v) { v = sender->StoredValue(); };
    h.Value = 70;
    EXPECT_EQ(h.StoredValue(), 20);
    EXPECT_TRUE(site.calls.empty());
    // UpdateValue returns whether the stored value changed. The handler above is still installed
    // and would turn 30 into 20, yet 30 is stored, so this path does not ask OnValueChanging.
    EXPECT_FALSE(h.UpdateValue(20));
    EXPECT_TRUE(h.UpdateValue(30));
    EXPECT_EQ(h.GetHintText(), "30");
}

TEST(KnobHolder, DisabledTakesNothing)
{
    RecordingSite site;
    TKnobParamValueHolder h(&site);
    h.Value = 40;
    h.StateType = knobDisabled;
    // Cleared after the state change, so that whatever the switch to disabled reports is not
    // counted against the assignment below.
    site.calls.clear();
    bool fired = false;
    h.OnValueChanging = [&](TKnobParamValueHolder*, double&) { fired = true; };
    h.Value = 90;
    EXPECT_EQ(h.StoredValue(), 40);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(site.calls.empty());
    EXPECT_EQ(h.GetHintText(), "Disabled");
}

TEST(KnobHolder, ExternalValueReplacesTheStoredOne)
{
    TKnobParamValueHolder h;
    // Reading Value asks this handler, and its answer stays in the holder: StoredValue gives 64
    // afterwards although nothing was assigned.
    h.OnGetExtValue = [](TKnobParamValueHolder*, double& v) { v = 64; };
    EXPECT_EQ(double(h.Value), 64);
    EXPECT_EQ(h.StoredValue(), 64);
}

TEST(KnobHolder, HintTexts)
{
    // The special texts depend on the value and not on its printed form. 50 is the middle of
    // 0..100 and gives "Mid", while 99.6 prints as "100" through the default "%.0f" and does not
    // become "Max".
    struct Case {
        double value;
        const char* hint;
    } cases[] = {{0, "Min"}, {100, "Max"}, {50, "Mid"}, {37.4, "37"}, {99.6, "100"}};
    TKnobParamValueHolder h;
    for (const Case& c : cases) {
        h.Value = c.value;
        EXPECT_EQ(h.GetHintText(), c.hint) << c.value;
    }
    h.MidStr = ""; // an empty text is not used
    h.Value = 50;
    EXPECT_EQ(h.GetHintText(), "50");
    // One floating-point conversion with plain text around it is accepted, so 37.44 is printed
    // with one decimal and the unit.
    h.Format = "%.1f dB";
    h.Value = 37.44;
    EXPECT_EQ(h.GetHintText(), "37.4 dB");
}

TEST(KnobHolder, HostileFormatsPrintThePlainValue)
{
    TKnobParamValueHolder h;
    // None of these is used, because printf would look for another kind or number of arguments
    // than the one double, pad to a huge width, or find no complete conversion. Even "%lf" is
    // refused. The fallback keeps the fraction: the default format would print 38 and not 37.5.
    for (const char* format : {"%s", "%n", "%d", "%*f", "%999999999f", "%f %f", "%lf", "%"}) {
        h.Format = format;
        h.Value = 37.5;
        EXPECT_EQ(h.GetHintText(), "37.5") << format;
        // Moves the value away, so that the next round's 37.5 is a real change again and not an
        // assignment of the stored value.
        h.Value = 20;
    }
}

TEST(KnobHolder, MutedAndDisabledHints)
{
    RecordingSite site;
    TKnobParamValueHolder h(&site);
    h.Value = 37;
    site.calls.clear();
    EXPECT_TRUE(h.SetStateType(knobMuted));
    EXPECT_EQ(h.GetHintText(), "Muted");
    EXPECT_EQ(site.calls, (Calls{"redraw"}));
    // Hot tracking and pressing change the look, not the hint.
    h.SetState(kpsHotTracked);
    h.SetState(kpsPressed);
    EXPECT_EQ(h.GetHintText(), "Muted");
    EXPECT_EQ(h.GetState(), kpsPressed);
    h.StateType = knobDisabled;
    EXPECT_EQ(h.GetHintText(), "Disabled");
    h.StateType = knobWorked;
    EXPECT_EQ(h.GetHintText(), "37");
    // The holder is already in the worked state, so the setter reports no change.
    EXPECT_FALSE(h.SetStateType(knobWorked));
}

TEST(KnobHolder, StateChangingHandlerDecides)
{
    TKnobParamValueHolder h;
    // The handler may rewrite the requested state. Disabled becomes worked, which the holder
    // already is, so SetStateType returns false; muted passes through untouched and returns true.
    h.OnStateChanging = [](TKnobParamValueHolder*, KNOBSTATETYPE& s) {
        if (s == knobDisabled)
            s = knobWorked;
    };
    EXPECT_FALSE(h.SetStateType(knobDisabled));
    EXPECT_EQ(KNOBSTATETYPE(h.StateType), knobWorked);
    EXPECT_TRUE(h.SetStateType(knobMuted));
}

TEST(KnobHolder, AutomationThroughItsEvents)
{
    RecordingSite site;
    TKnobParamValueHolder h(&site);
    h.IsAutomated = true; // no handler: stored
    EXPECT_TRUE(bool(h.IsAutomated));
    EXPECT_EQ(site.calls, (Calls{"redraw"}));

    TKnobParamValueHolder kept(&site);
    bool asked = false;
    kept.OnSetIsAutomated = [&](TKnobParamValueHolder*, bool& v) { asked = v; };
    kept.IsAutomated = true; // the handler keeps the flag and does nothing with it
    EXPECT_TRUE(asked);
    EXPECT_FALSE(bool(kept.IsAutomated));

    TKnobParamValueHolder outside;
    bool external = true;
    // The handler is asked at each read, so changing the outside flag is enough to change the
    // answer, with no assignment to the holder.
    outside.OnGetIsAutomated = [&](TKnobParamValueHolder*, bool& v) { v = external; };
    EXPECT_TRUE(bool(outside.IsAutomated));
    external = false;
    EXPECT_FALSE(bool(outside.IsAutomated));
}

TEST(KnobHolder, SettersTellTheKnob)
{
    RecordingSite site;
    TKnobParamValueHolder h(&site);
    h.Min = 0; // unchanged
    h.Max = 50;
    h.Step = 2;
    h.Inverted = true;
    h.Inverted = true;
    h.AllowHilightHotTrack = false;
    h.SetState(kpsHotTracked);
    h.SetState(kpsHotTracked);
    // Repeated assignments add nothing: Min already is 0, Inverted is set twice, and the second
    // kpsHotTracked leaves a single "state 1" at the end.
    EXPECT_EQ(site.calls, (Calls{"redraw", "redraw", "prepare", "handle", "state 1"}));
    // The range is not enforced again on the stored value.
    TKnobParamValueHolder v(&site);
    v.Value = 80;
    v.Max = 50;
    EXPECT_EQ(v.StoredValue(), 80);
}

TEST(KnobHolder, PopupMenuForgottenWhenItGoes)
{
    TKnobParamValueHolder h;
    auto* menu = reinterpret_cast<TPopupMenu*>(&h); // only compared, never used
    h.PopupMenu = menu;
    int other = 0;
    // The holder compares addresses, so the removal of some other object must leave the menu in
    // place.
    h.MenuRemoved(&other);
    EXPECT_EQ(h.GetPopupMenu(), menu);
    h.MenuRemoved(menu);
    EXPECT_EQ(h.GetPopupMenu(), nullptr);
}

TEST(KnobHolder, PixelPositionToValue)
{
    RecordingSite site;
    site.begOff = 0.1;
    site.endOff = 0.1;
    TKnobParamValueHolder track(&site, kpiTrackVal);
    track.SetRect({0, 0, 20, 100});
    // With a tenth cut off at each end of 100 pixels, the range lies on pixels 10 to 90: (50 - 10)
    // / 80 is half of it. The x of 3 plays no part while the holder depends on y.
    EXPECT_DOUBLE_EQ(track.PixPosInRectToValue(3, 50), 50);
    EXPECT_DOUBLE_EQ(track.PixPosInRectToValue(3, 90), 100);
    track.Inverted = true;
    EXPECT_DOUBLE_EQ(track.PixPosInRectToValue(3, 10), 100);
    track.MouseXYDependency = mdX;
    track.Inverted = false;
    EXPECT_DOUBLE_EQ(track.PixPosInRectToValue(11, 0), 56.25); // (11 - 2) / 16 of the range

    TKnobParamValueHolder knob(&site, kpiKnobVal);
    knob.SetRect({0, 0, 32, 32});
    // The stored 30 differs from both expected results, so 0 and 100 cannot come from the fallback
    // that hands back the stored value.
    knob.Value = 30;
    EXPECT_EQ(knob.PixPosInRectToValue(16, 30), 0);
    knob.Inverted = true;
    EXPECT_EQ(knob.PixPosInRectToValue(16, 30), 100);

    // Nothing to map onto: the value stays.
    track.SetRect({5, 5, 5, 5});
    track.Value = 40;
    EXPECT_EQ(track.PixPosInRectToValue(5, 5), 40);
    track.SetRect({0, 0, 20, 100});
    // Max and Min now coincide. The setters do not clamp the stored value again, so it is still 40
    // and is handed back although it lies outside 0..0.
    track.Max = 0;
    track.Min = 0;
    EXPECT_EQ(track.PixPosInRectToValue(3, 50), 40);
}

} // namespace
