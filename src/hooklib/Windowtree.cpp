/*
 * Holds two implementations of the window tree's questions and the seam through which a tree is
 * chosen. The synthetic tree keeps its windows as nodes in memory, linked by handles in both
 * directions: Add and the setters build the picture, and the query methods read it back. The
 * cached tree holds no windows of its own; it puts each question to an inner tree by way of Once.
 * In the synthetic tree an unknown handle is no error: setters ignore it and queries answer with
 * zero, false or an empty value.
 */
#include "hooklib/Windowtree.h"

#include "platform/Codepage.h"

#include <string>

namespace {

// The cut counts the bytes of the ANSI text, whereas TitleWide cuts in wide characters.
AnsiString Bounded(const std::string& text)
{
    return AnsiString(text.substr(0, size_t(WindowTextLimit)));
}

} // namespace

platform::Seam<WindowTree> WindowTreeSeam{&SystemWindowTree};

// --- vSyntheticWindowTree ---

uintptr_t vSyntheticWindowTree::Add(uintptr_t parent, const AnsiString& className, const AnsiString& title,
                                    uint32_t style, vWindowRect rect)
{
    // Handles go up in steps of 4 and are not used again, so a handle kept by a caller keeps
    // meaning the same window.
    uintptr_t handle = nextHandle;
    nextHandle += 4;
    Node node;
    // A parent must be added before its children. An unknown parent is stored as 0, which makes
    // the window top-level instead of leaving a link to nothing.
    node.parent = Find(parent) ? parent : 0;
    node.className = className;
    node.title = WideString(platform::AnsiToWide(title.str()));
    node.style = style;
    node.rect = rect;
    // The handle is appended to the parent's list, so Children and Walk give siblings in the order
    // they were added.
    if (Node* p = Find(node.parent))
        p->children.push_back(handle);
    nodes.emplace(handle, std::move(node));
    return handle;
}

uintptr_t vSyntheticWindowTree::AddDialog(const AnsiString& className, const AnsiString& title, int32_t width,
                                          int32_t height)
{
    // The rectangle is given by its corners, not its size: a width of 300 and a height of 200 give
    // {100, 100, 400, 300}.
    return Add(0, className, title, wsPopup | wsBorder | wsSysMenu | wsVisible,
               {100, 100, 100 + width, 100 + height});
}

vSyntheticWindowTree::Node* vSyntheticWindowTree::Find(uintptr_t window)
{
    // The lookup does not insert, so asking about an unknown handle leaves the tree as it was.
    auto it = nodes.find(window);
    return it == nodes.end() ? nullptr : &it->second;
}

void vSyntheticWindowTree::SetTitle(uintptr_t window, const AnsiString& title)
{
    if (Node* n = Find(window))
        n->title = WideString(platform::AnsiToWide(title.str()));
}

void vSyntheticWindowTree::SetTitleWide(uintptr_t window, const WideString& title)
{
    // Stored without passing through the ANSI code page, so TitleWide can return characters that
    // SetTitle could not carry.
    if (Node* n = Find(window))
        n->title = title;
}

void vSyntheticWindowTree::SetStyle(uintptr_t window, uint32_t style)
{
    if (Node* n = Find(window))
        n->style = style;
}

void vSyntheticWindowTree::SetExStyle(uintptr_t window, uint32_t exStyle)
{
    if (Node* n = Find(window))
        n->exStyle = exStyle;
}

void vSyntheticWindowTree::Hide(uintptr_t window)
{
    // Clears only this window's own bit. Its descendants keep their styles, yet Visible answers
    // false for them because it checks the ancestors too.
    if (Node* n = Find(window))
        n->style &= ~wsVisible;
}

void vSyntheticWindowTree::SetRect(uintptr_t window, vWindowRect rect)
{
    if (Node* n = Find(window))
        n->rect = rect;
}

void vSyntheticWindowTree::SetExeName(uintptr_t window, const WideString& exe)
{
    if (Node* n = Find(window))
        n->exe = exe;
}

bool vSyntheticWindowTree::Exists(uintptr_t window)
{
    return Find(window) != nullptr;
}

uint32_t vSyntheticWindowTree::Style(uintptr_t window)
{
    Node* n = Find(window);
    return n ? n->style : 0;
}

uint32_t vSyntheticWindowTree::ExStyle(uintptr_t window)
{
    Node* n = Find(window);
    return n ? n->exStyle : 0;
}

bool vSyntheticWindowTree::Visible(uintptr_t window)
{
    Node* n = Find(window);
    if (!n)
        return false;
    // The window and each of its ancestors must have wsVisible. The climb ends when Find no longer
    // knows the parent, which is the case above a top-level window.
    for (; n; n = Find(n->parent))
        if (!(n->style & wsVisible))
            return false;
    return true;
}

AnsiString vSyntheticWindowTree::ClassName(uintptr_t window)
{
    Node* n = Find(window);
    return n ? Bounded(n->className.str()) : AnsiString();
}

AnsiString vSyntheticWindowTree::Title(uintptr_t window)
{
    // Derived from the wide title, so the limit is applied before the conversion, and characters
    // the code page lacks do not survive in this form.
    return AnsiString(platform::WideToAnsi(TitleWide(window).str()));
}

WideString vSyntheticWindowTree::TitleWide(uintptr_t window)
{
    Node* n = Find(window);
    return n ? WideString(n->title.str().substr(0, size_t(WindowTextLimit))) : WideString();
}

vWindowRect vSyntheticWindowTree::Rect(uintptr_t window)
{
    Node* n = Find(window);
    return n ? n->rect : vWindowRect{};
}

uintptr_t vSyntheticWindowTree::Parent(uintptr_t window)
{
    Node* n = Find(window);
    return n ? n->parent : 0;
}

std::vector<uintptr_t> vSyntheticWindowTree::Children(uintptr_t window)
{
    Node* n = Find(window);
    // Returns a copy of the direct children, without the limit that Walk applies.
    return n ? n->children : std::vector<uintptr_t>();
}

void vSyntheticWindowTree::Walk(uintptr_t window, std::vector<uintptr_t>& out)
{
    Node* n = Find(window);
    if (!n)
        return;
    // Depth first, with each child ahead of its own descendants: if A holds B and D, and B holds
    // C, walking A gives B, C, D. A itself is not listed.
    for (uintptr_t child : n->children) {
        // All levels of the recursion share out, so the limit holds for the whole result. Once it
        // is reached, each level still running stops at its next child.
        if (out.size() >= size_t(WindowTreeMaxWindows))
            return;
        out.push_back(child);
        Walk(child, out);
    }
}

std::vector<uintptr_t> vSyntheticWindowTree::Descendants(uintptr_t window)
{
    std::vector<uintptr_t> out;
    Walk(window, out);
    return out;
}

WideString vSyntheticWindowTree::ExeName(uintptr_t window)
{
    // A process owns the whole tree of a top-level window: the nearest name set on the way up.
    for (Node* n = Find(window); n; n = Find(n->parent))
        if (!n->exe.IsEmpty())
            return n->exe;
    return WideString();
}

bool vCachedWindowTree::Exists(uintptr_t window)
{
    // This and the following methods share one pattern: Once gets the window, the member of
    // Answers that belongs to the question, and a lambda that asks inner_. A new question needs
    // its own member, since sharing one would mix two answers.
    return Once(window, &Answers::exists, [&] { return inner_.Exists(window); });
}

uint32_t vCachedWindowTree::Style(uintptr_t window)
{
    return Once(window, &Answers::style, [&] { return inner_.Style(window); });
}

uint32_t vCachedWindowTree::ExStyle(uintptr_t window)
{
    return Once(window, &Answers::exStyle, [&] { return inner_.ExStyle(window); });
}

bool vCachedWindowTree::Visible(uintptr_t window)
{
    return Once(window, &Answers::visible, [&] { return inner_.Visible(window); });
}

AnsiString vCachedWindowTree::ClassName(uintptr_t window)
{
    return Once(window, &Answers::className, [&] { return inner_.ClassName(window); });
}

AnsiString vCachedWindowTree::Title(uintptr_t window)
{
    return Once(window, &Answers::title, [&] { return inner_.Title(window); });
}

WideString vCachedWindowTree::TitleWide(uintptr_t window)
{
    return Once(window, &Answers::titleWide, [&] { return inner_.TitleWide(window); });
}

vWindowRect vCachedWindowTree::Rect(uintptr_t window)
{
    return Once(window, &Answers::rect, [&] { return inner_.Rect(window); });
}

uintptr_t vCachedWindowTree::Parent(uintptr_t window)
{
    return Once(window, &Answers::parent, [&] { return inner_.Parent(window); });
}

std::vector<uintptr_t> vCachedWindowTree::Children(uintptr_t window)
{
    return Once(window, &Answers::children, [&] { return inner_.Children(window); });
}

std::vector<uintptr_t> vCachedWindowTree::Descendants(uintptr_t window)
{
    // Descendants has its own member and is asked of inner_ as a whole, not assembled from the
    // answers for Children, so the inner tree's order and limit apply.
    return Once(window, &Answers::descendants, [&] { return inner_.Descendants(window); });
}

WideString vCachedWindowTree::ExeName(uintptr_t window)
{
    return Once(window, &Answers::exeName, [&] { return inner_.ExeName(window); });
}
