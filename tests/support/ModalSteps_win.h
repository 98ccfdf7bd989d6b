// Steps a test takes while a modal loop runs on its own thread (a form shown modally, a message box):
// a thread timer calls the step from whatever loop takes the thread's messages, until the step answers
// true. Past the time limit the step is called no more and giveUp runs instead (it ends the loop, say
// by hiding the form), so that a loop the steps could not end still returns and the test can report.
// One at a time per thread.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

class ModalSteps {
public:
    ModalSteps(std::function<bool()> step, std::function<void()> giveUp, DWORD limitMs = 10000)
        : step_(std::move(step)), giveUp_(std::move(giveUp)), limit_(limitMs), start_(GetTickCount())
    {
        Current() = this;
        timer_ = SetTimer(nullptr, 0, 10, Tick);
    }
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;
    ~ModalSteps()
    {
        Stop();
        Current() = nullptr;
    }

    // The step answered true.
    bool Finished() const { return finished_; }
    // The time limit ended the steps.
    bool GaveUp() const { return gaveUp_; }
    // Milliseconds since the steps began.
    DWORD Elapsed() const { return GetTickCount() - start_; }

private:
    std::function<bool()> step_;
    std::function<void()> giveUp_;
    DWORD limit_;
    DWORD start_;
    UINT_PTR timer_ = 0;
    bool finished_ = false;
    bool gaveUp_ = false;
    bool stepping_ = false;

    static ModalSteps*& Current()
    {
        thread_local ModalSteps* current = nullptr;
        return current;
    }
    void Stop()
    {
        if (timer_)
            KillTimer(nullptr, timer_);
        timer_ = 0;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        ModalSteps* self = Current();
        if (!self || !self->timer_)
            return;
        // Checked also while a step runs: a step that is caught in a loop of its own is ended too.
        if (self->Elapsed() >= self->limit_) {
            self->Stop();
            self->gaveUp_ = true;
            if (self->giveUp_)
                self->giveUp_();
            return;
        }
        if (self->stepping_)
            return;
        self->stepping_ = true;
        const bool done = self->step_();
        self->stepping_ = false;
        if (done) {
            self->Stop();
            self->finished_ = true;
        }
    }
};
