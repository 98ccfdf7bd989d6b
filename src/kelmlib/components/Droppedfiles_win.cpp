/*
 * Copies what a drop handle's memory block holds into a name list and a point, then runs the
 * handlers on that copy. The block is unlocked before a handler runs, and the handle is released
 * after the last one returns.
 */
#include "kelmlib/components/Droppedfiles_win.h"

#include "kelmlib/base/Dropblock.h"

#include <string>

void ReadDroppedFiles(HDROP drop, POINT& point, FOBJLIST<WideString>& names)
{
    point = POINT{0, 0};
    if (!drop)
        return;
    // The block itself, read once within its size: asking the shell for each name by its index walks
    // the list from its start every time.
    const HGLOBAL block = reinterpret_cast<HGLOBAL>(drop);
    const void* data = GlobalLock(block);
    if (!data)
        return;
    vDropBlock read;
    const bool whole = ReadDropBlock(data, GlobalSize(block), read);
    GlobalUnlock(block);
    if (!whole || read.names.empty())
        return;
    point = POINT{read.x, read.y};
    for (std::u16string& name : read.names)
        names.Add(WideString(name));
}

void DeliverDroppedFiles(HDROP drop, const std::function<void(POINT point, void* names)>& onFiles,
                         const std::function<void(WideString& name)>& onFile)
{
    // Being a local object, it releases the handle on the early return for an empty list as well.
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
    // This is the list onFiles was given by pointer, so changes made there show here.
    if (onFile)
        for (WideString* name = names.GetFirst(); name; name = names.GetNext())
            onFile(*name);
}
