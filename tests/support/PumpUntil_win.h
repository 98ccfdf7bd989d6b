// Serving the test thread's messages (the sends of other threads among them) until something the
// messages bring about holds: a search thread's results placed, its end handled.
#pragma once

#include <windows.h>

#include <chrono>

// Serves this thread's messages until the condition holds; false when it did not within the bound.
template <class Condition>
bool PumpUntil(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}
