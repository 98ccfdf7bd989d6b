/*
 * Sends mouse input to a tree view in a real window and compares what the component reports with
 * what the system's control holds. ShownTree builds the form, the nodes and a counting OnDblClick
 * handler, and as a template it also takes the plain TTreeView as a baseline. The double-click
 * tests aim at LabelCentre, send posted, sent or real input, let the message loop run, then read
 * OpenInWindow and dblClicks. Other tests cover OnMouseLeave, creation, streaming and
 * registration.
 */
#include "kelmlib/components/Vtreeview_win.h"

#include "classlib/win/Compstream.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A shown tree: "Folder" with two children, closed or open, and "Leaf".
template <class Tree>
struct ShownTree {
    // Declared before the tree, because members are initialised in this order and the tree's
    // constructor takes the form's address.
    ShownForm form{100, 100, 300, 220};
    Tree* tree = new Tree(&form);
    TTreeNode* folder;
    int dblClicks = 0;

    explicit ShownTree(bool open = false)
    {
        tree->SetBounds(10, 10, 260, 160);
        tree->Parent = &form;
        folder = tree->Items->Add(nullptr, "Folder");
        tree->Items->AddChild(folder, "First");
        tree->Items->AddChild(folder, "Second");
        tree->Items->Add(nullptr, "Leaf");
        // Set after the children are added, since a node without children has nothing to open.
        folder->Expanded = open;
        // The handler keeps this object's address, so a ShownTree has to stay where it was built
        // and not be copied.
        tree->OnDblClick = [this](TObject* sender) {
            EXPECT_EQ(sender, tree);
            ++dblClicks;
        };
        // Empties the queue, so that messages left from the set-up don't mix with the clicks a
        // test posts.
        PumpPending();
    }
    POINT LabelCentre()
    {
        RECT r{};
        const HTREEITEM item = folder->ItemId;
        std::memcpy(&r, &item, sizeof item); // the item goes in, its rectangle comes out
        // TRUE asks for the rectangle of the label alone, not the whole row, so the centre lies on
        // the text and a click there hits the node.
        SendMessageW(tree->Handle, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    bool OpenInWindow()
    {
        // Asks the control and not the component's Expanded, so a test can see whether the two
        // agree. The reply may carry more state bits than asked for, hence the second mask.
        return SendMessageW(tree->Handle, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(folder->GetItemId()),
                            TVIS_EXPANDED) &
               TVIS_EXPANDED;
    }
};

struct DoubleClick {
    UINT msg;
    WPARAM keys;
};
const DoubleClick doubleClicks[] = {
    {WM_LBUTTONDBLCLK, MK_LBUTTON},
    {WM_RBUTTONDBLCLK, MK_RBUTTON},
    {WM_MBUTTONDBLCLK, MK_MBUTTON},
};

// The whole double click as a window gets it from the system: press, release, second press, release.
template <class Tree>
void PostDoubleClick(ShownTree<Tree>& t, const DoubleClick& click)
{
    const POINT p = t.LabelCentre();
    // Each button's messages are down, up and double click in a row.
    const UINT down = click.msg - 2, up = click.msg - 1;
    // For WM_RBUTTONDBLCLK, 0x206, this posts 0x204, 0x205, 0x206, 0x205. A release carries no key
    // flag, because the button is no longer held by then.
    for (UINT msg : {down, up, click.msg, up})
        PostMessageW(t.tree->Handle, msg, msg == up ? 0 : click.keys, At(p.x, p.y));
    PumpPending();
}

} // namespace

TEST(VTreeView, ThePlainTreeOpensOnADoubleClick)
{
    // What the component keeps from the system's control: the control opens a node on its own.
    ShownTree<TTreeView> t;
    PostDoubleClick(t, doubleClicks[0]);
    EXPECT_TRUE(t.OpenInWindow());
}

TEST(VTreeView, ADoubleClickOfAnyButtonNeverOpensOrClosesANode)
{
    // Two start states, two settings and three buttons make twelve rounds, each on a new tree, so
    // no state carries over. Starting open as well shows that a double click doesn't close the
    // node either.
    for (bool open : {false, true})
        for (bool expandOnDblClick : {true, false})
            for (const DoubleClick& click : doubleClicks) {
                SCOPED_TRACE(testing::Message() << "open " << open << ", ExpandOnDblClick "
                                                << expandOnDblClick << ", message " << std::hex << click.msg);
                ShownTree<TVTreeView> t(open);
                t.tree->ExpandOnDblClick = expandOnDblClick;
                PostDoubleClick(t, click);
                EXPECT_EQ(t.OpenInWindow(), open);
                EXPECT_EQ(t.folder->Expanded, open);
                EXPECT_EQ(t.dblClicks, 1);

                const POINT p = t.LabelCentre();
                // Sent directly to read the handler's result, which a posted message would lose: 1
                // with ExpandOnDblClick on, 0 with it off. The event fires in both cases, taking
                // the count from 1 to 2.
                EXPECT_EQ(SendMessageW(t.tree->Handle, click.msg, click.keys, At(p.x, p.y)),
                          expandOnDblClick ? 1 : 0);
                EXPECT_EQ(t.dblClicks, 2);
                EXPECT_EQ(t.OpenInWindow(), open);
            }
}

TEST(VTreeView, ADoubleClickWithoutAHandlerIsStillKept)
{
    ShownTree<TVTreeView> t;
    // Takes away the handler ShownTree has set. The node must stay closed even when no event
    // handler is there to receive the click.
    t.tree->OnDblClick = nullptr;
    PostDoubleClick(t, doubleClicks[0]);
    EXPECT_FALSE(t.OpenInWindow());
}

TEST(VTreeView, ARealDoubleClickFiresOnDblClickOnly)
{
    ShownTree<TVTreeView> t;
    const POINT label = t.LabelCentre();
    // The pointer is placed in screen coordinates, while LabelCentre answers in the tree's own.
    const TPoint screen = t.tree->ClientToScreen(TPoint(label.x, label.y));
    ASSERT_TRUE(PlacePointer(screen.x, screen.y));
    for (int i = 0; i < 2; ++i) {
        LeftButton(true);
        LeftButton(false);
    }
    // Whether two quick presses become a double click is the system's decision, so none within
    // 1500 ms skips the test instead of failing it.
    if (!PumpUntil([&] { return t.dblClicks > 0; }, 1500))
        GTEST_SKIP() << "the system gave the window no double click";
    // Handles what is still queued, so that a second event for the same double click would show in
    // the count.
    PumpPending();
    EXPECT_EQ(t.dblClicks, 1);
    EXPECT_FALSE(t.OpenInWindow());
    EXPECT_FALSE(t.folder->Expanded);
    EXPECT_EQ(t.tree->Selected, t.folder); // the first press selects as usual

    RECT onScreen{};
    GetWindowRect(t.tree->Handle, &onScreen);
    SaveScreenshotIn(ScreenshotFolder(), "VTreeView-filled", &onScreen);
}

TEST(VTreeView, MouseLeaveCarriesKeysAndSignedPoint)
{
    ShownTree<TVTreeView> t;
    std::vector<std::string> leaves;
    t.tree->OnMouseLeave = [&](TObject* sender, TShiftState s, int x, int y) {
        EXPECT_EQ(sender, t.tree);
        leaves.push_back(std::string(s.Contains(ssShift) ? "shift " : "") +
                         (s.Contains(ssCtrl) ? "ctrl " : "") + (s.Contains(ssLeft) ? "left " : "") +
                         (s.Contains(ssRight) ? "right " : "") + std::to_string(x) + "," + std::to_string(y));
    };
    // The low word is x and the high word is y, both signed 16-bit values. WORD(-5) is 65531 and
    // must come back as -5; reading it unsigned would break this on screens left of or above the
    // main one.
    t.tree->Perform(CM_MOUSELEAVE, MK_SHIFT | MK_LBUTTON, MAKELPARAM(WORD(-5), 300));
    t.tree->Perform(CM_MOUSELEAVE, MK_CONTROL | MK_RBUTTON, MAKELPARAM(4, WORD(-32768)));
    t.tree->Perform(CM_MOUSELEAVE, 0, MAKELPARAM(32767, 0));
    EXPECT_EQ(leaves, (std::vector<std::string>{"shift left -5,300", "ctrl right 4,-32768", "32767,0"}));
}

TEST(VTreeView, ThePointerLeavingTheTreeFiresOnMouseLeave)
{
    ShownTree<TVTreeView> t;
    int leaves = 0;
    t.tree->OnMouseLeave = [&](TObject*, TShiftState, int, int) { ++leaves; };
    const TPoint inside = t.tree->ClientToScreen(TPoint(30, 30));
    ASSERT_TRUE(PlacePointer(inside.x, inside.y));
    // The condition is never true, so this just runs the message loop for 200 ms. The tree has to
    // notice the pointer inside before it can notice it leaving.
    PumpUntil([] { return false; }, 200);
    const TPoint outside = t.tree->ClientToScreen(TPoint(-8, 30)); // on the form, beside the tree
    ASSERT_TRUE(PlacePointer(outside.x, outside.y));
    EXPECT_TRUE(PumpUntil([&] { return leaves > 0; }, 2000));
}

TEST(VTreeView, ConstructionAndPublishing)
{
    ShownForm form;
    // With a form as owner the tree takes that form as its Parent as well. With the plain
    // component below as owner, Parent stays null.
    TVTreeView placed(&form);
    EXPECT_EQ(placed.Parent, &form);
    EXPECT_TRUE(placed.ExpandOnDblClick);
    EXPECT_FALSE(bool(placed.OnMouseLeave));
    TComponent holder(nullptr);
    auto* unplaced = new TVTreeView(&holder);
    EXPECT_EQ(unplaced->Parent, nullptr);

    auto written = [](TComponent* c) {
        TMemoryStream stream;
        WriteComponent(stream, c);
        // The length is passed along because the stream is binary and may hold zero bytes, which
        // would cut the text short.
        return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
    };
    // ExpandOnDblClick is still true here, its value after construction, and a property at its
    // default is left out of the stream.
    EXPECT_EQ(written(unplaced).find("ExpandOnDblClick"), std::string::npos);
    unplaced->ExpandOnDblClick = false;
    unplaced->ShowRoot = false;
    TMemoryStream stream;
    WriteComponent(stream, unplaced);
    // Writing leaves the position at the end, so reading must go back to the start first.
    stream.Position = 0;
    TVTreeView copy(nullptr);
    ReadComponent(stream, &copy);
    // A new tree starts with true, so false can only have come from the stream.
    EXPECT_FALSE(copy.ExpandOnDblClick);
    EXPECT_FALSE(copy.ShowRoot);

    Vtreeview::Register();
    const std::vector<AnsiString> kelm = RegisteredComponents("Kelm");
    EXPECT_NE(std::find(kelm.begin(), kelm.end(), AnsiString("TVTreeView")), kelm.end());
}
