#include "kelmlib/components/Treepath_win.h"

#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vformat.h"

#include <commctrl.h>
#include <windows.h>

#include <string_view>

namespace {

std::string_view View(const kl& text)
{
    return text.data && text.count > 1 ? std::string_view(text.data, size_t(text.count - 1))
                                       : std::string_view();
}

bool SameText(const AnsiString& nodeText, const kl& step, bool exactCase)
{
    const std::string_view a(nodeText.str()), b = View(step);
    if (exactCase)
        return a == b;
    // CompareStringA with the system's default locale, as the texts of a tree are the system's.
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a.data(), int(a.size()), b.data(),
                          int(b.size())) == CSTR_EQUAL;
}

TTreeNode* FirstChildNamed(TTreeNode* parent, const kl& step)
{
    for (TTreeNode* child = parent->getFirstChild(); child; child = child->getNextSibling())
        if (SameText(child->GetText(), step, true))
            return child;
    return nullptr;
}

// The node's parents are opened through the class library, so its record of what is open stays the
// window's, and the window then scrolls the node into view.
void MakeVisible(TTreeNode* node)
{
    for (TTreeNode* parent = node->GetParent(); parent; parent = parent->GetParent())
        if (!parent->GetExpanded())
            parent->Expand(false);
    TTreeView* tree = node->GetTreeView();
    if (tree && tree->HandleAllocated() && node->GetItemId())
        SendMessageW(tree->Handle, TVM_ENSUREVISIBLE, 0, LPARAM(node->GetItemId()));
}

} // namespace

AnsiString GetBreakedTreeViewPath(TTreeNode* node)
{
    if (!node)
        return AnsiString();
    std::string upwards;
    for (TTreeNode* n = node; n; n = n->GetParent())
        upwards += n->GetText().str() + '\\';
    // Split with the quotes dropped and empty pieces left out, then joined from the top down.
    SStrings pieces(AnsiString(upwards), '\\', 16);
    std::string path;
    for (int32_t i = pieces.Count - 1; i >= 0; --i)
        path += pieces.Pieces[i].str() + '\\';
    return DeleteLastPathDelimiters(AnsiString(path));
}

TTreeNode* TrySelectTreePath(const kl& path, TTreeView* tree, TTreeNode* start, bool exactCase)
{
    if (View(path).empty())
        return start;
    kl text(path);
    FOBJLIST<kl> steps;
    text.Split(steps, '\\', true);
    int32_t i = 0;
    TTreeNode* node = start;
    if (View(*steps.GetAt(0)) == "#root") {
        node = tree ? tree->Items->GetFirstNode() : nullptr;
        i = 1;
    }
    while (node && i < steps.Count) {
        const kl& step = *steps.GetAt(i);
        const std::string_view s = View(step);
        if (s == "..") {
            node = node->GetParent();
        } else if (s.empty()) {
            if (TTreeNode* child = node->getFirstChild())
                node = child;
        } else if (s == "#dn") {
            node = node->getNextSibling();
        } else if (s == "#up") {
            node = node->getPrevSibling();
        } else if (!SameText(node->GetText(), step, exactCase)) {
            node = node->getNextSibling(); // the same step again, on the sibling
            continue;
        } else if (i + 1 < steps.Count && node->getFirstChild()) {
            node = node->getFirstChild();
        }
        ++i;
    }
    return node;
}

TTreeNode* TryOpenTreePath(const kl& path, TTreeView* tree, bool collapseFirst)
{
    if (View(path).empty() || !tree)
        return nullptr;
    kl text(path);
    FOBJLIST<kl> steps;
    text.Split(steps, '\\', false);
    if (steps.Count == 0)
        return nullptr;
    if (collapseFirst)
        for (TTreeNode* top = tree->Items->GetFirstNode(); top; top = top->getNextSibling())
            top->Collapse(true);
    for (TTreeNode* top = tree->Items->GetFirstNode(); top; top = top->getNextSibling()) {
        if (!SameText(top->GetText(), *steps.GetAt(0), true))
            continue;
        top->Expand(false);
        if (steps.Count == 1)
            return top;
        int32_t position = 1;
        if (TTreeNode* found = ExpandOneTree(steps, position, top))
            return found;
    }
    return nullptr;
}

TTreeNode* ExpandOneTree(FOBJLIST<kl>& steps, int32_t& position, TTreeNode* node)
{
    if (!node || position < 0 || position >= steps.Count)
        return nullptr;
    // Each step's node is opened and focused on the way down; the node reached is selected and
    // scrolled into view once, at the end: the tree answers a selection by reading back what is open
    // in the whole window, which for every step would cost the path's depth again.
    TTreeNode* reached = nullptr;
    // The list keeps the place last asked for, so asking for the next step costs no walk.
    for (; position < steps.Count; ++position) {
        TTreeNode* child = FirstChildNamed(node, *steps.GetAt(position));
        if (!child)
            break;
        child->Expand(false);
        child->SetFocused(true);
        reached = node = child;
    }
    if (reached) {
        reached->SetSelected(true);
        MakeVisible(reached);
    }
    return position == steps.Count ? reached : nullptr;
}
