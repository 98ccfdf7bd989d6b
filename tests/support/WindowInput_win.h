// Driving windows in tests: the thread's messages processed until a condition holds (with a time
// limit, never a fixed sleep), and input as a user gives it (SendInput: the system decides which
// window gets it).
#pragma once

#include "support/InputRecord_win.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Processes the thread's messages until done() holds or the time limit has passed; answers done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 5000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done())
            return true;
        if (GetTickCount() - start >= limitMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Processes what is waiting now (paints included).
inline void PumpPending()
{
    PumpUntil([] { return true; }, 0);
}

// A mouse event of SendInput at the screen point, in the absolute coordinates it takes (0 to 65535 over
// the primary screen): the event carries its own place, so the system takes it there whatever it
// believes of the pointer meanwhile.
inline INPUT MouseEventAt(int x, int y, DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

// The pointer to the screen point, as a mouse movement.
//
// Under Wine on an X server the system's cursor follows the X pointer: Wine takes the pointer's place
// from X whenever X reports it (a window shown, moved or stacked under it) and whenever GetCursorPos
// is asked 100 ms after the last movement. SendInput leaves the X pointer where it was; SetCursorPos
// moves it too (and queues the movement itself).
inline void MovePointer(int x, int y)
{
    SetCursorPos(x, y);
    INPUT input = MouseEventAt(x, y, 0);
    SendInput(1, &input, sizeof input);
}

// The pointer to the screen point, the movement sent again until the system reports the pointer
// there (Wine can drop the first movement injected into a session); false when it never gets there.
inline bool PlacePointer(int x, int y, DWORD limitMs = 2000)
{
    return PumpUntil(
        [&] {
            POINT at{};
            GetCursorPos(&at);
            if (at.x == x && at.y == y)
                return true;
            MovePointer(x, y);
            return false;
        },
        limitMs);
}

// The pointer has come to rest at the screen point: under Wine on X, GetCursorPos asks the X server
// once the last movement is 100 ms old, and the place holds there too (the X events of earlier
// movements, which carry their own places, have been taken by then). False when it did not within
// the limit.
inline bool PointerSettled(POINT at, DWORD limitMs = 3000)
{
    const DWORD start = GetTickCount();
    return PumpUntil(
        [&] {
            POINT now{};
            GetCursorPos(&now);
            return GetTickCount() - start > 100 && now.x == at.x && now.y == at.y;
        },
        limitMs);
}

// The left mouse button pressed or released where the pointer is.
inline void LeftButton(bool down)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
}

// The left mouse button pressed or released at the screen point, the event carrying it (ClickOnto).
inline void LeftButtonAt(POINT at, bool down)
{
    INPUT input = MouseEventAt(at.x, at.y, down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    SendInput(1, &input, sizeof input);
}

// A key pressed and released.
inline void TypeKey(WORD key)
{
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof input[0]);
}

// The foreground window is one of this process: the keys typed now come to one of its threads.
inline bool KeysComeToThisProcess()
{
    DWORD process = 0;
    const HWND foreground = GetForegroundWindow();
    return foreground && GetWindowThreadProcessId(foreground, &process) && process == GetCurrentProcessId();
}

// The text of a window (an edit box) of any thread.
inline std::wstring TextOfWindow(HWND window)
{
    wchar_t text[512] = {};
    SendMessageW(window, WM_GETTEXT, 512, LPARAM(text));
    return text;
}

// The word (lower-case letters and digits) typed into the edit box key by key, each key done when
// the box shows the text so far (the first key replaces what the box holds selected); answers the
// text the box shows at the end, the word when every key came. A key is typed once the foreground is
// a window of this process; one typed while it was not (a window manager settling the focus after a
// window of ours was activated leaves none for a moment, and the key goes to no window of ours) is
// typed again when the box still shows what it did before.
inline std::wstring TypeWordInto(HWND box, const char* word, DWORD keyLimitMs = 5000)
{
    std::wstring shown = TextOfWindow(box);
    std::wstring typed;
    for (const char* c = word; *c; ++c) {
        typed += wchar_t(*c);
        const std::wstring before = shown;
        const WORD key = WORD(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
        bool came = false;
        for (int attempt = 0; attempt < 3 && !came; ++attempt) {
            PumpUntil(KeysComeToThisProcess, keyLimitMs);
            const bool ours = KeysComeToThisProcess();
            TypeKey(key);
            const bool stillOurs = KeysComeToThisProcess();
            const bool surelyCame = ours && stillOurs;
            came = PumpUntil([&] { return (shown = TextOfWindow(box)) == typed; },
                             surelyCame ? keyLimitMs : std::min<DWORD>(keyLimitMs, 1000));
            if (!came && (surelyCame || shown != before))
                break;
        }
        if (!came)
            break;
    }
    return shown;
}

// A mouse hook on the thread of a window when that window is of this process (a hook of this module
// can watch no other process's threads); removed when the holder goes.
class ThreadMouseHook {
public:
    ThreadMouseHook(HWND window, HOOKPROC noted)
    {
        DWORD process = 0;
        const DWORD thread = GetWindowThreadProcessId(window, &process);
        if (thread && process == GetCurrentProcessId())
            hook_ = SetWindowsHookExW(WH_MOUSE, noted, nullptr, thread);
    }
    ~ThreadMouseHook()
    {
        if (hook_)
            UnhookWindowsHookEx(hook_);
    }
    ThreadMouseHook(const ThreadMouseHook&) = delete;
    ThreadMouseHook& operator=(const ThreadMouseHook&) = delete;

    bool Installed() const { return hook_ != nullptr; }

private:
    HHOOK hook_ = nullptr;
};

// Whether the pointer's movement to a point has been taken from the queue of a thread of this
// process (then the window it is for handles it before that thread takes anything else): a mouse hook
// of that thread notes a pointer message taken at the point expected, and whether one taken after it
// was elsewhere. One watch at a time.
class PointerWatch {
public:
    // Watches the thread of the window when it is of this process; Watching() says whether it does.
    explicit PointerWatch(HWND window) : hook_(Cleared(window), Noted) {}

    bool Watching() const { return hook_.Installed(); }
    // From now on a movement to the point is waited for (one taken before does not count).
    void Expect(POINT at)
    {
        Seen().store(false);
        Left().store(false);
        Expected().store(Packed(at));
    }
    // A movement to the expected point was taken since Expect.
    bool Taken() const { return Seen().load(); }
    // After it, the thread took a pointer message at another place: under Wine on X, a late report of
    // where the X pointer was (one a window's showing or hiding made) has put the cursor back there.
    bool MovedAway() const { return Left().load(); }

private:
    static constexpr uint64_t none = ~uint64_t(0);
    static uint64_t Packed(POINT at) { return uint64_t(uint32_t(at.x)) << 32 | uint32_t(at.y); }
    // Nothing noted yet (before the hook is in place); answers the window.
    static HWND Cleared(HWND window)
    {
        Expected().store(none);
        Seen().store(false);
        Left().store(false);
        return window;
    }
    static std::atomic<uint64_t>& Expected()
    {
        static std::atomic<uint64_t> expected{none};
        return expected;
    }
    static std::atomic<bool>& Seen()
    {
        static std::atomic<bool> seen{false};
        return seen;
    }
    static std::atomic<bool>& Left()
    {
        static std::atomic<bool> left{false};
        return left;
    }
    static LRESULT CALLBACK Noted(int code, WPARAM message, LPARAM data)
    {
        if (code == HC_ACTION && data && (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE)) {
            if (Packed(reinterpret_cast<const MOUSEHOOKSTRUCT*>(data)->pt) == Expected().load())
                Seen().store(true);
            else if (Seen().load())
                Left().store(true);
        }
        return CallNextHookEx(nullptr, code, message, data);
    }

    ThreadMouseHook hook_;
};

// The window, or one of its descendants, lies under the screen point.
inline bool WindowUnder(HWND window, POINT at)
{
    const HWND under = WindowFromPoint(at);
    return under && (under == window || IsChild(window, under));
}

// The window's thread has answered two calls: between them it waited for messages, and read the X
// events that had come by the first.
inline void AnswerTwice(HWND window, DWORD limitMs)
{
    for (int call = 0; call < 2; ++call) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, limitMs, &answer);
    }
}

// The pointer to the screen point, done when the thread of the window `taker` has taken the movement
// there (a window of this process; for another process's window, when the system has the pointer
// there) and `arrived` holds; and the pointer has stayed there since, with no later movement elsewhere
// taken, until at least 100 ms after the last movement, when Wine on X asks the X server where its
// pointer is. (Wine's cursor follows the X pointer: the X server reports where its pointer was when a
// window changed under it, or when SetCursorPos took the pointer to move it, and the thread owning the
// window there turns each report into a movement when it next reads its X events, which may come
// after later movements were taken; once a popup menu, which holds the X pointer grabbed so that
// SetCursorPos cannot move it, is gone, X reports the pointer where it stayed and the cursor jumps
// back there.) While a popup menu of the taker's thread tracks, the movement taken is enough, as X
// cannot follow then. False when that did not come within the limit. The movement is sent again
// whenever the pointer is found elsewhere, and now and then (Wine can drop one injected while windows
// change). The waiting thread's own messages are processed meanwhile.
inline bool PointerRests(HWND taker, POINT at, const std::function<bool()>& arrived, DWORD limitMs = 5000)
{
    PointerWatch watch(taker);
    const DWORD thread = GetWindowThreadProcessId(taker, nullptr);
    bool moved = false;
    DWORD sent = 0;
    return PumpUntil(
        [&] {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            const bool menu =
                watch.Watching() && GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE) != 0;
            POINT now{};
            GetCursorPos(&now);
            const bool here = (menu || (now.x == at.x && now.y == at.y)) && arrived();
            const bool taken = !watch.Watching() || (watch.Taken() && !watch.MovedAway());
            if (moved && here && taken && (menu || GetTickCount() - sent > 100)) {
                if (menu || !watch.Watching())
                    return true;
                // GetCursorPos asked the X server, which had then taken every warp of the pointer
                // sent before and made its reports of them; the taker's thread turns those it has
                // read into movements when it waits for messages, which it does between two calls it
                // answers. Input sent from now on comes after them.
                AnswerTwice(taker, limitMs);
                if (!watch.MovedAway())
                    return true;
            }
            if (!moved || (!here && GetTickCount() - sent >= 100) || watch.MovedAway() ||
                GetTickCount() - sent >= 250) {
                watch.Expect(at);
                MovePointer(at.x, at.y);
                moved = true;
                sent = GetTickCount();
            }
            return false;
        },
        limitMs);
}

// The pointer to the screen point over the window, at rest there (PointerRests, the window's thread
// the taker).
inline bool PointerOnto(HWND window, POINT at, DWORD limitMs = 5000)
{
    return PointerRests(
        window, at, [&] { return WindowUnder(window, at); }, limitMs);
}

// The pointer from one point to another in steps, as a hand moves it, each step done once the
// thread of the window (of this process) has taken the movement, and the last once the pointer rests
// there (PointerRests): a button released then is taken there, after every report of a place the
// pointer had before; false when a step never was taken. A step not taken yet is sent again now and
// then: the system merges movements a thread has not taken yet, and one merged with a late report of
// the X pointer's place is never taken at the step's.
// warp false: the movements alone, the X pointer left where it is, for a drag whose window holds the
// mouse and reads no cursor place of its own: each warp of the X pointer makes the X server report
// the pointer to the window under it, and a report that comes late (as under load) puts the cursor
// back at an earlier step while the button is down. The last step is then done once taken, and the
// window's thread has read what came before it.
inline bool MoveInSteps(HWND window, POINT from, POINT to, int steps, bool warp = true,
                        DWORD stepLimitMs = 5000)
{
    PointerWatch watch(window);
    for (int i = 1; i < steps || (!warp && i == steps); ++i) {
        const POINT at{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        DWORD sent = 0;
        const bool taken = PumpUntil(
            [&] {
                if (sent && watch.Taken())
                    return true;
                if (!sent || GetTickCount() - sent >= 250) {
                    watch.Expect(at);
                    if (warp) {
                        MovePointer(at.x, at.y);
                    } else {
                        INPUT input = MouseEventAt(at.x, at.y, 0);
                        SendInput(1, &input, sizeof input);
                    }
                    sent = GetTickCount();
                }
                return false;
            },
            stepLimitMs);
        if (!taken)
            return false;
    }
    if (!warp) {
        AnswerTwice(window, stepLimitMs);
        return !watch.MovedAway();
    }
    return PointerRests(
        window, to, [] { return true; }, stepLimitMs);
}

// Where the thread of a window of this process took the press and the release of a mouse button: a
// mouse hook of that thread notes the place of each. One watch at a time.
class ButtonWatch {
public:
    // Watches the thread of the window when it is of this process; Watching() says whether it does.
    ButtonWatch(HWND window, bool right) : hook_(Cleared(window, right), Noted) {}

    bool Watching() const { return hook_.Installed(); }
    bool Released() const { return ReleasedAt().load() != none; }
    bool Pressed() const { return PressedAt().load() != none; }
    POINT ReleasePlace() const { return Unpacked(ReleasedAt().load()); }
    POINT PressPlace() const { return Unpacked(PressedAt().load()); }
    // The press or the release was taken at another place than the point.
    bool TakenAway(POINT at) const
    {
        return (Pressed() && PressedAt().load() != Packed(at)) ||
               (Released() && ReleasedAt().load() != Packed(at));
    }
    // Where the press and the release were taken, for the step's record.
    std::string Describe() const
    {
        const auto place = [](bool taken, POINT p) {
            return taken ? "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"
                         : std::string("nowhere");
        };
        return "the press taken at " + place(Pressed(), PressPlace()) + ", the release at " +
               place(Released(), ReleasePlace());
    }

private:
    static constexpr uint64_t none = ~uint64_t(0);
    static uint64_t Packed(POINT at) { return uint64_t(uint32_t(at.x)) << 32 | uint32_t(at.y); }
    static POINT Unpacked(uint64_t at)
    {
        return POINT{LONG(int32_t(uint32_t(at >> 32))), LONG(int32_t(uint32_t(at)))};
    }
    static HWND Cleared(HWND window, bool right)
    {
        Buttons().store(right ? 1 : 0);
        PressedAt().store(none);
        ReleasedAt().store(none);
        return window;
    }
    static std::atomic<int>& Buttons()
    {
        static std::atomic<int> right{0};
        return right;
    }
    static std::atomic<uint64_t>& PressedAt()
    {
        static std::atomic<uint64_t> pressed{none};
        return pressed;
    }
    static std::atomic<uint64_t>& ReleasedAt()
    {
        static std::atomic<uint64_t> released{none};
        return released;
    }
    static LRESULT CALLBACK Noted(int code, WPARAM message, LPARAM data)
    {
        if (code == HC_ACTION && data) {
            const bool right = Buttons().load() != 0;
            const uint64_t at = Packed(reinterpret_cast<const MOUSEHOOKSTRUCT*>(data)->pt);
            const bool down = right ? message == WM_RBUTTONDOWN || message == WM_NCRBUTTONDOWN ||
                                          message == WM_RBUTTONDBLCLK || message == WM_NCRBUTTONDBLCLK
                                    : message == WM_LBUTTONDOWN || message == WM_NCLBUTTONDOWN ||
                                          message == WM_LBUTTONDBLCLK || message == WM_NCLBUTTONDBLCLK;
            const bool up = right ? message == WM_RBUTTONUP || message == WM_NCRBUTTONUP
                                  : message == WM_LBUTTONUP || message == WM_NCLBUTTONUP;
            if (down && PressedAt().load() == none)
                PressedAt().store(at);
            if (up && ReleasedAt().load() == none)
                ReleasedAt().store(at);
        }
        return CallNextHookEx(nullptr, code, message, data);
    }

    ThreadMouseHook hook_;
};

// A click (left or right button) at the screen point over the window, once the pointer is there
// (PointerOnto); false, with nothing pressed, when the pointer never got there. The press and the
// release carry the point themselves: under Wine on X, SetCursorPos cannot move the X pointer while
// another X client or thread holds it grabbed (a popup menu tracking does), and X's next report of
// the pointer puts the system's cursor back where the X pointer stayed, which a button event of no
// place of its own would then take.
// Even so, while a low-level mouse hook holds each event a moment (the launcher's does), a movement
// queued before the press or between the press and the release gives the button event its place under
// Wine, the event's own point notwithstanding (measured: a press taken 11 px away); under load that
// movement is a late report of the X pointer's place from before the pointer came to the point. A
// press or a release taken elsewhere is no click on what was meant. So, for a window of this
// process, the click is done when its thread has taken the release at the point after a press there;
// one taken elsewhere is given again once the double-click time has passed (so that its press is not
// taken as the second of a double click), a few times at most, unless `effect` (what the click does)
// shows meanwhile: a press taken beside the point may still have hit the same button. A right click
// is given again only with an effect to tell by. False, with the record saying so, when every try was
// taken elsewhere. Every try is noted in the InputRecord, which the step prints when its effect does
// not come.
inline bool ClickOnto(HWND window, POINT at, bool right = false, const std::function<bool()>& effect = {})
{
    constexpr int tries = 3;
    const std::string where = "(" + std::to_string(at.x) + "," + std::to_string(at.y) + ")";
    InputRecord::Start(window, std::string(right ? "right" : "left") + " click at " + where + " onto " +
                                   InputRecord::Named(window));
    for (int attempt = 1;; ++attempt) {
        const std::string tryName = "try " + std::to_string(attempt) + ": ";
        if (!PointerOnto(window, at)) {
            POINT cursor{};
            GetCursorPos(&cursor);
            InputRecord::Note(tryName + "the pointer did not rest at " + where + "; the cursor at (" +
                              std::to_string(cursor.x) + "," + std::to_string(cursor.y) +
                              "), under the point " + InputRecord::Named(WindowFromPoint(at)));
            return false;
        }
        ButtonWatch watch(window, right);
        INPUT input[2] = {MouseEventAt(at.x, at.y, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN),
                          MouseEventAt(at.x, at.y, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP)};
        SendInput(2, input, sizeof input[0]);
        // A release never taken by the window's thread (a window of another thread took the mouse on
        // the press) is not known to have gone astray.
        if (!watch.Watching())
            return true;
        const bool released = PumpUntil([&] { return watch.Released(); }, 2000);
        InputRecord::Note(tryName + watch.Describe());
        if (!released || !watch.TakenAway(at))
            return true;
        if (effect && PumpUntil(effect, 1000)) {
            InputRecord::Note(tryName + "taken away, yet its effect showed");
            return true;
        }
        if (right && !effect)
            return true;
        if (attempt == tries) {
            InputRecord::Note(tryName + "taken away from the point on every try");
            std::fprintf(stderr, "click at %s: taken away from the point on every try (%s)\n", where.c_str(),
                         watch.Describe().c_str());
            return false;
        }
        std::fprintf(stderr, "click at %s: %s, clicked again\n", where.c_str(), watch.Describe().c_str());
        const DWORD taken = GetTickCount();
        PumpUntil([&] { return GetTickCount() - taken > GetDoubleClickTime(); }, GetDoubleClickTime() + 100);
    }
}
