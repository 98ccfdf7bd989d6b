// Series of points and the graph built on them. After a client changes the points it calls
// NotifyItemsChanged; a graph then marks what it derives from its points as out of date.
#pragma once

#include "kelmlib/base/Varray.h"

#include <cstdint>

template <class X, class Y>
class XYArray : public vObject {
public:
    vArray<X> XValues;
    vArray<Y> YValues; // one per x value

    XYArray() {}
    XYArray(const XYArray&) = delete;
    XYArray& operator=(const XYArray&) = delete;
    ~XYArray() override {}

    // The points have changed. A plain series keeps nothing that depends on them.
    virtual void NotifyItemsChanged() {}
};

// How a graph draws its curve between the points: 0 is what every new graph starts with, 1 joins
// neighbouring points by straight lines.
enum CALCULATIONMETHOD : uint8_t {
    cmDefault = 0,
    cmLinear = 1,
};

// The preset a curve description starts from. Init knows kinds 1 to 8; 0 and every other value take
// the general preset.
enum CurveInfo : uint8_t {};

template <class X, class Y>
class GraphArray;

// What a graph knows about the curve through its points. Init fills everything but the owner, which
// the graph sets to itself, and the up-to-date flag, which NotifyItemsChanged clears.
template <class X, class Y>
struct CURVEINFOSTR {
    GraphArray<X, Y>* Owner = nullptr;
    double LimitA = 0;
    double LimitB = 0;
    double ValueA = 0;
    double ValueB = 0;
    uint8_t FirstFlag = 0;
    float Factor = 0;
    bool SwitchA = false;
    bool SwitchB = false;
    int32_t CountA = 0;
    int32_t CountB = 0;
    uint8_t LastFlag = 0;
    CurveInfo Kind = CurveInfo(0);
    bool CurveUpToDate = false;

    void Init(CurveInfo kind)
    {
        LimitA = LimitB = 1e30;
        ValueA = ValueB = 0;
        SwitchA = SwitchB = false;
        LastFlag = 1;
        Kind = kind;
        struct Preset {
            float factor;
            int32_t count;
            bool switches;
            uint8_t firstFlag;
            uint8_t lastFlag;
        };
        // Index 0 is the general preset, used for kind 0 and for every kind above 8.
        static constexpr Preset presets[9] = {
            {0.15f, 4, false, 1, 1}, {0.3f, 4, true, 0, 1},  {0.5f, 3, true, 0, 1},
            {0.1f, 5, true, 0, 1},   {0.05f, 4, true, 0, 1}, {0.3f, 3, false, 0, 1},
            {1.0f, 4, false, 0, 0},  {0.1f, 2, false, 1, 1}, {0.4f, 1, false, 1, 1},
        };
        const Preset& p = presets[uint8_t(kind) <= 8 ? uint8_t(kind) : 0];
        Factor = p.factor;
        CountA = CountB = p.count;
        SwitchA = SwitchB = p.switches;
        FirstFlag = p.firstFlag;
        LastFlag = p.lastFlag;
    }
};

template <class X, class Y>
class GraphArray : public XYArray<X, Y> {
public:
    bool UpToDate = false;
    CALCULATIONMETHOD CalcMethod = cmDefault;
    CURVEINFOSTR<X, Y> CurveInfo;

    GraphArray() { CurveInfo.Owner = this; }
    ~GraphArray() override {}

    void NotifyItemsChanged() override
    {
        UpToDate = false;
        CurveInfo.CurveUpToDate = false;
    }
};
