/*
 * Tests the window helpers against real system windows: sending a message down a tree of controls,
 * reading and setting the selection of list and combo boxes, and sizing a graphic. Each test makes
 * its own form and sets the Parent of its controls before filling or selecting, since the items
 * are kept in the control's window. Small classes derived from the library's own count messages or
 * record the order of calls, which cannot be seen from outside.
 */
#include "kelmlib/base/Vclutil_win.h"

#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Messages from WM_APP upwards are left to applications, so system controls give this one no
// meaning of their own.
const UINT probeMessage = WM_APP + 7;

// A window of our own that counts the probe messages it gets.
template <class Base>
class CountingWindow : public Base {
public:
    using Base::Base;
    int probes = 0;

protected:
    // Counts first and then passes every message on to the base class, without which the window
    // would not be created or work as usual.
    void WndProc(TMessage& message) override
    {
        if (message.Msg == probeMessage)
            ++probes;
        Base::WndProc(message);
    }
};
using Counting = CountingWindow<TWinControl>;
using CountingForm = CountingWindow<TForm>;

// The callers set the Parent first, because adding an item needs the control's window.
void Fill(TCustomListControl* list, std::initializer_list<const char*> items)
{
    for (const char* item : items)
        list->Items->Add(item);
}

} // namespace

TEST(Vclutil, SendMessageToChildrenReachesEveryDescendantOnce)
{
    CountingForm form(nullptr);
    // The tree is form > panel > inner > deeper, with "sibling" beside the panel and a list box
    // inside it. The form is passed as owner, and the test deletes none of these controls itself.
    auto* panel = new Counting(&form);
    panel->Parent = &form;
    auto* inner = new Counting(&form);
    inner->Parent = panel;
    auto* deeper = new Counting(&form);
    deeper->Parent = inner;
    auto* sibling = new Counting(&form);
    sibling->Parent = &form;
    auto* list = new TListBox(&form); // a system control among them does not stop the walk
    list->Parent = panel;

    SendMessageToChildren(form.Handle, probeMessage);
    // The starting window gets the message too. The exact count matters: a walk that calls itself
    // for every window of an enumeration that already goes down the tree would reach "deeper" more
    // than once.
    EXPECT_EQ(form.probes, 1);
    for (Counting* c : {panel, inner, deeper, sibling})
        EXPECT_EQ(c->probes, 1);
}

TEST(Vclutil, AControlAskedForItsWindowFirstGetsOne)
{
    // The parent's window is made on the way, and with it those of its controls: once each.
    TForm form(nullptr);
    auto* first = new TListBox(&form);
    first->Parent = &form;
    auto* second = new TComboBox(&form);
    second->Parent = &form;
    // The handle of the second control is asked for before that of the form, so the form's window
    // has to be made in the middle of this call.
    HWND list = second->Handle;
    std::vector<HWND> children;
    // Walks the direct children of the form. Two handles for two controls show that neither window
    // was made twice.
    for (HWND w = GetWindow(form.Handle, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        children.push_back(w);
    EXPECT_EQ(children.size(), 2u);
    EXPECT_EQ(GetParent(list), form.Handle);
    // The lookup from a handle back to its object would fail if a second window had replaced the
    // first.
    EXPECT_EQ(TWinControl::FindControl(first->Handle), first);
    EXPECT_EQ(TWinControl::FindControl(list), second);
}

TEST(Vclutil, SendMessageToChildrenOfALoneWindowSendsOnce)
{
    CountingForm form(nullptr);
    SendMessageToChildren(form.Handle, probeMessage);
    EXPECT_EQ(form.probes, 1);
}

TEST(Vclutil, GetComboBoxTextOfAListBox)
{
    TForm form(nullptr);
    auto* list = new TListBox(&form);
    list->Parent = &form;
    Fill(list, {"один", "два", "три"});
    // Nothing is selected yet, which gives an empty text and no error.
    EXPECT_EQ(GetComboBoxText(list).str(), "");
    list->ItemIndex = 1;
    EXPECT_EQ(list->ItemIndex, 1);
    EXPECT_EQ(GetComboBoxText(list).str(), "два");
}

TEST(Vclutil, GetComboBoxTextWithTheIndexPastTheItems)
{
    // An empty list box of several selected items still has its focus item at 0.
    TForm form(nullptr);
    auto* list = new TListBox(&form);
    list->MultiSelect = true;
    list->Parent = &form;
    ASSERT_EQ(list->Items->Count, 0);
    // An index of 0 with 0 items means that a test for -1 is not enough; the index has to be
    // compared with the count before an item is read.
    ASSERT_EQ(list->ItemIndex, 0);
    EXPECT_EQ(GetComboBoxText(list).str(), "");

    Fill(list, {"a", "b"});
    list->ItemIndex = 1;
    EXPECT_EQ(GetComboBoxText(list).str(), "b");
}

TEST(Vclutil, GetComboBoxTextOfAComboBoxWithoutSelectionIsItsEditText)
{
    TForm form(nullptr);
    auto* combo = new TComboBox(&form);
    combo->Parent = &form;
    Fill(combo, {"alpha", "beta"});
    // The typed text equals no item, so the index stays -1 and the helper falls back to the edit
    // text. Once an item is selected below, that item is returned.
    combo->Text = "набрано";
    EXPECT_EQ(combo->ItemIndex, -1);
    EXPECT_EQ(GetComboBoxText(combo).str(), "набрано");
    combo->ItemIndex = 0;
    EXPECT_EQ(GetComboBoxText(combo).str(), "alpha");
}

TEST(Vclutil, SelectComboBoxText)
{
    // "_last" and "_first" are keywords, tried before the items. On an empty list "_last" still
    // reports success with the index at -1, while "_first" reports failure. A text that is not
    // found, or an empty one, leaves the selection where it was.
    struct Case {
        std::vector<const char*> items;
        int before;
        const char* text;
        bool result;
        int after;
    } cases[] = {
        {{}, -1, "_last", true, -1},
        {{}, -1, "_first", false, -1},
        {{"a", "b", "c"}, -1, "_last", true, 2},
        {{"a", "b", "c"}, 2, "_first", true, 0},
        {{"a", "b", "b"}, 0, "b", true, 1},  // the first of equal items
        {{"a", "B", "c"}, 0, "b", false, 0}, // case counts; the selection stays
        {{"a", "b"}, 1, "", false, 1},
        {{"a", "b"}, 1, "x", false, 1},
        {{"_last", "x"}, -1, "_last", true, 1}, // the keyword wins over an item of that text
        {{"x", "_first"}, -1, "_first", true, 0},
    };
    // Both kinds of control must give the same results for the same rows.
    for (bool combo : {false, true}) {
        for (const Case& c : cases) {
            // A new form for each row, so no selection is carried over from the row before.
            TForm form(nullptr);
            TCustomListControl* list = combo ? static_cast<TCustomListControl*>(new TComboBox(&form))
                                             : static_cast<TCustomListControl*>(new TListBox(&form));
            list->Parent = &form;
            for (const char* item : c.items)
                list->Items->Add(item);
            list->ItemIndex = c.before;
            EXPECT_EQ(SelectComboBoxText(c.text, list), c.result) << c.text << (combo ? " combo" : " list");
            EXPECT_EQ(list->ItemIndex, c.after) << c.text << (combo ? " combo" : " list");
        }
    }
}

TEST(Vclutil, ListBoxItemsLiveInTheWindow)
{
    TForm form(nullptr);
    // It has no owner and lives on the stack. Declared after the form, it is destroyed first,
    // while its parent still exists.
    TListBox list(nullptr);
    list.Parent = &form;
    Fill(&list, {"a", "b", "c"});
    list.ItemIndex = 1;
    list.Items->Strings[1] = "B";
    // Asks the window itself, so a separate copy of the items could not satisfy this check.
    EXPECT_EQ(SendMessageW(list.Handle, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(list.Items->Strings[1], AnsiString("B"));
    EXPECT_EQ(list.ItemIndex, 1); // rewriting the selected item keeps it selected
    list.Items->Delete(0);
    EXPECT_EQ(list.Items->Strings[0], AnsiString("B"));
    // Two items are left; an index past the end throws and does not give an empty text.
    EXPECT_THROW(list.Items->Strings[5], EStringListError);
}

namespace {

// A graphic that records the order of its size changes.
class RecordingGraphic : public TGraphic {
public:
    // Each setter appends its letter and value, so "h20w30" means height first, then width.
    std::string calls;
    int w = 0, h = 0;

    TGraphic* Clone() const override { return new RecordingGraphic; }
    void Assign(const TGraphic*) override {}

protected:
    int GetWidth() const override { return w; }
    void SetWidth(int value) override
    {
        calls += "w" + std::to_string(value);
        w = value;
    }
    int GetHeight() const override { return h; }
    void SetHeight(int value) override
    {
        calls += "h" + std::to_string(value);
        h = value;
    }
    bool GetEmpty() const override { return false; }
    void Draw(TCanvas*, const TRect&) override {}
};

} // namespace

TEST(Vclutil, SetGraphicSizeSetsHeightFirst)
{
    RecordingGraphic g;
    // The arguments are width, then height, but they must be applied the other way round.
    SetGraphicSize(&g, 30, 20);
    EXPECT_EQ(g.calls, "h20w30");

    // As the image boxes use it: the bitmap of an image's picture.
    TImage image(nullptr);
    SetGraphicSize(image.Picture->Bitmap, 17, 9);
    EXPECT_EQ(image.Picture->Width, 17);
    EXPECT_EQ(image.Picture->Height, 9);
}
