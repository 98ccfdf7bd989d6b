/*
 * Checks the tree view on two sides: the nodes the object keeps and the items its native window
 * holds. NodeOutline and WindowOutline write both in one format, so a single comparison shows
 * whether they agree. TreeOnForm builds the same five nodes before or after the window is made,
 * and several tests run both ways, because what is set early has to be kept and handed over when
 * Show makes the window. Record turns events into text in the order they come, and Take hands them
 * out and empties the list, so a check sees only what happened since the one before. Mouse input
 * is posted, and takes effect when the pending messages are pumped.
 */
#include "classlib/win/ComCtrls.h"

#include "classlib/win/Compstream.h"
#include "classlib/win/Published.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the window holds: each item's text after one tab per level, in the tree's order, "+" after
// an open item's text.
std::string WindowOutline(HWND tree)
{
    // Asks only the window, never the object, so that it is an independent witness. The walk goes
    // to the first child, else to the next sibling, else up to the nearest ancestor that has one;
    // level follows each step and gives the number of tabs.
    std::string out;
    auto next = [tree](HTREEITEM item, UINT how) {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
    };
    int level = 0;
    HTREEITEM item = next(nullptr, TVGN_ROOT);
    while (item) {
        // Room for 63 characters and the closing zero; the labels in these tests are far shorter.
        char text[64] = {};
        TVITEMA read{};
        read.mask = TVIF_TEXT | TVIF_STATE | TVIF_HANDLE;
        read.hItem = item;
        read.pszText = text;
        read.cchTextMax = sizeof text;
        // The window fills in only the state bits named here, so the test of TVIS_EXPANDED below
        // depends on it.
        read.stateMask = TVIS_EXPANDED;
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
        out += std::string(size_t(level), '\t') + text + (read.state & TVIS_EXPANDED ? "+" : "") + "|";
        // Children are followed even under a closed item, so the outline holds hidden items too: a
        // closed A still gives "A|\tA1|".
        if (HTREEITEM child = next(item, TVGN_CHILD)) {
            ++level;
            item = child;
            continue;
        }
        // After A2a this climbs to A2 (level 1) and to A (level 0), which has B next. After B the
        // parent is null, which ends both loops.
        while (item && !next(item, TVGN_NEXT)) {
            item = next(item, TVGN_PARENT);
            --level;
        }
        if (item)
            item = next(item, TVGN_NEXT);
    }
    return out;
}

// The same of the object's nodes.
std::string NodeOutline(TTreeView* tree)
{
    // GetNext passes from a node to its first child, its sibling or an ancestor's sibling, so one
    // loop covers the whole tree in the order WindowOutline uses.
    std::string out;
    for (TTreeNode* n = tree->Items->GetFirstNode(); n; n = n->GetNext())
        out += std::string(size_t(n->GetLevel()), '\t') + n->GetText().c_str() +
               (n->GetExpanded() ? "+" : "") + "|";
    return out;
}

// A tree on a shown form: A (A1, A2 (A2a)), B; its window is made when Show() is called (before the
// nodes are added when shown is set).
struct TreeOnForm {
    // The form must be declared before the tree: members are initialised in that order, and the
    // tree takes the form as its owner.
    ShownForm form{100, 100, 320, 260};
    TTreeView* tree = new TTreeView(&form);
    // The tree owns these nodes. Once a test has deleted one, its pointer here must not be used
    // again.
    TTreeNode *a, *a1, *a2, *a2a, *b;
    std::vector<std::string> events;

    explicit TreeOnForm(bool shown = false)
    {
        tree->SetBounds(10, 10, 280, 200);
        if (shown)
            Show();
        // B is added before A's children, but the tree's order is still A, A1, A2, A2a, B, as a
        // child stands below its parent whenever it is added.
        a = tree->Items->Add(nullptr, "A");
        b = tree->Items->Add(nullptr, "B");
        a1 = tree->Items->AddChild(a, "A1");
        a2 = tree->Items->AddChild(a, "A2");
        a2a = tree->Items->AddChild(a2, "A2a");
    }
    // Setting the parent is what makes the window. A tree built with shown set may be given Show
    // again; it then gets the parent it already has.
    void Show()
    {
        tree->Parent = &form;
        PumpPending();
    }
    // Call this after the preparations, so that they leave no entries. The handlers leave the
    // allow flags alone and so refuse nothing; a test that wants a refusal replaces the handler,
    // and its entries then stop unless the new handler adds them.
    void Record()
    {
        auto name = [](TTreeNode* n) { return std::string(n ? n->GetText().c_str() : "none"); };
        tree->OnChanging = [this, name](TObject*, TTreeNode* n, bool&) {
            events.push_back("changing " + name(n));
        };
        tree->OnChange = [this, name](TObject*, TTreeNode* n) { events.push_back("change " + name(n)); };
        tree->OnExpanding = [this, name](TObject*, TTreeNode* n, bool&) {
            events.push_back("expanding " + name(n));
        };
        tree->OnExpanded = [this, name](TObject*, TTreeNode* n) { events.push_back("expanded " + name(n)); };
        tree->OnCollapsing = [this, name](TObject*, TTreeNode* n, bool&) {
            events.push_back("collapsing " + name(n));
        };
        tree->OnCollapsed = [this, name](TObject*, TTreeNode* n) {
            events.push_back("collapsed " + name(n));
        };
        tree->OnDeletion = [this, name](TObject*, TTreeNode* n) { events.push_back("deletion " + name(n)); };
    }
    // Leaves an empty list behind, so two checks in a row don't see the same event.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    HWND Window() { return tree->Handle; }
    // The middle of the node's label in the tree's client area.
    POINT LabelCentre(TTreeNode* node)
    {
        // The node must be on show, with its ancestors open. For a hidden item the window gives no
        // rectangle and r would still hold the bytes of the handle.
        RECT r{};
        const HTREEITEM item = node->ItemId;
        std::memcpy(&r, &item, sizeof item); // the item goes in, its rectangle comes out
        // TRUE asks for the label's own rectangle; FALSE would give the whole line, whose middle
        // may lie beside the text.
        SendMessageW(Window(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The user's click on a point of the window.
    void Click(POINT p)
    {
        // Both messages are queued before either is handled, because the tree looks for the
        // release while it is still handling the press.
        PostMessageW(Window(), WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
        PostMessageW(Window(), WM_LBUTTONUP, 0, At(p.x, p.y));
        PumpPending();
    }
    // The node's button (its plus or minus sign).
    POINT ButtonOf(TTreeNode* node)
    {
        // Tries the pixels from the left edge towards the label, at the label's height, until the
        // window says one belongs to this node's button. No size of button or indent is assumed.
        const POINT label = LabelCentre(node);
        for (int x = 0; x < label.x; ++x) {
            TVHITTESTINFO hit{};
            hit.pt = {x, label.y};
            SendMessageW(Window(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
            if (hit.hItem == node->ItemId && (hit.flags & TVHT_ONITEMBUTTON))
                return hit.pt;
        }
        // ADD_FAILURE marks the test as failed but lets it run on, so a point is still needed.
        ADD_FAILURE() << "no button";
        return label;
    }
    // The window's own selection, to be held against the object's Selected.
    HTREEITEM Caret()
    {
        return reinterpret_cast<HTREEITEM>(SendMessageW(Window(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    }
    // Reads what the window holds for the node, apart from its text. The state is limited to the
    // state image bits, so that selection or opening doesn't disturb a comparison.
    TVITEMW ItemOf(TTreeNode* node)
    {
        TVITEMW item{};
        item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_CHILDREN | TVIF_HANDLE;
        item.stateMask = TVIS_STATEIMAGEMASK;
        item.hItem = node->ItemId;
        SendMessageW(Window(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item;
    }
};

} // namespace

TEST(TreeView, NodesAreAddedInTheirPlacesWithAndWithoutTheWindow)
{
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "window first" : "nodes first");
        TreeOnForm f(shown);
        TTreeNodes& items = *f.tree->Items;
        // For AddFirst and Add the given node only names the level: "first" goes before A although
        // B is given, and "lastOfA" goes after A2 although A1 is given. Insert goes right before
        // its node.
        TTreeNode* first = items.AddFirst(f.b, "first");
        TTreeNode* before = items.Insert(f.a2, "beforeA2");
        TTreeNode* childFirst = items.AddChildFirst(f.a2, "childFirst");
        items.Add(f.a1, "lastOfA");
        f.Show();
        EXPECT_EQ(NodeOutline(f.tree), "first|A|\tA1|\tbeforeA2|\tA2|\t\tchildFirst|\t\tA2a|\tlastOfA|B|");
        EXPECT_EQ(WindowOutline(f.Window()), NodeOutline(f.tree));
        // The five nodes of TreeOnForm and the four added here.
        EXPECT_EQ(SendMessageW(f.Window(), TVM_GETCOUNT, 0, 0), 9);
        EXPECT_EQ(first->Index, 0);
        EXPECT_EQ(before->getNextSibling(), f.a2);
        EXPECT_EQ(f.a2->getFirstChild(), childFirst);
        EXPECT_NE(childFirst->ItemId, nullptr);
    }
}

TEST(TreeView, NodesWalkByIndexBySiblingAndInOrder)
{
    TreeOnForm f;
    TTreeNodes& items = *f.tree->Items;
    EXPECT_EQ(items.Count, 5);
    // The tree's index runs over all levels in walking order, so A2a is 3 and B is 4.
    const std::vector<TTreeNode*> order{f.a, f.a1, f.a2, f.a2a, f.b};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(items[i], order[size_t(i)]) << i;
    EXPECT_EQ(items.Item[3], f.a2a);
    for (int outside : {-1, 5})
        EXPECT_THROW(items[outside], EListError) << outside;
    // A node's own Item counts direct children only: A has three nodes below it, but index 2 is
    // already outside.
    EXPECT_EQ(f.a->Item[1], f.a2);
    EXPECT_THROW(f.a->Item[2], EListError);
    EXPECT_EQ(f.a1->getNextSibling(), f.a2);
    EXPECT_EQ(f.a2->getNextSibling(), nullptr);
    EXPECT_EQ(f.a2->getPrevSibling(), f.a1);
    EXPECT_EQ(f.a1->getPrevSibling(), nullptr);
    EXPECT_EQ(f.a->getNextSibling(), f.b);
    // From the last node of a branch the walk climbs as far as needed, here two levels, to reach
    // B.
    EXPECT_EQ(f.a2a->GetNext(), f.b);
    EXPECT_EQ(f.b->GetNext(), nullptr);
    EXPECT_EQ(f.a2->Parent, f.a);
    EXPECT_EQ(f.a->Parent, nullptr);
    EXPECT_EQ(f.a2a->Level, 2);
    EXPECT_TRUE(f.a2->HasChildren);
    EXPECT_FALSE(f.a1->HasChildren);
    EXPECT_EQ(f.a1->Owner, f.tree->Items);
    EXPECT_EQ(f.a1->TreeView, f.tree);

    // The order and the places follow a change.
    f.tree->Items->AddFirst(f.a, "first");
    // Every place after the new node moves by one, so an index looked up earlier must not be
    // reused. Index counts among siblings: B has 2 there, while its place in the whole tree is 5.
    EXPECT_EQ(items[1], f.a);
    EXPECT_EQ(f.a->Index, 1);
    EXPECT_EQ(f.b->Index, 2);

    // A node of another tree is not a place in this one.
    TTreeView other(nullptr);
    TTreeNode* foreign = other.Items->Add(nullptr, "x");
    // Adding below a foreign node throws, while selecting one below is quietly not taken.
    EXPECT_THROW(items.AddChild(foreign, "y"), EListError);
    f.tree->Selected = foreign;
    EXPECT_EQ(f.tree->Selected, nullptr);
}

TEST(TreeView, WhatWasSetBeforeTheWindowIsGivenToIt)
{
    TreeOnForm f;
    f.a->Expanded = true;
    f.a2->ImageIndex = 3;
    f.a2->SelectedIndex = 4;
    f.a2->StateIndex = 2;
    f.b->HasChildren = true; // a button before it has children
    f.tree->Selected = f.a1;
    // There is no item handle before the window; the settings above have to live in the nodes
    // until then.
    EXPECT_EQ(f.a1->ItemId, nullptr);
    // Recording starts before Show, so that events fired while the window is filled would be
    // caught.
    f.Record();
    f.Show();

    // Only A is open. Selecting A1 needed nothing more, and A2 stays closed.
    EXPECT_EQ(WindowOutline(f.Window()), "A+|\tA1|\tA2|\t\tA2a|B|");
    EXPECT_EQ(f.Caret(), f.a1->ItemId);
    EXPECT_EQ(f.tree->Selected, f.a1);
    const TVITEMW a2 = f.ItemOf(f.a2);
    EXPECT_EQ(a2.iImage, 3);
    EXPECT_EQ(a2.iSelectedImage, 4);
    // The state image index lies in bits 12 to 15 of the state, so index 2 is compared as 0x2000.
    EXPECT_EQ(a2.state & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(f.ItemOf(f.b).cChildren, 1);
    EXPECT_EQ(f.ItemOf(f.a1).cChildren, 0);
    EXPECT_EQ(f.events, std::vector<std::string>{}); // giving the window its state is no change
}

TEST(TreeView, TheProgramsOpeningAndClosingFireTheEvents)
{
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "with the window" : "without");
        TreeOnForm f(shown);
        f.Record();
        f.a->Expand(false);
        f.a->Expanded = true;  // already open
        f.a1->Expanded = true; // nothing to open
        // Three calls, one pair of events: a node that is already open and one with nothing to
        // open tell nothing.
        EXPECT_EQ(f.Take(), (std::vector<std::string>{"expanding A", "expanded A"}));
        EXPECT_FALSE(f.a1->Expanded);

        // Takes the place of the recording handler, so it has to add its own entry. It refuses A2
        // only.
        f.tree->OnExpanding = [&](TObject*, TTreeNode* n, bool& allow) {
            f.events.push_back("expanding " + std::string(n->GetText().c_str()));
            allow = n != f.a2;
        };
        // With true the opening goes on to the nodes below. A is already open and A1 has no
        // children, so A2 is the only one asked; it refuses, and no "expanded" follows.
        f.a->Expand(true);
        EXPECT_EQ(f.Take(), (std::vector<std::string>{"expanding A2"}));
        EXPECT_FALSE(f.a2->Expanded);

        f.a->Collapse(false);
        EXPECT_EQ(f.Take(), (std::vector<std::string>{"collapsing A", "collapsed A"}));

        // A node with a button only is filled when it is first opened.
        f.b->HasChildren = true;
        f.tree->OnExpanding = [&](TObject*, TTreeNode* n, bool&) {
            // The count keeps the node from being filled again when it is opened a second time.
            if (n == f.b && n->Count == 0)
                f.tree->Items->AddChild(n, "B1");
        };
        // The child is added while the opening is under way, and the node must then open with it,
        // as "B+" shows.
        f.b->Expanded = true;
        EXPECT_TRUE(f.b->Expanded);
        EXPECT_EQ(NodeOutline(f.tree), "A|\tA1|\tA2|\t\tA2a|B+|\tB1|");
        if (shown) {
            EXPECT_EQ(WindowOutline(f.Window()), NodeOutline(f.tree));
        }
    }
}

TEST(TreeView, TheUsersOpeningAndClosingFireTheEvents)
{
    TreeOnForm f(true);
    // The selection starts outside A and before Record, so the first click on A's button can give
    // opening events only.
    f.tree->Selected = f.b;
    f.Record();
    f.Click(f.ButtonOf(f.a));
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"expanding A", "expanded A"}));
    EXPECT_TRUE(f.a->Expanded);
    EXPECT_EQ(WindowOutline(f.Window()), "A+|\tA1|\tA2|\t\tA2a|B|");

    f.tree->Selected = f.a2;
    // Drops the events of selecting A2, so that the next list holds the closing alone.
    f.Take();
    // Closing a node over the selection selects the node. Measured under Wine: the window moves its
    // caret without telling it, after the closing.
    f.Click(f.ButtonOf(f.a));
    // There is no "changing A": nobody was asked, so this change can't be refused. OnChange comes
    // last, since the tree learns of the moved caret only after the closing.
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"collapsing A", "collapsed A", "change A"}));
    EXPECT_FALSE(f.a->Expanded);
    EXPECT_EQ(f.tree->Selected, f.a);
    EXPECT_EQ(f.Caret(), f.a->ItemId);

    // So does the program's closing.
    f.a->Expand(false);
    // Selecting A2a also opens A2 above it, which matters for the last outline of this test.
    f.tree->Selected = f.a2a;
    f.Take();
    f.a->Collapse(false);
    // The same events as for the user's closing but in another order: here the selection moves
    // before the closing is reported as done.
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"collapsing A", "change A", "collapsed A"}));
    EXPECT_EQ(f.tree->Selected, f.a);

    f.tree->OnExpanding = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
    f.Click(f.ButtonOf(f.a));
    EXPECT_FALSE(f.a->Expanded);
    // The refused A has no plus. A2 still has one, left from selecting A2a: a node keeps its open
    // state while a parent is closed.
    EXPECT_EQ(WindowOutline(f.Window()), "A|\tA1|\tA2+|\t\tA2a|B|");
}

TEST(TreeView, SelectingFiresChangingThenChange)
{
    TreeOnForm f(true);
    f.Record();
    f.tree->Selected = f.a;
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"changing A", "change A"}));
    f.Click(f.LabelCentre(f.b));
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"changing B", "change B"}));
    EXPECT_EQ(f.tree->Selected, f.b);
    EXPECT_TRUE(f.b->Selected);

    // A refused change leaves the selection where it was, in the object and in the window.
    f.tree->OnChanging = [&](TObject*, TTreeNode*, bool& allow) { allow = false; };
    // Three ways to the same change: the mouse, the tree's property and the node's property. Each
    // must ask OnChanging and accept the refusal.
    f.Click(f.LabelCentre(f.a));
    f.tree->Selected = f.a;
    f.a->Selected = true;
    EXPECT_EQ(f.tree->Selected, f.b);
    EXPECT_EQ(f.Caret(), f.b->ItemId);
    // The refusing handler adds nothing, so an entry here could only be an OnChange for a change
    // that didn't happen.
    EXPECT_EQ(f.Take(), std::vector<std::string>{});

    // Selecting a hidden node opens the nodes above it.
    f.tree->OnChanging = nullptr;
    // A2a lies two levels down under closed nodes, so both A and A2 have to open. The window and
    // the object must agree on that.
    f.a2a->Selected = true;
    EXPECT_EQ(f.Caret(), f.a2a->ItemId);
    EXPECT_TRUE(f.a->Expanded);
    EXPECT_TRUE(f.a2->Expanded);
    EXPECT_EQ(WindowOutline(f.Window()), NodeOutline(f.tree));
    // Taking the selection away from the selected node leaves none selected; it doesn't pass to
    // the parent.
    f.a2a->Selected = false;
    EXPECT_EQ(f.tree->Selected, nullptr);
    EXPECT_EQ(f.Caret(), nullptr);
}

TEST(TreeView, ChangeDelayFiresOnceForTheLastOfQuickSelections)
{
    TreeOnForm f(true);
    f.Record();
    f.tree->ChangeDelay = 60;
    f.Click(f.LabelCentre(f.a));
    f.Click(f.LabelCentre(f.b));
    // The delay holds back OnChange only. OnChanging has to ask at once, as its answer decides
    // whether the selection moves at all.
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"changing A", "changing B"}));
    // The delayed event needs time and not just pending messages, so this pumps until it comes,
    // for up to two seconds.
    EXPECT_TRUE(PumpUntil([&] { return !f.events.empty(); }, 2000));
    // A's OnChange never comes: the second selection took its place during the delay.
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"change B"}));
}

TEST(TreeView, DeletingTellsOfEveryNodeChildrenFirst)
{
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "with the window" : "without");
        TreeOnForm f(shown);
        f.tree->Selected = f.a1;
        f.Record();
        // A2a goes before A2, so a handler that hears of a node can count on the nodes above it
        // still being there.
        f.a2->Delete();
        EXPECT_EQ(f.Take(), (std::vector<std::string>{"deletion A2a", "deletion A2"}));
        // A, A1 and B are left, so B moves from index 4 to 2.
        EXPECT_EQ(f.tree->Items->Count, 3);
        EXPECT_EQ(f.tree->Items->Item[2], f.b);

        f.a->DeleteChildren();
        // Only the first entry is the same in both rounds: with the window, the selection then
        // moves to A, which can add entries of its own.
        EXPECT_EQ(f.Take()[0], "deletion A1");
        EXPECT_FALSE(f.a->HasChildren);
        // The window selects the parent of the selected node that goes; without it there is none.
        EXPECT_EQ(f.tree->Selected, shown ? f.a : nullptr);
        f.tree->Items->Clear();
        // The roots go from last to first. Nothing but the deletions is told, even in the round
        // where A was selected.
        EXPECT_EQ(f.Take(), (std::vector<std::string>{"deletion B", "deletion A"}));
        EXPECT_EQ(f.tree->Items->Count, 0);
        EXPECT_EQ(f.tree->Selected, nullptr);
        if (shown) {
            EXPECT_EQ(SendMessageW(f.Window(), TVM_GETCOUNT, 0, 0), 0);
        }
    }
}

TEST(TreeView, DeletingTheSelectedNode)
{
    TreeOnForm f(true);
    // A is opened and A2 selected before Record, so the list below holds only what the deletion
    // causes.
    f.a->Expanded = true;
    f.tree->Selected = f.a2;
    f.Record();
    f.a2->Delete();
    // Measured under Wine: the window selects the parent and tells it, after the nodes have gone.
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"deletion A2a", "deletion A2", "changing A", "change A"}));
    EXPECT_EQ(f.tree->Selected, f.a);
    // The selection goes to the parent A although A2 has a sibling, A1, left.
    EXPECT_EQ(f.Caret(), f.a->ItemId);
}

TEST(TreeView, DeletingFromOnDeletionIsIgnored)
{
    TreeOnForm f(true);
    // Both calls come in the middle of a deletion and must do nothing; otherwise the nodes being
    // taken down would go twice. The name is read after them, which shows that n is still whole.
    f.tree->OnDeletion = [&](TObject*, TTreeNode* n) {
        f.tree->Items->Clear();
        f.b->Delete();
        f.events.push_back(n->GetText().c_str());
    };
    f.a2->Delete();
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"A2a", "A2"}));
    // Only A2 and its child have gone. B and the rest outlived the handler's Clear and Delete.
    EXPECT_EQ(NodeOutline(f.tree), "A|\tA1|B|");
    EXPECT_EQ(f.tree->Items->Count, 3);
    EXPECT_EQ(WindowOutline(f.Window()), NodeOutline(f.tree));
}

TEST(TreeView, AGoingTreeTellsNothing)
{
    // Declared outside the block, so that the list is still there for a handler called while the
    // tree or the form goes.
    std::vector<std::string> events;
    {
        TreeOnForm f(true);
        f.tree->OnDeletion = [&](TObject*, TTreeNode*) { events.push_back("deletion"); };
        f.tree->OnChange = [&](TObject*, TTreeNode*) { events.push_back("change"); };
        f.tree->Selected = f.a2a;
        // Selecting A2a fired OnChange; from here on the list must stay empty.
        events.clear();
        // The tree goes before its owner, so the form must no longer count it among its own when
        // it is destroyed in turn.
        delete f.tree;
    }
    EXPECT_EQ(events, std::vector<std::string>{});
}

TEST(TreeView, ImageListsAreGivenAndForgotten)
{
    TreeOnForm f(true);
    auto* images = new TImageList(&f.form);
    auto* states = new TImageList(&f.form);
    f.tree->Images = images;
    f.tree->StateImages = states;
    // The window must hold the very handles of the two lists, each in its own slot.
    EXPECT_EQ(SendMessageW(f.Window(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0),
              reinterpret_cast<LRESULT>(images->Handle()));
    EXPECT_EQ(SendMessageW(f.Window(), TVM_GETIMAGELIST, TVSIL_STATE, 0),
              reinterpret_cast<LRESULT>(states->Handle()));
    f.b->ImageIndex = 1;
    f.b->SelectedIndex = 2;
    f.b->StateIndex = 1;
    EXPECT_EQ(f.ItemOf(f.b).iImage, 1);
    EXPECT_EQ(f.ItemOf(f.b).iSelectedImage, 2);
    EXPECT_EQ(f.ItemOf(f.b).state & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
    // -1 means no state image, which the window stores as 0 in the state bits; index 1 was 0x1000.
    f.b->StateIndex = -1;
    EXPECT_EQ(f.ItemOf(f.b).state & TVIS_STATEIMAGEMASK, 0u);

    // The list goes while the tree still uses it. Both the property and the window's handle must
    // be cleared, or the next painting would use a list that no longer exists.
    delete images;
    EXPECT_EQ(f.tree->Images, nullptr);
    EXPECT_EQ(SendMessageW(f.Window(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0);
    delete states;
    EXPECT_EQ(f.tree->StateImages, nullptr);
}

TEST(TreeView, OneImageListForBothIsForgottenWhenItGoesAfterTheOtherWasChanged)
{
    TreeOnForm f(true);
    // Lists owned by none: only the tree's own link tells it of their going.
    auto* shared = new TImageList(nullptr);
    TImageList other(nullptr);
    // Either property moved away from the shared list leaves the other still told of its going.
    f.tree->Images = shared;
    // Both properties now name one list, but it is told of twice only if each use is kept count
    // of.
    f.tree->StateImages = shared;
    f.tree->Images = &other;
    delete shared;
    // Images had already moved on, so this is the case where dropping the link too early would
    // leave StateImages pointing at freed memory.
    EXPECT_EQ(f.tree->StateImages, nullptr);
    EXPECT_EQ(SendMessageW(f.Window(), TVM_GETIMAGELIST, TVSIL_STATE, 0), 0);

    // The same from the other side: StateImages lets go first, and Images still has to hear of the
    // list's end.
    shared = new TImageList(nullptr);
    f.tree->Images = shared;
    f.tree->StateImages = shared;
    f.tree->StateImages = nullptr;
    delete shared;
    EXPECT_EQ(f.tree->Images, nullptr);
    EXPECT_EQ(SendMessageW(f.Window(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0);
}

TEST(TreeView, GetNodeAtFindsTheLabelsOnly)
{
    TreeOnForm f(true);
    // Nothing is open, so A and B are the only nodes on show and most of the tree is empty space.
    const POINT b = f.LabelCentre(f.b);
    EXPECT_EQ(f.tree->GetNodeAt(b.x, b.y), f.b);
    // Still inside the tree and at B's height: being on the same line is not enough.
    EXPECT_EQ(f.tree->GetNodeAt(b.x + 150, b.y), nullptr); // right of the label
    EXPECT_EQ(f.tree->GetNodeAt(b.x, 190), nullptr);       // below the nodes
    EXPECT_EQ(f.tree->GetNodeAt(-5, b.y), nullptr);
    TTreeView windowless(nullptr);
    windowless.Items->Add(nullptr, "x");
    // Without a window there is no layout to search, so the answer is none.
    EXPECT_EQ(windowless.GetNodeAt(5, 5), nullptr);
}

TEST(TreeView, SortedTreesKeepTheirOrder)
{
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "with the window" : "without");
        TreeOnForm f(shown);
        // Added as the last child, after A2, so that sorting has something to move.
        f.tree->Items->AddChild(f.a, "a15");
        // Letters of either case alike: "a15" between "A1" and "A2".
        f.tree->SortType = stText;
        EXPECT_EQ(NodeOutline(f.tree), "A|\tA1|\ta15|\tA2|\t\tA2a|B|");
        // The sort order overrules the place asked for: "C" is to go first and lands last, and
        // "AB" is to go last and lands right after A.
        f.tree->Items->AddFirst(f.a, "C");
        f.tree->Items->Add(f.a, "AB");
        EXPECT_EQ(NodeOutline(f.tree), "A|\tA1|\ta15|\tA2|\t\tA2a|AB|B|C|");
        // A new text moves the node at once and takes its children along: D goes from first to
        // last of the roots, with A1, a15, A2 and A2a below it.
        f.a->Text = "D";
        EXPECT_EQ(NodeOutline(f.tree), "AB|B|C|D|\tA1|\ta15|\tA2|\t\tA2a|");
        f.Show();
        EXPECT_EQ(WindowOutline(f.Window()), NodeOutline(f.tree));
        // AB, B, C and D take 0 to 3, so A1 is at 4: the index follows the sorted order.
        EXPECT_EQ(f.tree->Items->Item[4], f.a1);
    }
}

TEST(TreeView, LabelEditingAsksAndTakesTheHandlersText)
{
    TreeOnForm f(true);
    f.tree->OnEditing = [&](TObject*, TTreeNode* n, bool& allow) { allow = n != f.a; };
    f.tree->OnEdited = [&](TObject*, TTreeNode*, AnsiString& s) { s = s + "!"; };
    // The message returns the edit control's window, or 0 if the editing was refused, as OnEditing
    // does for A.
    EXPECT_EQ(SendMessageW(f.Window(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(f.a->GetItemId())), 0);
    HWND edit = reinterpret_cast<HWND>(
        SendMessageW(f.Window(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(f.b->GetItemId())));
    ASSERT_NE(edit, nullptr);
    // Stands in for typing: the text goes straight into the edit control.
    SetWindowTextW(edit, L"typed");
    // FALSE keeps what was typed; TRUE would cancel the editing.
    SendMessageW(f.Window(), TVM_ENDEDITLABELNOW, FALSE, 0);
    // The handler gets the text by reference, so its "typed!" and not the "typed" of the edit
    // control goes to the node and to the window.
    EXPECT_EQ(f.b->Text, "typed!");
    EXPECT_EQ(WindowOutline(f.Window()), "A|\tA1|\tA2|\t\tA2a|typed!|");

    f.tree->ReadOnly = true;
    // Without the handler, ReadOnly is the only thing left that can refuse.
    f.tree->OnEditing = nullptr;
    EXPECT_EQ(SendMessageW(f.Window(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(f.b->GetItemId())), 0);
}

TEST(TreeView, ANodeDeletedByOnEditedIsNotWritten)
{
    TreeOnForm f(true);
    // An emptied label's node makes way for another (which likely takes the freed memory); another
    // label is kept.
    f.tree->OnEdited = [&](TObject*, TTreeNode* n, AnsiString& s) {
        // Once Delete has run, n is gone, so the tree must not store the text in it afterwards. If
        // the new node has the same address, comparing pointers alone would not tell the two
        // apart.
        if (s.IsEmpty()) {
            n->Delete();
            f.tree->Items->Add(nullptr, "C");
        }
    };
    HWND edit = reinterpret_cast<HWND>(
        SendMessageW(f.Window(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(f.b->GetItemId())));
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, L"");
    SendMessageW(f.Window(), TVM_ENDEDITLABELNOW, FALSE, 0);
    // "C" has kept its text: the empty label was not written into the node that took B's place.
    EXPECT_EQ(WindowOutline(f.Window()), "A|\tA1|\tA2|\t\tA2a|C|");
    EXPECT_EQ(NodeOutline(f.tree), WindowOutline(f.Window()));

    edit = reinterpret_cast<HWND>(
        SendMessageW(f.Window(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(f.a1->GetItemId())));
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, L"kept");
    SendMessageW(f.Window(), TVM_ENDEDITLABELNOW, FALSE, 0);
    // Editing A1 opened its parent, hence the plus after A. This label isn't empty, so the handler
    // leaves it and it is stored.
    EXPECT_EQ(WindowOutline(f.Window()), "A+|\tkept|\tA2|\t\tA2a|C|");
}

TEST(TreeView, CustomDrawItemSeesEveryShownNodeWithItsState)
{
    TreeOnForm f(true);
    f.tree->Selected = f.b;
    std::vector<std::string> drawn;
    f.tree->OnCustomDrawItem = [&](TObject*, TTreeNode* n, TCustomDrawState s, bool&) {
        drawn.push_back(std::string(n->GetText().c_str()) + (s.Contains(cdsSelected) ? "*" : ""));
    };
    // RDW_UPDATENOW paints before the call returns, so the list is complete when it is compared.
    RedrawWindow(f.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // A1, A2 and A2a are under closed nodes and are not drawn. The star shows that the state given
    // for B includes the selection.
    EXPECT_EQ(drawn, (std::vector<std::string>{"A", "B*"}));

    // The advanced event before and after the system draws each node.
    drawn.clear();
    f.tree->OnCustomDrawItem = nullptr;
    f.tree->OnAdvancedCustomDrawItem = [&](TObject*, TTreeNode* n, TCustomDrawState, TCustomDrawStage stage,
                                           bool&, bool&) {
        drawn.push_back(std::string(n->GetText().c_str()) + (stage == cdPrePaint ? " pre" : " post"));
    };
    RedrawWindow(f.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(drawn, (std::vector<std::string>{"A pre", "A post", "B pre", "B post"}));

    // The whole tree left to the handler: the system draws no node.
    drawn.clear();
    f.tree->OnCustomDraw = [](TObject*, const TRect&, bool& defaultDraw) { defaultDraw = false; };
    // The item handler is still set, yet must not be called: with the tree's own default drawing
    // refused, the drawing never gets as far as the nodes.
    RedrawWindow(f.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(drawn, std::vector<std::string>{});
}

TEST(TreeView, ThePublishedPropertiesAndNodesGoThroughTheStream)
{
    // A tree that nothing was set on must write none of these names; only what differs from the
    // defaults belongs in the stream.
    TTreeView fresh(nullptr);
    TMemoryStream freshStream;
    WriteComponent(freshStream, &fresh);
    // The length is given because the stream is binary and may hold zero bytes, at which a plain C
    // string would end.
    const std::string freshBytes(static_cast<const char*>(freshStream.GetMemory()),
                                 size_t(freshStream.GetSize()));
    for (const char* name : {"Indent", "ShowLines", "Items", "BorderStyle", "Color", "Width"})
        EXPECT_EQ(freshBytes.find(name), std::string::npos) << name;

    // Neither this tree nor the copy has a window, so the values must come from the objects
    // themselves.
    TreeOnForm f;
    f.tree->ShowLines = false;
    f.tree->Indent = 25;
    f.tree->RowSelect = true;
    f.tree->BorderStyle = bsNone;
    f.tree->SortType = stText;
    TMemoryStream stream;
    WriteComponent(stream, f.tree);
    // Writing leaves the position at the end, and reading starts from wherever it stands.
    stream.Position = 0;
    TTreeView copy(nullptr);
    ReadComponent(stream, &copy);
    EXPECT_EQ(NodeOutline(&copy), NodeOutline(f.tree));
    EXPECT_FALSE(copy.ShowLines);
    EXPECT_EQ(copy.Indent, 25);
    EXPECT_TRUE(copy.RowSelect);
    EXPECT_EQ(copy.BorderStyle, bsNone);
    EXPECT_EQ(copy.SortType, stText);

    // The outline as the stream reader gives it, line by line: each line goes below the nearest line
    // before it of a lower level, wherever the sort order put that one.
    TTreeView outline(nullptr);
    outline.SortType = stText;
    TStrings* lines = nullptr;
    const TPublishedTable& table = TTreeView::ClassPublished();
    // Reaches the lines by way of the published table, looking the property up by its name.
    for (int i = 0; i < table.Count; ++i)
        if (std::string(table.Props[i].Name) == "Items")
            lines = static_cast<TStrings*>(table.Props[i].GetObj(static_cast<TComponent*>(&outline)));
    ASSERT_NE(lines, nullptr);
    // The tabs give the level, but a line may go only one level below its parent: "deep" has four
    // tabs and lands at level 2, below "z1", the line before it. "z0" then goes back to Z.
    for (const char* line : {"Z", "\tz2", "\tz1", "\t\t\t\tdeep", "\tz0", "B"})
        lines->Add(line);
    EXPECT_EQ(NodeOutline(&outline), "B|Z|\tz0|\tz1|\t\tdeep|\tz2|");
    EXPECT_EQ(lines->Count, 6);
    // The lines are B, Z, z0, z1, deep and z2. Read back, "deep" has the two tabs of its true
    // level and not the four it was given.
    EXPECT_EQ(lines->Strings[4], "\t\tdeep");
    lines->Delete(2);
    EXPECT_EQ(NodeOutline(&outline), "B|Z|\tz1|\t\tdeep|\tz2|");
}

TEST(TreeView, AStreamsOutlineInReverseOrderIsReadIntoASortedTreeInLinearTime)
{
    // An unsorted tree's outline in reverse order; read into a sorted tree, each line would otherwise
    // find its place among the siblings before it.
    auto reversed = [](int count, TMemoryStream& stream) {
        // The numbers have five digits with leading zeros, so text order and number order agree
        // for any count up to 100000.
        TTreeView reverse(nullptr);
        for (int i = count - 1; i >= 0; --i)
            reverse.Items->AddChild(reverse.Items->Add(nullptr, AnsiString().sprintf("n%05d", i)), "c");
        WriteComponent(stream, &reverse);
        stream.Position = 0;
    };
    // Two hundred thousand nodes with their children. Stepping through the siblings for each root
    // could take up to 100000 * 99999 / 2, about five thousand million steps, far beyond the limit
    // below.
    constexpr int count = 100000;
    TMemoryStream stream;
    reversed(count, stream);
    // Against the same outline read into an unsorted tree.
    auto readInto = [&stream](TTreeView& tree) {
        // The stream is read twice, so it has to go back to the start each time, before the clock
        // is started.
        stream.Position = 0;
        const auto start = std::chrono::steady_clock::now();
        ReadComponent(stream, &tree);
        return std::chrono::steady_clock::now() - start;
    };
    TTreeView unsorted(nullptr);
    const auto plain = readInto(unsorted);
    TTreeView sorted(nullptr);
    sorted.SortType = stText;
    // The limit is relative to the unsorted read, so the machine's speed largely cancels out; the
    // added second absorbs chance delays.
    EXPECT_LT(readInto(sorted), 3 * plain + std::chrono::seconds(1));
    ASSERT_EQ(sorted.Items->Count, 2 * count);
    EXPECT_EQ(sorted.SortType, stText);
    EXPECT_EQ(sorted.Items->Item[0]->Text, "n00000");
    EXPECT_EQ(sorted.Items->Item[1]->Text, "c");
    EXPECT_EQ(sorted.Items->Item[2]->Text, "n00001");
    // Each root is followed by its "c", so the second root is at 2 in the tree but at 1 among the
    // roots.
    EXPECT_EQ(sorted.Items->Item[2]->GetIndex(), 1);
    // The last two places, 199998 and 199999, are n99999 and its child.
    EXPECT_EQ(sorted.Items->Item[2 * count - 2]->Text, AnsiString().sprintf("n%05d", count - 1));
    // Nodes added after the read go to their sorted places.
    EXPECT_EQ(sorted.Items->Add(nullptr, "n00000a")->GetIndex(), 1);

    // A tree with its window: the window takes the same order.
    TreeOnForm f(true);
    f.tree->SortType = stText;
    TMemoryStream small;
    reversed(4, small);
    ReadComponent(small, f.tree);
    // The nodes TreeOnForm had put in are gone: reading replaces the tree's nodes and doesn't add
    // to them.
    EXPECT_EQ(NodeOutline(f.tree), "n00000|\tc|n00001|\tc|n00002|\tc|n00003|\tc|");
    EXPECT_EQ(WindowOutline(f.Window()), NodeOutline(f.tree));
}

TEST(TreeView, RightClickSelectsOnlyWhenAsked)
{
    for (bool rightClickSelect : {false, true}) {
        SCOPED_TRACE(rightClickSelect ? "RightClickSelect" : "plain");
        TreeOnForm f(true);
        f.tree->RightClickSelect = rightClickSelect;
        // The selection starts on A, so the click on B tells the two settings apart.
        f.tree->Selected = f.a;
        const POINT b = f.LabelCentre(f.b);
        PostMessageW(f.Window(), WM_RBUTTONDOWN, MK_RBUTTON, At(b.x, b.y));
        PostMessageW(f.Window(), WM_RBUTTONUP, 0, At(b.x, b.y));
        PumpPending();
        EXPECT_EQ(f.tree->Selected, rightClickSelect ? f.b : f.a);
        // Whatever the setting, the window's selection and the object's must be the same node.
        EXPECT_EQ(f.Caret(), f.tree->GetSelected()->GetItemId());
    }
}

TEST(TreeView, StylePropertiesReachTheWindow)
{
    struct Case {
        const char* name;
        void (*set)(TTreeView&, bool);
        DWORD style; // the window's style while the property is true
        bool inverted;
    };
    // For ReadOnly the sense is turned round: the window style allows editing, so it must be off
    // while the property is true.
    const Case cases[] = {
        {"ShowButtons", [](TTreeView& t, bool v) { t.ShowButtons = v; }, TVS_HASBUTTONS, false},
        {"ShowLines", [](TTreeView& t, bool v) { t.ShowLines = v; }, TVS_HASLINES, false},
        {"ShowRoot", [](TTreeView& t, bool v) { t.ShowRoot = v; }, TVS_LINESATROOT, false},
        {"AutoExpand", [](TTreeView& t, bool v) { t.AutoExpand = v; }, TVS_SINGLEEXPAND, false},
        {"RowSelect", [](TTreeView& t, bool v) { t.RowSelect = v; }, TVS_FULLROWSELECT, false},
        {"ReadOnly", [](TTreeView& t, bool v) { t.ReadOnly = v; }, TVS_EDITLABELS, true},
    };
    TreeOnForm f(true);
    // Asks for the handle and the style anew each time, so it also holds if a change makes the
    // window again.
    auto style = [&] { return DWORD(GetWindowLongPtrW(f.Window(), GWL_STYLE)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever the value was at first, both turning on and turning off are seen.
        for (bool value : {true, false, true}) {
            c.set(*f.tree, value);
            // With ReadOnly true, value and inverted are equal, so the style bit is expected to be
            // clear.
            EXPECT_EQ((style() & c.style) != 0, value != c.inverted);
            EXPECT_TRUE(style() & WS_TABSTOP); // the other styles stay
        }
    }
    EXPECT_TRUE(GetWindowLongPtrW(f.Window(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    f.tree->BorderStyle = bsNone;
    EXPECT_FALSE(GetWindowLongPtrW(f.Window(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    f.tree->BorderStyle = bsDialog; // more than a line is a line
    EXPECT_EQ(f.tree->BorderStyle, bsSingle);
    f.tree->Indent = 31;
    EXPECT_EQ(SendMessageW(f.Window(), TVM_GETINDENT, 0, 0), 31);
}

TEST(TreeView, TopItemIsKeptUntilTheWindowIsMade)
{
    TreeOnForm f;
    std::vector<TTreeNode*> many;
    // Forty roots after A and B are many more than a tree 200 pixels high can show, so the top
    // item can really move.
    for (int i = 0; i < 40; ++i)
        many.push_back(f.tree->Items->Add(nullptr, AnsiString().sprintf("n%d", i)));
    f.tree->TopItem = many[20];
    // Before the window exists nothing can scroll; the object has to remember the node and scroll
    // to it when the window is made.
    EXPECT_EQ(f.tree->TopItem, many[20]);
    f.Show();
    EXPECT_EQ(f.tree->TopItem, many[20]);
    f.tree->TopItem = many[5];
    EXPECT_EQ(f.tree->TopItem, many[5]);
    // Finding the node under its own label shows that it really is on screen, not merely reported
    // as the top item.
    EXPECT_EQ(f.tree->GetNodeAt(f.LabelCentre(many[5]).x, f.LabelCentre(many[5]).y), many[5]);
}
