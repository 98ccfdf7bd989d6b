// Safe saves held at their first step (the write of the new content) until the test lets them go, as
// a disk that keeps a save waiting: a save under way stays under way for as long as the test needs.
// The saves that reached the step are counted. One at a time: the fault hook is process-wide.
#pragma once

#include "hooklib/Safesave.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

class HeldSaves {
public:
    HeldSaves()
    {
        Reset();
        SetSafeSaveFaultHook(&Ask);
    }
    ~HeldSaves()
    {
        Release();
        SetSafeSaveFaultHook(nullptr);
    }
    HeldSaves(const HeldSaves&) = delete;
    HeldSaves& operator=(const HeldSaves&) = delete;

    // The held saves go on, and no later one is held.
    static void Release()
    {
        State& state = TheState();
        std::lock_guard<std::mutex> guard(state.lock);
        state.released = true;
        state.changed.notify_all();
    }
    // Waits until count saves have reached the step; false past the bound.
    static bool AwaitReached(int count)
    {
        State& state = TheState();
        std::unique_lock<std::mutex> guard(state.lock);
        return state.changed.wait_for(guard, bound, [&] { return state.reached >= count; });
    }
    static int Reached()
    {
        State& state = TheState();
        std::lock_guard<std::mutex> guard(state.lock);
        return state.reached;
    }

private:
    // A save is never held past it, so that a test that fails to let go still ends.
    static constexpr std::chrono::seconds bound{20};

    struct State {
        std::mutex lock;
        std::condition_variable changed;
        int reached = 0;
        bool released = false;
    };
    static State& TheState()
    {
        static State state;
        return state;
    }
    static void Reset()
    {
        State& state = TheState();
        std::lock_guard<std::mutex> guard(state.lock);
        state.reached = 0;
        state.released = false;
    }
    static bool Ask(SafeSaveStep step)
    {
        if (step != SafeSaveStep::write)
            return false;
        State& state = TheState();
        std::unique_lock<std::mutex> guard(state.lock);
        ++state.reached;
        state.changed.notify_all();
        state.changed.wait_for(guard, bound, [&] { return state.released; });
        return false;
    }
};
