// A load that throws at a chosen step of the hook engine's loads (SafeLoadFaultPoint), for as long as
// the fixture lives, and counts the exceptions it made. One at a time: the fault hook is process-wide.
#pragma once

#include "hooklib/Safesave.h"

class FailingLoad {
public:
    FailingLoad()
    {
        State() = {};
        SetSafeLoadFaultHook(&Ask);
    }
    ~FailingLoad()
    {
        SetSafeLoadFaultHook(nullptr);
        State() = {};
    }
    FailingLoad(const FailingLoad&) = delete;
    FailingLoad& operator=(const FailingLoad&) = delete;

    // The step throws the next times it is reached (every time with -1), until Heal.
    void FailAt(SafeLoadStep step, int times = -1)
    {
        State().step = step;
        State().left = times;
    }
    void Heal() { State().left = 0; }
    int Thrown() const { return State().thrown; }

private:
    struct Faults {
        SafeLoadStep step = SafeLoadStep::read;
        int left = 0;
        int thrown = 0;
    };
    static Faults& State()
    {
        static Faults faults;
        return faults;
    }
    static bool Ask(SafeLoadStep step)
    {
        Faults& f = State();
        if (f.left == 0 || step != f.step)
            return false;
        if (f.left > 0)
            --f.left;
        ++f.thrown;
        return true;
    }
};
