#include "kelmlib/components/Droppedfiles_win.h"

#include <string>

void ReadDroppedFiles(HDROP drop, POINT& point, FOBJLIST<WideString>& names)
{
    point = POINT{0, 0};
    if (!drop)
        return;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    std::wstring buffer;
    bool any = false;
    for (UINT i = 0; i < count; ++i) {
        // The length first, then the whole name: a long path is never cut.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // An empty name is no file. (Wine's shell counts a list of no names as one empty name.)
        if (length == 0)
            continue;
        any = true;
        buffer.assign(size_t(length) + 1, L'\0');
        const UINT got = DragQueryFileW(drop, i, buffer.data(), length + 1);
        buffer.resize(got <= length ? got : length);
        names.Add(
            WideString(std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), buffer.size())));
    }
    if (any)
        DragQueryPoint(drop, &point);
}

void DeliverDroppedFiles(HDROP drop, const std::function<void(POINT point, void* names)>& onFiles,
                         const std::function<void(WideString& name)>& onFile)
{
    struct Finish {
        HDROP drop;
        ~Finish()
        {
            if (drop)
                DragFinish(drop);
        }
    } finish{drop};
    POINT point{};
    FOBJLIST<WideString> names;
    ReadDroppedFiles(drop, point, names);
    if (names.Count == 0)
        return;
    if (onFiles)
        onFiles(point, &names);
    if (onFile)
        for (WideString* name = names.GetFirst(); name; name = names.GetNext())
            onFile(*name);
}
