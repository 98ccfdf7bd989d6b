/*
 * Gives platforms other than Windows a tree in which no handle is a window: each query returns the
 * same empty answer the interface prescribes for an unknown handle, so portable matching code runs
 * unchanged and finds nothing.
 */
#include "hooklib/Windowtree.h"

namespace {

// No windows outside Windows: every handle is unknown.
class NoWindows : public WindowTree {
public:
    bool Exists(uintptr_t) override { return false; }
    uint32_t Style(uintptr_t) override { return 0; }
    uint32_t ExStyle(uintptr_t) override { return 0; }
    bool Visible(uintptr_t) override { return false; }
    AnsiString ClassName(uintptr_t) override { return AnsiString(); }
    AnsiString Title(uintptr_t) override { return AnsiString(); }
    WideString TitleWide(uintptr_t) override { return WideString(); }
    vWindowRect Rect(uintptr_t) override { return {}; }
    uintptr_t Parent(uintptr_t) override { return 0; }
    std::vector<uintptr_t> Children(uintptr_t) override { return {}; }
    std::vector<uintptr_t> Descendants(uintptr_t) override { return {}; }
    WideString ExeName(uintptr_t) override { return WideString(); }
};

} // namespace

WindowTree& SystemWindowTree()
{
    // Built on the first call and shared by later ones; it has no data, so callers cannot affect
    // each other through it.
    static NoWindows tree;
    return tree;
}
