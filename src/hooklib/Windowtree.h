// The window queries of template matching and template capture: class, title, style, rectangle,
// visibility, parent, children and the owning process's executable. Portable code asks them through
// the tree in use; on Windows that is the system's windows, and tests put a synthetic tree of their
// own in its place, so the matcher runs on the host with windows that never existed.
//
// The windows asked about belong to other processes: every answer is bounded (texts to 255
// characters, enumerations to WindowTreeMaxWindows windows), and a handle that is not a window gives
// empty answers, never a failure.
#pragma once

#include "platform/Seam.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

// Window style bits the portable code tests.
constexpr uint32_t wsPopup = 0x80000000;
constexpr uint32_t wsChild = 0x40000000;
constexpr uint32_t wsVisible = 0x10000000;
constexpr uint32_t wsBorder = 0x00800000;
constexpr uint32_t wsSysMenu = 0x00080000;
constexpr uint32_t wsThickFrame = 0x00040000;
constexpr uint32_t wsExDlgModalFrame = 0x00000001;

// The most characters read from a window's title or class name.
constexpr int32_t WindowTextLimit = 255;
// The most windows one enumeration reports; the rest are left out.
constexpr int32_t WindowTreeMaxWindows = 8192;

// A window's rectangle in screen coordinates.
struct vWindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const vWindowRect&) const = default;
};

class WindowTree {
public:
    virtual ~WindowTree() = default;

    virtual bool Exists(uintptr_t window) = 0;
    virtual uint32_t Style(uintptr_t window) = 0;
    virtual uint32_t ExStyle(uintptr_t window) = 0;
    // The window and every ancestor have WS_VISIBLE (what the system calls visible).
    virtual bool Visible(uintptr_t window) = 0;
    virtual AnsiString ClassName(uintptr_t window) = 0;
    // The title in the system code page; characters it has no byte for become '?'.
    virtual AnsiString Title(uintptr_t window) = 0;
    virtual WideString TitleWide(uintptr_t window) = 0;
    virtual vWindowRect Rect(uintptr_t window) = 0;
    // The window it is a child of; 0 for a top-level window.
    virtual uintptr_t Parent(uintptr_t window) = 0;
    // The direct children, front to back.
    virtual std::vector<uintptr_t> Children(uintptr_t window) = 0;
    // The descendants at every depth, in the system's enumeration order: each child, front to back,
    // followed at once by its own descendants.
    virtual std::vector<uintptr_t> Descendants(uintptr_t window) = 0;
    // The lower-cased base name of the executable of the window's process (ExeBaseNameLowerW);
    // empty when unknown.
    virtual WideString ExeName(uintptr_t window) = 0;
};

// The system's windows on Windows; elsewhere a tree without windows.
WindowTree& SystemWindowTree();
// The tree in use: the system's, or what a test put in with platform::SeamOverride.
extern platform::Seam<WindowTree> WindowTreeSeam;

// Another tree's answers, each asked of it once: what a window was when first asked about is what
// it stays for as long as this lives. One detection asks about the same windows for every template
// and rule; the windows belong to another process, and each answer of the system's costs a round trip.
class vCachedWindowTree : public WindowTree {
public:
    explicit vCachedWindowTree(WindowTree& inner) : inner_(inner) {}

    bool Exists(uintptr_t window) override;
    uint32_t Style(uintptr_t window) override;
    uint32_t ExStyle(uintptr_t window) override;
    bool Visible(uintptr_t window) override;
    AnsiString ClassName(uintptr_t window) override;
    AnsiString Title(uintptr_t window) override;
    WideString TitleWide(uintptr_t window) override;
    vWindowRect Rect(uintptr_t window) override;
    uintptr_t Parent(uintptr_t window) override;
    std::vector<uintptr_t> Children(uintptr_t window) override;
    std::vector<uintptr_t> Descendants(uintptr_t window) override;
    WideString ExeName(uintptr_t window) override;

private:
    // What was asked of one window so far.
    struct Answers {
        std::optional<bool> exists, visible;
        std::optional<uint32_t> style, exStyle;
        std::optional<AnsiString> className, title;
        std::optional<WideString> titleWide, exeName;
        std::optional<vWindowRect> rect;
        std::optional<uintptr_t> parent;
        std::optional<std::vector<uintptr_t>> children, descendants;
    };
    WindowTree& inner_;
    std::unordered_map<uintptr_t, Answers> answers_;

    template <class T, class Ask>
    T Once(uintptr_t window, std::optional<T> Answers::*field, Ask ask)
    {
        std::optional<T>& slot = answers_[window].*field;
        if (!slot)
            slot = ask();
        return *slot;
    }
};

// A tree held in memory: windows are added with their class, title, style and rectangle and live
// until the tree goes. Handles are small non-zero numbers that no other window of the tree has.
class vSyntheticWindowTree : public WindowTree {
public:
    // Appends a child behind the parent's other children (parent 0: a top-level window). The
    // window is visible unless the style says otherwise: pass wsVisible in the style or use Hide.
    uintptr_t Add(uintptr_t parent, const AnsiString& className, const AnsiString& title = AnsiString(),
                  uint32_t style = wsVisible, vWindowRect rect = {});
    // A top-level dialog window: popup, border, system menu, visible.
    uintptr_t AddDialog(const AnsiString& className, const AnsiString& title, int32_t width, int32_t height);

    void SetTitle(uintptr_t window, const AnsiString& title);
    void SetTitleWide(uintptr_t window, const WideString& title);
    void SetStyle(uintptr_t window, uint32_t style);
    void SetExStyle(uintptr_t window, uint32_t exStyle);
    void Hide(uintptr_t window);
    void SetRect(uintptr_t window, vWindowRect rect);
    // The executable name as the system's tree would give it (already lower-cased base name).
    void SetExeName(uintptr_t window, const WideString& exe);

    bool Exists(uintptr_t window) override;
    uint32_t Style(uintptr_t window) override;
    uint32_t ExStyle(uintptr_t window) override;
    bool Visible(uintptr_t window) override;
    AnsiString ClassName(uintptr_t window) override;
    AnsiString Title(uintptr_t window) override;
    WideString TitleWide(uintptr_t window) override;
    vWindowRect Rect(uintptr_t window) override;
    uintptr_t Parent(uintptr_t window) override;
    std::vector<uintptr_t> Children(uintptr_t window) override;
    std::vector<uintptr_t> Descendants(uintptr_t window) override;
    WideString ExeName(uintptr_t window) override;

private:
    struct Node {
        uintptr_t parent = 0;
        AnsiString className;
        WideString title;
        uint32_t style = 0;
        uint32_t exStyle = 0;
        vWindowRect rect;
        WideString exe;
        std::vector<uintptr_t> children;
    };
    std::map<uintptr_t, Node> nodes;
    uintptr_t nextHandle = 0x100;

    Node* Find(uintptr_t window);
    void Walk(uintptr_t window, std::vector<uintptr_t>& out);
};
