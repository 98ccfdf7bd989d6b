#include "classlib/win/ScreenCursors.h"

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
