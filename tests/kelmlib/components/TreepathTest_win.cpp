#include "kelmlib/components/Treepath_win.h"

#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// A shown tree, its nodes named by their texts:
//   Alpha            Zeta         Dup        Dup        Папка
//     Beta             Eta                     X
//       Gamma
//       Delta
//     Epsilon
struct PathTree {
    ShownForm form{100, 100, 300, 300};
    TTreeView* tree = new TTreeView(&form);
    std::map<std::string, TTreeNode*> node;

    PathTree()
    {
        tree->SetBounds(10, 10, 260, 260);
        tree->Parent = &form;
        TTreeNodes& items = *tree->Items;
        node["Alpha"] = items.Add(nullptr, "Alpha");
        node["Beta"] = items.AddChild(node["Alpha"], "Beta");
        node["Gamma"] = items.AddChild(node["Beta"], "Gamma");
        node["Delta"] = items.AddChild(node["Beta"], "Delta");
        node["Epsilon"] = items.AddChild(node["Alpha"], "Epsilon");
        node["Zeta"] = items.Add(nullptr, "Zeta");
        node["Eta"] = items.AddChild(node["Zeta"], "Eta");
        node["Dup1"] = items.Add(nullptr, "Dup");
        node["Dup2"] = items.Add(nullptr, "Dup");
        node["X"] = items.AddChild(node["Dup2"], "X");
        node["Folder"] = items.Add(nullptr, "\xcf\xe0\xef\xea\xe0"); // "Папка"
        PumpPending();
    }
    std::string NameOf(const TTreeNode* n) const
    {
        if (!n)
            return "(null)";
        for (const auto& [name, at] : node)
            if (at == n)
                return name;
        return "(other)";
    }
    TTreeNode* At(const char* name) { return name ? node.at(name) : nullptr; }
    bool OpenInWindow(TTreeNode* n)
    {
        return SendMessageW(tree->Handle, TVM_GETITEMSTATE, WPARAM(n->GetItemId()), TVIS_EXPANDED) &
               TVIS_EXPANDED;
    }
    HTREEITEM CaretInWindow() { return TreeView_GetSelection(tree->Handle); }
    void OpenAll()
    {
        for (TTreeNode* top = tree->Items->GetFirstNode(); top; top = top->getNextSibling())
            top->Expand(true);
    }
};

TEST(GetBreakedTreeViewPath, JoinsTheTextsFromTheTopLevelDown)
{
    PathTree t;
    EXPECT_EQ(GetBreakedTreeViewPath(t.At("Gamma")), "Alpha\\Beta\\Gamma");
    EXPECT_EQ(GetBreakedTreeViewPath(t.At("Zeta")), "Zeta");
    EXPECT_EQ(GetBreakedTreeViewPath(nullptr), "");
    // Quote characters are left out, and the empty pieces of backslashes inside a text are dropped.
    TTreeNode* quoted = t.tree->Items->AddChild(t.At("Eta"), "say \"hi\" 'there'");
    TTreeNode* slashed = t.tree->Items->AddChild(quoted, "\\b\\\\");
    EXPECT_EQ(GetBreakedTreeViewPath(quoted), "Zeta\\Eta\\say hi there");
    EXPECT_EQ(GetBreakedTreeViewPath(slashed), "Zeta\\Eta\\say hi there\\b");
}

TEST(TrySelectTreePath, WalksTextsAndRelativeSteps)
{
    PathTree t;
    struct Case {
        const char* path;
        const char* start;
        bool exactCase;
        const char* reached; // null: the walk left the tree
    };
    const Case cases[] = {
        {"#root", nullptr, true, "Alpha"},
        {"#root\\Alpha\\Beta\\Delta", nullptr, true, "Delta"},
        {"#root\\alpha", nullptr, false, "Alpha"},
        {"#root\\alpha", nullptr, true, nullptr},
        {"#root\\ZETA\\eta", nullptr, false, "Eta"},
        {"#root\\ZETA\\eta", nullptr, true, nullptr},
        {"#root\\\xcf\xc0\xcf\xca\xc0", nullptr, false, "Folder"}, // "ПАПКА" against "Папка"
        {"#root\\\xcf\xc0\xcf\xca\xc0", nullptr, true, nullptr},
        {"#root\\Nothing", nullptr, true, nullptr},
        // A text that does not match passes the step on to the next sibling.
        {"Zeta\\Eta", "Alpha", true, "Eta"},
        {"Dup\\X", "Alpha", true, nullptr}, // the first Dup matches and has no child to go on with
        // Relative steps.
        {"..\\#dn", "Beta", true, "Zeta"},
        {"..", "Alpha", true, nullptr},
        {"#up", "Delta", true, "Gamma"},
        {"#up", "Gamma", true, nullptr},
        {"#dn\\#dn", "Beta", true, nullptr},
        {"#dn", "Beta", true, "Epsilon"},
        {"\\Beta", "Alpha", true, "Beta"},          // an empty step goes to the first child
        {"\\#dn", "Gamma", true, "Delta"},          // and stays on a node without children
        {"Alpha\\\\Gamma", "Alpha", true, "Gamma"}, // Alpha, its first child Beta, Beta's first child
        {"#root\\Alpha\\..\\#dn", nullptr, true, "Zeta"},
        {"", "Beta", true, "Beta"},
        // "#root" counts only as the first step.
        {"Alpha\\#root", "Alpha", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.exactCase ? " (exact)" : " (any case)"));
        EXPECT_EQ(t.NameOf(TrySelectTreePath(kl(c.path), t.tree, t.At(c.start), c.exactCase)),
                  t.NameOf(t.At(c.reached)));
    }
    EXPECT_EQ(t.tree->Selected, nullptr);
    EXPECT_EQ(TrySelectTreePath(kl("#root\\Alpha"), nullptr, nullptr, true), nullptr);
}

TEST(TrySelectTreePath, ABackslashInsideQuotesDoesNotSplit)
{
    PathTree t;
    TTreeNode* quoted = t.tree->Items->AddChild(t.At("Eta"), "\"a\\b\"");
    EXPECT_EQ(TrySelectTreePath(kl("#root\\Zeta\\Eta\\\"a\\b\""), t.tree, nullptr, true), quoted);
}

TEST(TryOpenTreePath, OneStepExpandsTheTopLevelNodeAndSelectsNothing)
{
    PathTree t;
    t.OpenAll();
    EXPECT_EQ(TryOpenTreePath(kl("Alpha"), t.tree, true), t.At("Alpha"));
    EXPECT_TRUE(t.At("Alpha")->Expanded);
    EXPECT_TRUE(t.OpenInWindow(t.At("Alpha")));
    // The collapse went over the whole tree, and only the node itself was opened again.
    EXPECT_FALSE(t.At("Beta")->Expanded);
    EXPECT_FALSE(t.OpenInWindow(t.At("Beta")));
    EXPECT_FALSE(t.At("Zeta")->Expanded);
    EXPECT_FALSE(t.OpenInWindow(t.At("Zeta")));
    EXPECT_EQ(t.tree->Selected, nullptr);
    EXPECT_EQ(t.CaretInWindow(), nullptr);

    // Without collapseFirst the rest stays open, the selection too.
    t.OpenAll();
    t.tree->Selected = t.At("Eta");
    EXPECT_EQ(TryOpenTreePath(kl("Zeta"), t.tree, false), t.At("Zeta"));
    EXPECT_TRUE(t.At("Beta")->Expanded);
    EXPECT_EQ(t.tree->Selected, t.At("Eta"));
}

TEST(TryOpenTreePath, OpensSelectsAndShowsTheWholePath)
{
    PathTree t;
    // Empty steps are dropped; the texts are compared exactly.
    EXPECT_EQ(TryOpenTreePath(kl("\\Alpha\\\\Beta\\Delta\\"), t.tree, true), t.At("Delta"));
    EXPECT_EQ(t.tree->Selected, t.At("Delta"));
    EXPECT_EQ(t.CaretInWindow(), t.At("Delta")->GetItemId());
    EXPECT_TRUE(t.At("Delta")->Focused);
    EXPECT_TRUE(t.OpenInWindow(t.At("Alpha")));
    EXPECT_TRUE(t.OpenInWindow(t.At("Beta")));
    RECT shown{};
    const HTREEITEM item = t.At("Delta")->GetItemId();
    std::memcpy(&shown, &item, sizeof item); // the item goes in, its rectangle comes out
    EXPECT_TRUE(SendMessageW(t.tree->Handle, TVM_GETITEMRECT, TRUE, LPARAM(&shown)));

    // A node far down the list is scrolled into the client area.
    for (int i = 0; i < 40; ++i)
        t.tree->Items->AddChild(t.At("Dup2"), AnsiString(("c" + std::to_string(i)).c_str()));
    TTreeNode* last = TryOpenTreePath(kl("Dup\\c39"), t.tree, true);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetText(), "c39");
    const HTREEITEM lastItem = last->GetItemId();
    std::memcpy(&shown, &lastItem, sizeof lastItem);
    ASSERT_TRUE(SendMessageW(t.tree->Handle, TVM_GETITEMRECT, TRUE, LPARAM(&shown)));
    RECT client{};
    GetClientRect(t.tree->Handle, &client);
    EXPECT_GE(shown.top, 0);
    EXPECT_LE(shown.bottom, client.bottom);

    // The second top-level node of a text is tried when the first does not lead to the path.
    EXPECT_EQ(TryOpenTreePath(kl("Dup\\X"), t.tree, true), t.At("X"));
    EXPECT_TRUE(t.At("Dup1")->Expanded == false);
    EXPECT_EQ(t.tree->Selected, t.At("X"));

    for (const char* path : {"alpha", "Alpha\\Nothing", "Alpha\\Beta\\Delta\\More", "", "\\\\"})
        EXPECT_EQ(TryOpenTreePath(kl(path), t.tree, false), nullptr) << path;
    EXPECT_EQ(TryOpenTreePath(kl("Alpha"), nullptr, false), nullptr);
}

TEST(TryOpenTreePath, OpensATreeThatFillsItsNodesAsTheyOpenAndEmptiesThemAsTheyClose)
{
    // Every node shows a button; opening one makes its children "a" and "b", closing it frees them.
    ShownForm form{100, 100, 300, 300};
    auto* tree = new TTreeView(&form);
    tree->SetBounds(10, 10, 260, 260);
    tree->Parent = &form;
    int filled = 0;
    tree->OnExpanding = [&](TObject*, TTreeNode* node, bool&) {
        if (node->GetCount() > 0)
            return;
        ++filled;
        for (const char* text : {"a", "b"})
            tree->Items->AddChild(node, text)->HasChildren = true;
    };
    tree->OnCollapsed = [](TObject*, TTreeNode* node) { node->DeleteChildren(); };
    for (const char* text : {"top", "top"})
        tree->Items->Add(nullptr, text)->HasChildren = true;
    PumpPending();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TTreeNode* found = TryOpenTreePath(kl("top\\b\\a\\b"), tree, true);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(GetBreakedTreeViewPath(found), "top\\b\\a\\b");
        EXPECT_EQ(found->GetParent()->GetParent()->GetParent(), tree->Items->GetFirstNode());
        EXPECT_EQ(tree->Selected, found);
        EXPECT_EQ(TreeView_GetSelection(tree->Handle), found->GetItemId());
    }
    EXPECT_EQ(filled, 8); // each round opens the four nodes of the path again, the last one too
    // A step that no filled node has: the second "top" is tried, filled and opened as well.
    EXPECT_EQ(TryOpenTreePath(kl("top\\c"), tree, true), nullptr);
    EXPECT_TRUE(tree->Items->GetFirstNode()->getNextSibling()->Expanded);
}

TEST(ExpandOneTree, MovesThePositionPastEachStepFound)
{
    PathTree t;
    FOBJLIST<kl> steps;
    kl("Alpha\\Beta\\Gamma\\Nothing").Split(steps, '\\', false);
    int32_t position = 1;
    EXPECT_EQ(ExpandOneTree(steps, position, t.At("Alpha")), nullptr);
    EXPECT_EQ(position, 3); // Beta and Gamma were found, Nothing was not
    EXPECT_EQ(t.tree->Selected, t.At("Gamma"));
    position = 1;
    steps.Clear();
    kl("Alpha\\Epsilon").Split(steps, '\\', false);
    EXPECT_EQ(ExpandOneTree(steps, position, t.At("Alpha")), t.At("Epsilon"));
    EXPECT_EQ(position, 2);
    EXPECT_EQ(t.CaretInWindow(), t.At("Epsilon")->GetItemId());
}

} // namespace

namespace {

// Counts the messages a window receives while it is watched.
struct MessageCount {
    HWND window;
    int count = 0;

    explicit MessageCount(HWND w) : window(w) { SetWindowSubclass(window, &Proc, 1, DWORD_PTR(this)); }
    MessageCount(const MessageCount&) = delete;
    MessageCount& operator=(const MessageCount&) = delete;
    ~MessageCount() { RemoveWindowSubclass(window, &Proc, 1); }

    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data)
    {
        ++reinterpret_cast<MessageCount*>(data)->count;
        return DefSubclassProc(w, m, wp, lp);
    }
};

// The messages the tree's window takes while a path of the depth is opened in a chain of nodes
// ("n" under "n" ...), each level with a sibling beside the path's node.
int MessagesToOpenAChain(int depth)
{
    // A form that is never shown: the tree's window exists, nothing is drawn.
    TForm form(nullptr);
    form.SetBounds(100, 100, 300, 300);
    auto* tree = new TTreeView(&form);
    tree->SetBounds(10, 10, 260, 260);
    tree->Parent = &form;
    (void)tree->Handle;
    std::string path;
    TTreeNode* parent = nullptr;
    for (int level = 0; level < depth; ++level) {
        tree->Items->AddChild(parent, "side");
        parent = tree->Items->AddChild(parent, "n");
        path += level ? "\\n" : "n";
    }
    tree->Items->AddChild(parent, "leaf");
    PumpPending();
    MessageCount watch(tree->Handle);
    TTreeNode* found = TryOpenTreePath(kl(path.c_str()), tree, true);
    EXPECT_EQ(found, parent);
    EXPECT_EQ(tree->Selected, parent);
    return watch.count;
}

TEST(TryOpenTreePath, TheWindowsWorkGrowsWithThePathsDepthNotItsSquare)
{
    // Four times the depth: about four times the messages, where selecting every step's node made it
    // some fourteen times.
    const int shallow = MessagesToOpenAChain(20);
    const int deep = MessagesToOpenAChain(80);
    EXPECT_LT(deep, 6 * shallow) << shallow << " messages at depth 20";
}

} // namespace
