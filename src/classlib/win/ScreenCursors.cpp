#include "classlib/win/ScreenCursors.h"

#include <atomic>
#include <map>

namespace {

struct CursorTable {
    std::recursive_mutex lock;
    std::map<TCursor, HCURSOR> entries;
};

// Made on first use: nothing runs when the library loads.
CursorTable& Table()
{
    static CursorTable table;
    return table;
}

std::atomic<TCursor>& ScreenCursor()
{
    static std::atomic<TCursor> cursor{crDefault};
    return cursor;
}

HCURSOR Arrow()
{
    return LoadCursor(nullptr, IDC_ARROW);
}

} // namespace

HCURSOR TScreenCursors::Get(TCursor number) const
{
    CursorTable& table = Table();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    auto found = table.entries.find(number);
    return found != table.entries.end() ? found->second : Arrow();
}

void TScreenCursors::Set(TCursor number, HCURSOR cursor)
{
    CursorTable& table = Table();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    if (cursor)
        table.entries[number] = cursor;
    else
        table.entries.erase(number);
}

std::unique_lock<std::recursive_mutex> TScreenCursors::Hold()
{
    return std::unique_lock<std::recursive_mutex>(Table().lock);
}

TScreenCursors& ScreenCursors()
{
    static TScreenCursors cursors;
    return cursors;
}

void SetScreenCursor(TCursor cursor)
{
    ScreenCursor().store(cursor);
    if (cursor != crDefault) {
        ::SetCursor(CursorHandle(cursor));
        return;
    }
    // The window under the pointer sets its own cursor, as it does when the pointer moves; only one
    // of this thread's is asked, so that no other thread is waited for.
    POINT screen{};
    if (!GetCursorPos(&screen))
        return;
    HWND under = WindowFromPoint(screen);
    if (!under || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId())
        return;
    const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    SendMessageW(under, WM_SETCURSOR, WPARAM(under), MAKELPARAM(LOWORD(hit), WM_MOUSEMOVE));
}

TCursor GetScreenCursor()
{
    return ScreenCursor().load();
}
