// The launcher's own record of the dialogs it serves (vServedDialogs), kept in the launcher's process.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

// The launcher's own record of the dialogs it serves, kept in its process. The shared block can be
// written by any program of the session, so nothing in it decides whom the launcher serves: a window
// is served a push only after the launcher itself answered it a dialog kind, and a pull or detach only
// while the launcher holds the text it pushed to it. What a dialog is given is forgotten when it
// detaches (its text was taken back) or when its window is gone.
class vServedDialogs {
public:
    // The launcher answered the window a non-zero dialog kind, found by the detection template of
    // that name (kept: the launcher hands it to the window's slot with the push).
    void KindAnswered(uintptr_t window, const AnsiString& templateName = AnsiString());
    bool WasAnsweredAKind(uintptr_t window) const;
    // The template named when the window was last answered a kind; empty when none.
    AnsiString TemplateName(uintptr_t window) const;
    // The text pushed to the window (replacing any earlier one); the window must have been answered
    // a kind, else nothing is kept and the answer is false.
    bool Pushed(uintptr_t window, const AnsiString& text);
    // Null when no text is kept for the window.
    const AnsiString* PushedText(uintptr_t window) const;
    // The windows that hold a pushed text, in the order they were first answered a kind.
    std::vector<uintptr_t> WindowsWithText() const;
    void Forget(uintptr_t window);
    // Forgets every window that no longer exists; answers how many went.
    size_t ForgetGone(const std::function<bool(uintptr_t window)>& exists);
    size_t Count() const { return entries.size(); }
    size_t TextCount() const;
    void Clear() { entries.clear(); }

private:
    struct Entry {
        uint64_t order = 0;
        AnsiString templateName;
        bool hasText = false;
        AnsiString text;
    };
    std::unordered_map<uintptr_t, Entry> entries;
    uint64_t nextOrder = 0;
};

// The launcher's record's part of that decision: whether the served dialogs allow the command for the
// window (true for commands that need no record).
bool ServedAllows(const vServedDialogs& served, uint32_t command, uintptr_t window);
