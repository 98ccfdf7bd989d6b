// What the thread of a window of this process took while a test step acted on it: the pointer and
// button messages with their places, the keys with the window each went to (after every hook of the
// thread had its say), and the messages sent to its windows that take the mouse or the activation
// away. A step that waits for the effect of a click or a key says, when the effect does not come,
// whether the input was taken at all, where and by which window. One record at a time: the step that
// starts it clears what the last one noted.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class InputRecord {
public:
    // From now on, what the window's thread takes; `what` heads the record (the step's input).
    static void Start(HWND window, const std::string& what)
    {
        Stop();
        const bool keep = KeepNext().exchange(false);
        DWORD process = 0;
        const DWORD thread = GetWindowThreadProcessId(window, &process);
        GUITHREADINFO held{};
        held.cbSize = sizeof held;
        GetGUIThreadInfo(thread, &held);
        {
            std::lock_guard<std::mutex> lock(Mutex());
            if (!keep)
                Lines().clear();
            Lines().push_back(what + "; before it the mouse held by " + Named(held.hwndCapture) +
                              ", active " + Named(held.hwndActive) + ", keys to " + Named(held.hwndFocus) +
                              ", foreground " + Named(GetForegroundWindow()) +
                              ((held.flags & GUI_INMENUMODE) ? ", a menu tracking" : ""));
        }
        if (!thread || process != GetCurrentProcessId()) {
            Note("(a window of another process: what its thread takes is not seen)");
            return;
        }
        Hook() = SetWindowsHookExW(WH_GETMESSAGE, Took, nullptr, thread);
        SentHook() = SetWindowsHookExW(WH_CALLWNDPROC, Sent, nullptr, thread);
    }
    static void Stop()
    {
        for (HHOOK* hook : {&Hook(), &SentHook()}) {
            if (*hook)
                UnhookWindowsHookEx(*hook);
            *hook = nullptr;
        }
    }
    // The next step's record goes on after this one's: a step of two inputs (the click that opens a
    // menu, the click on its item) is told whole.
    static void KeepForNextStep() { KeepNext().store(true); }
    // A line of the step's own (a try, a place, what was on screen).
    static void Note(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        if (Lines().size() < 300)
            Lines().push_back(line);
    }
    static std::string Text()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::string text;
        for (const std::string& line : Lines())
            text += "\n  " + line;
        return text.empty() ? std::string(" nothing recorded") : text;
    }
    static std::string Named(HWND window)
    {
        if (!window)
            return "none";
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        char narrow[64] = {};
        WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, sizeof narrow, nullptr, nullptr);
        char text[96];
        std::snprintf(text, sizeof text, "%s %p", narrow, static_cast<void*>(window));
        return text;
    }

private:
    static HHOOK& Hook()
    {
        static HHOOK hook = nullptr;
        return hook;
    }
    static HHOOK& SentHook()
    {
        static HHOOK hook = nullptr;
        return hook;
    }
    static std::atomic<bool>& KeepNext()
    {
        static std::atomic<bool> keep{false};
        return keep;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static const char* MouseName(UINT message)
    {
        switch (message) {
        case WM_MOUSEMOVE:
            return "move";
        case WM_LBUTTONDOWN:
            return "left down";
        case WM_LBUTTONUP:
            return "left up";
        case WM_LBUTTONDBLCLK:
            return "left double";
        case WM_RBUTTONDOWN:
            return "right down";
        case WM_RBUTTONUP:
            return "right up";
        case WM_NCLBUTTONDOWN:
            return "frame left down";
        case WM_NCLBUTTONUP:
            return "frame left up";
        default:
            return nullptr;
        }
    }
    static const char* KeyName(UINT message)
    {
        switch (message) {
        case WM_KEYDOWN:
            return "key down";
        case WM_KEYUP:
            return "key up";
        case WM_SYSKEYDOWN:
            return "system key down";
        default:
            return nullptr;
        }
    }
    // Messages sent to the thread's windows that take the mouse, a menu or the activation away, and
    // every change of a top-level window's place in the z-order (what stands over what).
    static LRESULT CALLBACK Sent(int code, WPARAM fromThread, LPARAM data)
    {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(data);
        if (code == HC_ACTION && message && message->message == WM_WINDOWPOSCHANGED && message->lParam &&
            !(GetWindowLongW(message->hwnd, GWL_STYLE) & WS_CHILD)) {
            const auto* place = reinterpret_cast<const WINDOWPOS*>(message->lParam);
            if (!(place->flags & SWP_NOZORDER)) {
                const HWND after = place->hwndInsertAfter;
                const std::string behind = after == HWND_TOPMOST     ? "the top, topmost"
                                           : after == HWND_TOP       ? "the top"
                                           : after == HWND_NOTOPMOST ? "the top, not topmost"
                                           : after == HWND_BOTTOM    ? "the bottom"
                                                                     : "behind " + Named(after);
                Note(std::to_string(GetTickCount()) + " ms (sent) z-order: " + Named(message->hwnd) +
                     " put at " + behind + ((place->flags & SWP_NOACTIVATE) ? "" : ", activating"));
            }
        }
        if (code == HC_ACTION && message &&
            (message->message == WM_CAPTURECHANGED || message->message == WM_CANCELMODE ||
             message->message == WM_ACTIVATE || message->message == WM_EXITMENULOOP ||
             message->message == WM_KILLFOCUS)) {
            const char* name = message->message == WM_CAPTURECHANGED ? "capture changed"
                               : message->message == WM_CANCELMODE   ? "cancel mode"
                               : message->message == WM_ACTIVATE     ? "activate"
                               : message->message == WM_KILLFOCUS    ? "focus lost"
                                                                     : "menu loop ended";
            Note(std::to_string(GetTickCount()) + " ms (sent) " + name + " to " + Named(message->hwnd) +
                 " wParam " + std::to_string(message->wParam) + " other " +
                 Named(reinterpret_cast<HWND>(message->lParam)));
        }
        return CallNextHookEx(nullptr, code, fromThread, data);
    }
    // Noted after the thread's other hooks (those set later run first, and one may give a key to
    // another window): the window the message then goes to is the one that takes it.
    static LRESULT CALLBACK Took(int code, WPARAM removed, LPARAM data)
    {
        const LRESULT result = CallNextHookEx(nullptr, code, removed, data);
        const auto* message = reinterpret_cast<const MSG*>(data);
        if (code == HC_ACTION && removed == PM_REMOVE && message) {
            char line[200];
            if (const char* name = MouseName(message->message)) {
                std::snprintf(line, sizeof line, "%lu ms %s at screen (%ld,%ld) to %s", message->time, name,
                              message->pt.x, message->pt.y, Named(message->hwnd).c_str());
                Note(line);
            } else if (const char* key = KeyName(message->message)) {
                std::snprintf(line, sizeof line, "%lu ms %s 0x%02X to %s (focus %s)", message->time, key,
                              unsigned(message->wParam), Named(message->hwnd).c_str(),
                              Named(GetFocus()).c_str());
                Note(line);
            }
        }
        return result;
    }
};
