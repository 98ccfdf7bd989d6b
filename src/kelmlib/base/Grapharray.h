// Series of points and the graph built on them. After a client changes the points it calls
// NotifyItemsChanged; a graph then marks what it derives from its points as out of date.
#pragma once

#include "kelmlib/base/Varray.h"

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

// What a graph knows about the curve through its points. The formula model's calibration tables
// keep the rest of their curve description beside this flag.
template <class X, class Y>
struct CURVEINFOSTR {
    bool CurveUpToDate = false;
};

template <class X, class Y>
class GraphArray : public XYArray<X, Y> {
public:
    bool UpToDate = false;
    CURVEINFOSTR<X, Y> CurveInfo;

    GraphArray() {}
    ~GraphArray() override {}

    void NotifyItemsChanged() override
    {
        UpToDate = false;
        CurveInfo.CurveUpToDate = false;
    }
};
