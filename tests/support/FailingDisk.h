// A disk that fails at chosen steps of the hook engine's safe saves, for as long as the fixture
// lives, and counts the steps it was asked about. One at a time: the fault hook is process-wide.
#pragma once

#include "hooklib/Safesave.h"

#include <array>
#include <cstddef>

class FailingDisk {
public:
    FailingDisk()
    {
        Reset();
        SetSafeSaveFaultHook(&Ask);
    }
    ~FailingDisk()
    {
        SetSafeSaveFaultHook(nullptr);
        Reset();
    }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // Every later save fails at the step (until Heal).
    void FailAt(SafeSaveStep step) { failing()[Index(step)] = true; }
    // Nothing fails any more.
    void Heal() { failing().fill(false); }
    // How often the step was reached since the fixture was made.
    int Reached(SafeSaveStep step) const { return reached()[Index(step)]; }

private:
    static constexpr std::size_t stepCount = std::size_t(SafeSaveStep::share) + 1;

    static std::size_t Index(SafeSaveStep step) { return std::size_t(step); }
    static std::array<bool, stepCount>& failing()
    {
        static std::array<bool, stepCount> steps{};
        return steps;
    }
    static std::array<int, stepCount>& reached()
    {
        static std::array<int, stepCount> counts{};
        return counts;
    }
    static void Reset()
    {
        failing().fill(false);
        reached().fill(0);
    }
    static bool Ask(SafeSaveStep step)
    {
        ++reached()[Index(step)];
        return failing()[Index(step)];
    }
};
