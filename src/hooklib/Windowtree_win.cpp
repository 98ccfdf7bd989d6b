/*
 * Answers the window queries from the live system through Win32 calls, for windows that may belong
 * to other processes and can vanish at any moment. Each query first goes through Exists, so 0 or a
 * stale handle ends in an empty answer before its own call is made. The tree keeps no state, so
 * two successive answers can disagree; vCachedWindowTree is the wrapper for a steady picture.
 */
#include "hooklib/Windowtree.h"

#include "hooklib/Exename.h"

#include "platform/Codepage.h"
#include "platform/Entryguard.h"

#include <windows.h>

#include <string>

namespace {

HWND Handle(uintptr_t window)
{
    return reinterpret_cast<HWND>(window);
}

uintptr_t Word(HWND window)
{
    return reinterpret_cast<uintptr_t>(window);
}

struct Enumeration {
    std::vector<uintptr_t>* out;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM lParam)
{
    // A walk that fails (out of memory) stops there: what was found so far is the answer.
    return platform::GuardEntry("CollectWindow", BOOL(FALSE), [&]() -> BOOL {
        auto* e = reinterpret_cast<Enumeration*>(lParam);
        // With 8191 entries the window is still added; at 8192 the FALSE ends the whole
        // enumeration.
        if (e->out->size() >= size_t(WindowTreeMaxWindows))
            return FALSE;
        e->out->push_back(Word(window));
        return TRUE;
    });
}

class SystemTree : public WindowTree {
public:
    // The window can still be destroyed between this check and the call that follows it, so the
    // queries also have to cope with that call failing.
    bool Exists(uintptr_t window) override { return window && IsWindow(Handle(window)); }

    uint32_t Style(uintptr_t window) override
    {
        // The system returns a signed LONG. The cast keeps the bits, so a popup's negative value
        // tests correctly against wsPopup (0x80000000).
        return Exists(window) ? uint32_t(GetWindowLongW(Handle(window), GWL_STYLE)) : 0;
    }

    uint32_t ExStyle(uintptr_t window) override
    {
        return Exists(window) ? uint32_t(GetWindowLongW(Handle(window), GWL_EXSTYLE)) : 0;
    }

    bool Visible(uintptr_t window) override { return Exists(window) && IsWindowVisible(Handle(window)); }

    AnsiString ClassName(uintptr_t window) override
    {
        wchar_t name[WindowTextLimit + 1] = {};
        // The size passed counts the terminator, hence the one extra element; the result does not
        // count it, and 0 means failure.
        int n = Exists(window) ? GetClassNameW(Handle(window), name, WindowTextLimit + 1) : 0;
        if (n <= 0)
            return AnsiString();
        return AnsiString(
            platform::WideToAnsi(std::u16string(reinterpret_cast<const char16_t*>(name), size_t(n))));
    }

    AnsiString Title(uintptr_t window) override
    {
        // The 255 limit is applied to the UTF-16 text before conversion, so a multibyte code page
        // can give more bytes than that.
        return AnsiString(platform::WideToAnsi(TitleWide(window).str()));
    }

    WideString TitleWide(uintptr_t window) override
    {
        // The title the system keeps for the window: for a window of another process it is read
        // without a message, so a hung application cannot hold the caller.
        wchar_t text[WindowTextLimit + 1] = {};
        int n = Exists(window) ? GetWindowTextW(Handle(window), text, WindowTextLimit + 1) : 0;
        if (n <= 0)
            return WideString();
        if (n > WindowTextLimit)
            n = WindowTextLimit;
        return WideString(std::u16string(reinterpret_cast<const char16_t*>(text), size_t(n)));
    }

    vWindowRect Rect(uintptr_t window) override
    {
        RECT r = {};
        if (!Exists(window) || !GetWindowRect(Handle(window), &r))
            return {};
        return {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
    }

    uintptr_t Parent(uintptr_t window) override
    {
        if (!Exists(window))
            return 0;
        // GA_PARENT yields the real parent and never the owner. GetParent would report the owner
        // of an owned popup, which would make a dialog look like a child of its application
        // window.
        HWND parent = GetAncestor(Handle(window), GA_PARENT);
        // A top-level window's parent is the desktop (or the message-only parent): none of ours.
        if (!parent || parent == GetDesktopWindow() ||
            !(GetWindowLongW(Handle(window), GWL_STYLE) & WS_CHILD))
            return 0;
        return Word(parent);
    }

    std::vector<uintptr_t> Children(uintptr_t window) override
    {
        std::vector<uintptr_t> out;
        if (!Exists(window))
            return out;
        // Starts at the frontmost child and follows the sibling order backwards. Other processes
        // can reorder their windows meanwhile, which could lead the walk round in circles; the
        // size limit also ends that.
        for (HWND child = GetWindow(Handle(window), GW_CHILD);
             child && out.size() < size_t(WindowTreeMaxWindows); child = GetWindow(child, GW_HWNDNEXT))
            out.push_back(Word(child));
        return out;
    }

    std::vector<uintptr_t> Descendants(uintptr_t window) override
    {
        std::vector<uintptr_t> out;
        if (!Exists(window))
            return out;
        Enumeration e{&out};
        // The call is synchronous, so handing it a pointer to the local e is valid. It descends
        // into grandchildren by itself, so the callback needs no recursion.
        EnumChildWindows(Handle(window), CollectWindow, reinterpret_cast<LPARAM>(&e));
        return out;
    }

    WideString ExeName(uintptr_t window) override
    {
        return Exists(window) ? GetWindowExeBaseNameLowerW(window) : WideString();
    }
};

} // namespace

WindowTree& SystemWindowTree()
{
    static SystemTree tree;
    return tree;
}
