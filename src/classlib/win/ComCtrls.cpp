/*
 * Wraps the list-view, tab, tree-view and header windows of the common controls and paints a tool
 * bar of its own. Tab pages, tree nodes and header sections live in C++ objects that work without
 * a window; once one exists, HandleCreated replays them into it and later changes are sent by
 * message. List rows go to the window as they are added. The windows report back through
 * ReflectedMessage, where flags and counters tell the program's changes from the user's, so that
 * an event is not fired twice. Destructors take the window down first, while the objects it refers
 * to still exist.
 */
#include "classlib/win/ComCtrls.h"

#include "classlib/win/ControlsPrivate.h"
#include "classlib/win/Published.h"
#include "platform/Codepage.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

// The sub-items of one list item: kept here and written into the item's columns after every change.
class TListSubItems : public TStrings {
public:
    // The list keeps a plain pointer back to its item, and each change here goes through the
    // item's WriteText.
    explicit TListSubItems(TListItem* item) : item_(item) {}

    AnsiString Get(int index) const override
    {
        CheckIndex(index, GetCount());
        return lines_[size_t(index)];
    }
    // Column 0 holds the caption, so sub-item 0 is column 1 and sub-item i is column i + 1.
    void Put(int index, const AnsiString& value) override
    {
        CheckIndex(index, GetCount());
        lines_[size_t(index)] = value;
        item_->WriteText(index + 1, value);
    }
    int GetCount() const override { return int(lines_.size()); }
    void Insert(int index, const AnsiString& value) override
    {
        // The limit is one past the count because inserting at the end is allowed: with two lines,
        // 0, 1 and 2 pass and 3 throws.
        CheckIndex(index, GetCount() + 1);
        lines_.insert(lines_.begin() + index, value);
        // Everything from the new line on has moved one column to the right. Inserting at 1 into
        // {a, b} rewrites columns 2 and 3, and column 1 is left alone.
        WriteFrom(index, 0);
    }
    void Delete(int index) override
    {
        CheckIndex(index, GetCount());
        lines_.erase(lines_.begin() + index);
        // One column at the end is vacated. Deleting 0 from {a, b, c} writes b and c into columns
        // 1 and 2 and an empty text into column 3, which would otherwise go on showing c.
        WriteFrom(index, 1);
    }
    void Clear() override
    {
        // The count is taken before the lines go, because WriteFrom has to know how many columns
        // to blank.
        int old = GetCount();
        lines_.clear();
        WriteFrom(0, old);
    }

private:
    TListItem* item_;
    std::vector<AnsiString> lines_;

    // The columns from the sub-item index on, and the vacated ones after them.
    void WriteFrom(int index, int vacated)
    {
        for (int i = index; i < GetCount(); ++i)
            item_->WriteText(i + 1, lines_[size_t(i)]);
        // lines_ has its new size by now, so the first vacated column is GetCount() + 1.
        for (int i = 0; i < vacated; ++i)
            item_->WriteText(GetCount() + i + 1, AnsiString());
    }

    static void CheckIndex(int index, int limit)
    {
        if (index < 0 || index >= limit)
            throw EStringListError(AnsiString().sprintf("List index out of bounds (%d)", index));
    }
};

// ---------------------------------------------------------------------------------------------
// TListItem

TListItem::TListItem(TListItems* owner)
    : SubItems(new TListSubItems(this)), owner_(owner), subItems_(SubItems)
{
}

TListItem::~TListItem() = default;

// The caption is kept in the item as well as written to column 0, so it is held even when
// WriteText finds no row to write to.
void TListItem::SetCaption(const AnsiString& caption)
{
    caption_ = caption;
    WriteText(0, caption);
}

// The row number is looked up by address rather than stored, so it stays right when the list
// changes. The price is a walk over the items for each text that is written; -1 means the item is
// not in the list.
int TListItem::GetIndex() const
{
    const auto& items = owner_->items_;
    auto it = std::find_if(items.begin(), items.end(), [this](const auto& p) { return p.get() == this; });
    return it == items.end() ? -1 : int(it - items.begin());
}

void TListItem::WriteText(int column, const AnsiString& text)
{
    int index = GetIndex();
    // An item outside the list has no row, and the text then stays in the object alone.
    if (index < 0)
        return;
    // The wide text has to live until SendMessageW returns, since the structure holds just a
    // pointer into it.
    std::wstring w = WideText(text);
    LVITEMW item{};
    // LVM_SETITEMTEXTW takes the row from WPARAM, so the structure needs only the column and the
    // text.
    item.iSubItem = column;
    item.pszText = w.data();
    SendMessageW(owner_->owner_->Handle, LVM_SETITEMTEXTW, WPARAM(index), reinterpret_cast<LPARAM>(&item));
}

// ---------------------------------------------------------------------------------------------
// TListItems

TListItem* TListItems::Add()
{
    // The window row is made before the object, and both go at the end. This keeps row number and
    // position in items_ equal, which GetIndex and WriteText rely on.
    HWND window = owner_->Handle;
    LVITEMW row{};
    row.mask = LVIF_TEXT;
    row.iItem = GetCount();
    row.pszText = const_cast<wchar_t*>(L"");
    // The message gives -1 on failure. Throwing here, before push_back, leaves items_ in step with
    // the rows of the window.
    if (SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)) < 0)
        throw EListError("Failed to create list item");
    items_.push_back(std::unique_ptr<TListItem>(new TListItem(this)));
    return items_.back().get();
}

// The rows and the objects go together; clearing one side alone would leave GetIndex naming rows
// that do not match.
void TListItems::Clear()
{
    SendMessageW(owner_->Handle, LVM_DELETEALLITEMS, 0, 0);
    items_.clear();
}

// The pointer returned stays owned by the list and dies with Clear.
TListItem* TListItems::operator[](int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError(AnsiString().sprintf("List index out of bounds (%d)", index));
    return items_[size_t(index)].get();
}

// ---------------------------------------------------------------------------------------------
// TListView

TListView::TListView(TComponent* owner) : TWinControl(owner), Items(new TListItems(this)), items_(Items)
{
    Color = clWindow;
    SetBounds(0, 0, 250, 150);
}

TListView::~TListView()
{
    // The items write into the window; it goes first.
    DestroyHandle();
}

namespace {

// A window of a class of the common controls, which the process is told of first.
void CommonControlWindow(TCreateParams& params, DWORD classes, const wchar_t* className, DWORD style)
{
    // InitCommonControlsEx registers the window classes named by the bits, and creating a window
    // of such a class fails without it. Repeated calls are harmless, as the classes add up.
    INITCOMMONCONTROLSEX icc{sizeof(icc), classes};
    InitCommonControlsEx(&icc);
    params.WinClassName = className;
    params.SystemClass = true;
    // The style bits are added to those the base class chose, so TWinControl::CreateParams has to
    // run before this function.
    params.Style |= style;
}

} // namespace

void TListView::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CommonControlWindow(params, ICC_LISTVIEW_CLASSES, WC_LISTVIEWW,
                        WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS);
}

// ---------------------------------------------------------------------------------------------
// TCustomTabControl

TCustomTabControl::TCustomTabControl(TComponent* owner) : TWinControl(owner), Canvas(new TCanvas)
{
    SetBounds(0, 0, 289, 193);
}

TCustomTabControl::~TCustomTabControl()
{
    // DrawTab may not run on a half-destroyed object.
    DestroyHandle();
    delete Canvas;
}

void TCustomTabControl::CreateParams(TCreateParams& params)
{
    // The base fills in the parameters first; the tab class name and the styles are then laid over
    // them. The styles follow the fields as they stand at this moment.
    TWinControl::CreateParams(params);
    CommonControlWindow(params, ICC_TAB_CLASSES, WC_TABCONTROLW,
                        WS_TABSTOP | (MultiLine ? TCS_MULTILINE : 0) | (HotTrack ? TCS_HOTTRACK : 0) |
                            (OwnerDraw ? TCS_OWNERDRAWFIXED : 0) | (tabWidth_ > 0 ? TCS_FIXEDWIDTH : 0));
}

// Images and tab size set before there was a window are held in fields and passed on here.
// TPageControl's own HandleCreated runs this first and then adds its tabs.
void TCustomTabControl::HandleCreated()
{
    TWinControl::HandleCreated();
    if (images_)
        SendMessageW(Handle, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_->Handle()));
    PushTabSize();
}

void TCustomTabControl::SetTabWidth(const int& value)
{
    // Negative sizes become 0, which stands for a size that was not chosen.
    tabWidth_ = std::max(value, 0);
    PushTabSize();
}

void TCustomTabControl::SetTabHeight(const int& value)
{
    tabHeight_ = std::max(value, 0);
    PushTabSize();
}

// With both sizes 0 nothing is sent and the window keeps its own measure. A new size can move the
// edge of the display area, so the children are aligned again afterwards.
void TCustomTabControl::PushTabSize()
{
    if (!HandleAllocated() || (!tabWidth_ && !tabHeight_))
        return;
    SendMessageW(Handle, TCM_SETITEMSIZE, 0, MAKELPARAM(tabWidth_, tabHeight_));
    Realign();
}

void TCustomTabControl::SetImages(TImageList* const& value)
{
    // The old list is released before the field is overwritten, because images_ is the only link
    // to it. The notification asked for on the new list is what brings its removal to
    // Notification.
    if (images_)
        images_->RemoveFreeNotification(this);
    images_ = value;
    if (images_)
        images_->FreeNotification(this);
    if (HandleAllocated())
        SendMessageW(Handle, TCM_SETIMAGELIST, 0,
                     reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // A list that is being removed must leave both the field and the window, or the next painting
    // would use an image list that is gone.
    if (operation == opRemove && component && static_cast<TComponent*>(images_) == component) {
        images_ = nullptr;
        if (HandleAllocated())
            SendMessageW(Handle, TCM_SETIMAGELIST, 0, 0);
    }
}

// TCM_ADJUSTRECT with FALSE turns the window's rectangle into the area left for the pages. Without
// a window the whole client rectangle is returned.
TRect TCustomTabControl::DisplayRect()
{
    RECT r = GetClientRect();
    if (HandleAllocated())
        SendMessageW(Handle, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

void TCustomTabControl::ReflectedMessage(TMessage& message)
{
    if (message.Msg == CN_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(message.LParam);
        // The selection has already changed when this code arrives, so Change can ask the window
        // for the new tab.
        if (header->code == UINT(TCN_SELCHANGE)) {
            Change();
            message.Result = 0;
            return;
        }
    } else if (message.Msg == CN_DRAWITEM) {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
        // DrawTab works through Canvas, so it is run inside PaintOnCanvas, which is given the
        // device context of the message. The item number of the message is the tab index.
        controls_private::PaintOnCanvas(Canvas, draw->hDC, this, [&] {
            DrawTab(int(draw->itemID), draw->rcItem, (draw->itemState & ODS_SELECTED) != 0);
        });
        message.Result = TRUE;
        return;
    }
    TWinControl::ReflectedMessage(message);
}

void TCustomTabControl::DrawTab(int tabIndex, const TRect& rect, bool active)
{
    // A handler takes over the drawing completely; without one the tab is just filled with the
    // canvas brush.
    if (OnDrawTab)
        OnDrawTab(this, tabIndex, rect, active);
    else
        Canvas->FillRect(rect);
}

void TCustomTabControl::Change()
{
    controls_private::Fire(OnChange, this);
}

// ---------------------------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {}

// Leaving the parent goes through SetParent below, which takes the sheet out of its control's
// pages_. Otherwise the control would keep a pointer to a destroyed sheet.
TTabSheet::~TTabSheet()
{
    SetParent(nullptr);
}

// The control is derived from the parent instead of being stored, so the two cannot disagree. A
// parent of another kind gives null.
TPageControl* TTabSheet::GetPageControl() const
{
    return dynamic_cast<TPageControl*>(GetParent());
}

void TTabSheet::SetPageControl(TPageControl* const& value)
{
    SetParent(value);
}

void TTabSheet::SetParent(TWinControl* const& parent)
{
    // Without this return, setting the same parent again would take the page out and put it back
    // at the end, changing the order of the tabs.
    if (parent == GetParent())
        return;
    // The old control is told while it is still the parent, since GetPageControl reads the parent.
    // The new one is told after the base call for the same reason.
    if (TPageControl* old = GetPageControl())
        old->RemovePage(this);
    TWinControl::SetParent(parent);
    if (TPageControl* control = GetPageControl())
        control->InsertPage(this);
}

// The index counts hidden pages too, so it differs from the tab number of TabIndexOf as soon as an
// earlier page is hidden.
int TTabSheet::GetPageIndex() const
{
    const TPageControl* control = GetPageControl();
    if (!control)
        return -1;
    const auto& pages = control->pages_;
    auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : int(it - pages.begin());
}

void TTabSheet::SetCaption(const AnsiString& value)
{
    caption_ = value;
    TabChanged();
}

void TTabSheet::SetTabVisible(const bool& value)
{
    tabVisible_ = value;
    TabChanged();
}

void TTabSheet::SetImageIndex(const int& value)
{
    imageIndex_ = value;
    TabChanged();
}

// A changed caption, picture or visibility rebuilds the whole row of tabs. A sheet without a page
// control just keeps the value until InsertPage builds its tab.
void TTabSheet::TabChanged()
{
    if (TPageControl* control = GetPageControl())
        control->UpdateTabs();
}

// ---------------------------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

TPageControl::~TPageControl()
{
    // With the window gone, the UpdateTabs reached from each RemovePage returns at once. The pages
    // have to leave in this body: after it the object is no longer a TPageControl to dynamic_cast,
    // and the pages would not find their way to RemovePage. Each SetParent shortens pages_ by one,
    // which ends the loop.
    DestroyHandle();
    // The pages stay, without a control.
    while (!pages_.empty())
        pages_.back()->SetParent(nullptr);
}

void TPageControl::InsertPage(TTabSheet* page)
{
    pages_.push_back(page);
    // The first page becomes the active one. Later pages are added behind it and hidden by
    // ShowActivePage.
    if (!activePage_)
        activePage_ = page;
    ShowActivePage();
    UpdateTabs();
}

void TPageControl::RemovePage(TTabSheet* page)
{
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    // No other page is made active in place of the removed one. UpdateTabs then finds no tab for
    // null and selects -1, which is no tab.
    if (activePage_ == page)
        activePage_ = nullptr;
    UpdateTabs();
}

// Hidden pages have no tab and are left out of the count. With A, a hidden B and C, the result is
// 0 for A, 1 for C and -1 for B; null gives -1 as well.
int TPageControl::TabIndexOf(const TTabSheet* page) const
{
    int tab = 0;
    for (const TTabSheet* p : pages_) {
        if (!p->GetTabVisible())
            continue;
        if (p == page)
            return tab;
        ++tab;
    }
    return -1;
}

// The reverse of TabIndexOf. The number is counted down on visible pages only: for tab 1 of A,
// hidden B, C it falls to 0 at A, skips B and returns C. The -1 of an empty selection matches no
// page.
TTabSheet* TPageControl::PageOfTab(int tabIndex) const
{
    for (TTabSheet* p : pages_)
        if (p->GetTabVisible() && tabIndex-- == 0)
            return p;
    return nullptr;
}

// The tabs are deleted and inserted again from pages_, so that their order and number cannot drift
// from the pages. Without a window nothing is done, as HandleCreated calls this again.
void TPageControl::UpdateTabs()
{
    if (!HandleAllocated())
        return;
    HWND window = Handle;
    SendMessageW(window, TCM_DELETEALLITEMS, 0, 0);
    int tab = 0;
    for (TTabSheet* p : pages_) {
        if (!p->GetTabVisible())
            continue;
        // The text has to outlive the insert message below, which is given a pointer into it.
        std::wstring text = WideText(p->GetCaption());
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = text.data();
        item.iImage = p->GetImageIndex();
        SendMessageW(window, TCM_INSERTITEMW, WPARAM(tab++), reinterpret_cast<LPARAM>(&item));
    }
    // Deleting the tabs lost the selection, so it is set again. TCM_SETCURSEL sends no
    // TCN_SELCHANGE, and OnChange is not fired by a rebuild.
    SendMessageW(window, TCM_SETCURSEL, WPARAM(TabIndexOf(activePage_)), 0);
    // The tab row may have gained or lost height, which changes the area DisplayRect gives the
    // pages.
    Realign();
}

void TPageControl::ShowActivePage()
{
    // The others are hidden before the active page is shown. With no active page, all of them end
    // up hidden.
    for (TTabSheet* p : pages_)
        if (p != activePage_)
            p->SetVisible(false);
    if (activePage_)
        activePage_->SetVisible(true);
}

void TPageControl::HandleCreated()
{
    TCustomTabControl::HandleCreated();
    UpdateTabs();
}

// The pages cover the display area rather than the whole client area. Hidden pages get the same
// bounds, so switching to one needs no new layout.
void TPageControl::AlignControls(TRect& rect)
{
    rect = DisplayRect();
    for (TTabSheet* p : pages_)
        p->SetBounds(rect.left, rect.top, rect.Width(), rect.Height());
    TCustomTabControl::AlignControls(rect);
}

int TPageControl::GetActivePageIndex() const
{
    return activePage_ ? activePage_->GetPageIndex() : -1;
}

void TPageControl::SetActivePage(TTabSheet* const& page)
{
    // A page of another control is ignored without an error. Null is accepted and leaves no page
    // active and no tab selected. OnChange is not fired from here.
    if (page && page->GetPageControl() != this)
        return;
    activePage_ = page;
    ShowActivePage();
    if (HandleAllocated())
        SendMessageW(Handle, TCM_SETCURSEL, WPARAM(TabIndexOf(page)), 0);
}

void TPageControl::Change()
{
    // The active page is switched before the base class fires OnChange, so a handler already sees
    // the new one. When no page fits the tab, the active page stays but the event is still fired.
    if (TTabSheet* page = PageOfTab(int(SendMessageW(Handle, TCM_GETCURSEL, 0, 0)))) {
        activePage_ = page;
        ShowActivePage();
    }
    TCustomTabControl::Change();
}

// ---------------------------------------------------------------------------------------------
// TTreeNode

using controls_private::Fire;

namespace {

// The node of a window's item, from the item's lParam.
TTreeNode* NodeOfItem(HWND window, HTREEITEM item)
{
    // InsertItem puts the node's address into the item's lParam, and this reads it back. No item,
    // or an item the window cannot read, gives null.
    if (!item)
        return nullptr;
    TVITEMW read{};
    read.mask = TVIF_PARAM | TVIF_HANDLE;
    read.hItem = item;
    if (!SendMessageW(window, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)))
        return nullptr;
    return reinterpret_cast<TTreeNode*>(read.lParam);
}

// A node counts as within itself, and a null node is within nothing. RemoveNode uses this to find
// out whether a remembered node goes along with the one removed.
bool IsWithin(const TTreeNode* node, const TTreeNode* ancestor)
{
    for (; node; node = node->GetParent())
        if (node == ancestor)
            return true;
    return false;
}

void CheckNodeIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw EListError(AnsiString().sprintf("List index out of bounds (%d)", index));
}

} // namespace

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent, const AnsiString& text)
    : owner_(owner), parent_(parent), text_(text)
{
}

TTreeNode::~TTreeNode() = default;

void TTreeNode::SetText(const AnsiString& value)
{
    text_ = value;
    // The window gets the text before the siblings are sorted. They are sorted again only when the
    // order depends on the text.
    WriteItem(TVIF_TEXT);
    const TSortType sort = GetTreeView()->sortType_;
    if (sort == stText || sort == stBoth)
        GetTreeView()->SortChildren(parent_);
}

void TTreeNode::SetData(void* const& value)
{
    // The data is not shown, so the window is told nothing unless the new value moves the node
    // among its siblings.
    data_ = value;
    const TSortType sort = GetTreeView()->sortType_;
    if (sort == stData || sort == stBoth)
        GetTreeView()->SortChildren(parent_);
}

void TTreeNode::SetImageIndex(const int& value)
{
    imageIndex_ = value;
    WriteItem(TVIF_IMAGE);
}

void TTreeNode::SetSelectedIndex(const int& value)
{
    selectedIndex_ = value;
    WriteItem(TVIF_SELECTEDIMAGE);
}

void TTreeNode::SetStateIndex(const int& value)
{
    stateIndex_ = value;
    WriteItem(TVIF_STATE);
}

// Top-level nodes hang below a hidden root_, which callers see as no parent. Code that needs a
// node's siblings uses parent_ itself, so top-level nodes need no special case there.
TTreeNode* TTreeNode::GetParent() const
{
    return parent_ == owner_->root_.get() ? nullptr : parent_;
}

TTreeNode* TTreeNode::GetItem(int index) const
{
    CheckNodeIndex(index, GetCount());
    return children_[size_t(index)].get();
}

// index_ is the node's place in its parent's children_, renumbered by InsertNode, RemoveNode and
// SortChildren. That makes the neighbour a direct lookup; a change to children_ that skipped the
// renumbering would break this walk.
TTreeNode* TTreeNode::getNextSibling() const
{
    if (!parent_ || size_t(index_) + 1 >= parent_->children_.size())
        return nullptr;
    return parent_->children_[size_t(index_) + 1].get();
}

TTreeNode* TTreeNode::getPrevSibling() const
{
    return parent_ && index_ > 0 ? parent_->children_[size_t(index_) - 1].get() : nullptr;
}

// Walks the tree from top to bottom as it reads on the screen: first child, else the next sibling
// of the node or of its nearest ancestor that has one. With A holding B, B holding C, and D after
// A, the step from C climbs through B and A and gives D.
TTreeNode* TTreeNode::GetNext() const
{
    if (!children_.empty())
        return children_.front().get();
    for (const TTreeNode* n = this; n && n->parent_; n = n->parent_)
        if (TTreeNode* next = n->getNextSibling())
            return next;
    return nullptr;
}

// Top-level nodes are at level 0, since GetParent hides the root.
int TTreeNode::GetLevel() const
{
    int level = 0;
    for (const TTreeNode* n = GetParent(); n; n = n->GetParent())
        ++level;
    return level;
}

void TTreeNode::SetHasChildren(const bool& value)
{
    hasChildren_ = value;
    WriteItem(TVIF_CHILDREN);
}

// The one path for opening and closing by program: ask the handler, change the field, change the
// window, then tell the handler. The result is false when nothing changed or the handler refused.
bool TTreeNode::ChangeExpanded(bool expand)
{
    if (expand == expanded_ || (expand && !GetHasChildren()))
        return false;
    TTreeView* tree = GetTreeView();
    if (expand ? !tree->CanExpand(this) : !tree->CanCollapse(this))
        return false;
    // OnExpanding may fill the node; one left empty stays closed.
    if (expand && children_.empty())
        return false;
    expanded_ = expand;
    if (item_) {
        // While this counter is up, ReflectedMessage passes over expand notifications. The events
        // are fired by this method, and would otherwise come a second time from the window.
        ++tree->programExpands_;
        controls_private::AtExit done([tree] { --tree->programExpands_; });
        SendMessageW(tree->Handle, TVM_EXPAND, expand ? TVE_EXPAND : TVE_COLLAPSE,
                     reinterpret_cast<LPARAM>(item_));
    }
    // Closing a branch that holds the selection moves the window's caret to the closed node.
    // FollowCaret takes that over and fires OnChange only if selected_ was not yet up to date.
    tree->FollowCaret();
    if (expand)
        tree->Expand(this);
    else
        tree->Collapse(this);
    return true;
}

void TTreeNode::SetExpanded(const bool& value)
{
    ChangeExpanded(value);
}

void TTreeNode::Expand(bool recurse)
{
    // The result is ignored: with recurse the children are opened even when this node was open
    // already or its handler refused.
    ChangeExpanded(true);
    if (!recurse)
        return;
    // The size is read again on every turn and the child is reached by index, because OnExpanding
    // and OnExpanded handlers can add nodes while the loop runs.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    // The node closes before its children do, so the closing below it takes place out of sight.
    ChangeExpanded(false);
    if (!recurse)
        return;
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->Collapse(true);
}

bool TTreeNode::GetSelected() const
{
    return GetTreeView()->selected_ == this;
}

void TTreeNode::SetSelected(const bool& value)
{
    // False clears the selection only when this node holds it; on any other node it changes
    // nothing.
    if (value)
        GetTreeView()->SetSelected(const_cast<TTreeNode*>(this));
    else if (GetSelected())
        GetTreeView()->SetSelected(nullptr);
}

void TTreeNode::SetFocused(const bool& value)
{
    focused_ = value;
    WriteItem(TVIF_STATE);
}

void TTreeNode::Delete()
{
    // Unless the removal is refused, the node is destroyed when this returns and must not be
    // touched again.
    owner_->RemoveNode(this);
}

void TTreeNode::DeleteChildren()
{
    // From the last: the others keep their places.
    while (!children_.empty()) {
        // RemoveNode gives no result when it refuses, so the unchanged size is the one sign of it.
        // Without the comparison the loop would not end.
        const size_t before = children_.size();
        owner_->RemoveNode(children_.back().get());
        if (children_.size() == before)
            return; // refused (an OnDeletion handler deleting)
    }
}

TTreeView* TTreeNode::GetTreeView() const
{
    return owner_->owner_;
}

HWND TTreeNode::GetHandle() const
{
    return GetTreeView()->Handle;
}

namespace {

// The item state that draws the focus rectangle (the SDK's TVIS_FOCUSED, which MinGW's headers lack).
constexpr UINT itemFocused = 0x0001;

// The item fields of the mask from the node (the text in text, which must outlive the item).
void FillItem(const TTreeNode& node, UINT mask, TVITEMW& item, std::wstring& text)
{
    // The fields other than the text are filled whatever the mask says, as the window reads only
    // what the mask names. Converting the text is the costly part and is done only when asked for.
    item.mask = mask;
    if (mask & TVIF_TEXT) {
        text = WideText(node.GetText());
        item.pszText = text.data();
    }
    item.iImage = node.GetImageIndex();
    item.iSelectedImage = node.GetSelectedIndex();
    // The state pictures' place in the state is four bits: pictures 1 to 15; 0 is none.
    const int state = node.GetStateIndex();
    // The macro shifts the picture number up by twelve bits: picture 2 gives 0x2000, and 0x2001 if
    // the node is focused as well. Picture 16 would not fit and is written as 0.
    item.state =
        INDEXTOSTATEIMAGEMASK(state > 0 && state < 16 ? state : 0) | (node.GetFocused() ? itemFocused : 0);
    // The mask limits the write to these two parts, so the window's own selected and expanded bits
    // are left as they are.
    item.stateMask = TVIS_STATEIMAGEMASK | itemFocused;
    item.cChildren = node.GetHasChildren() ? 1 : 0;
    item.lParam = reinterpret_cast<LPARAM>(&node);
}

} // namespace

void TTreeNode::WriteItem(UINT mask)
{
    // A node without a window item just keeps the new value in its fields. InsertItem sends them
    // together when the item is made.
    if (!item_)
        return;
    std::wstring text;
    TVITEMW item{};
    FillItem(*this, mask | TVIF_HANDLE, item, text);
    item.hItem = item_;
    SendMessageW(GetTreeView()->Handle, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// ---------------------------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::TTreeNodes(TTreeView* owner) : owner_(owner), root_(new TTreeNode(this, nullptr, AnsiString())) {}

TTreeNodes::~TTreeNodes() = default;

// All the adding methods end here. The node is placed among its siblings, the numbering and
// counters are brought up to date, and the window gets an item if it can show one now. The index
// given has to lie between 0 and the number of siblings.
TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, int index, const AnsiString& s)
{
    if (parent->owner_ != this)
        throw EListError("The node belongs to another tree");
    // A stream that failed left its nodes unsorted.
    if (!owner_->ComponentState.Contains(csReading))
        owner_->SortPending();
    auto& siblings = parent->children_;
    std::unique_ptr<TTreeNode> made(new TTreeNode(this, parent, s));
    TTreeNode* node = made.get();
    // With a sort order the index asked for is replaced. upper_bound places the node behind its
    // equals, so adding "b" to a, b, b gives index 3. The search needs siblings that are already
    // sorted, which is why a pending sort was carried out above.
    if (owner_->sortType_ != stNone) {
        auto place =
            std::upper_bound(siblings.begin(), siblings.end(), node,
                             [this](TTreeNode* a, const auto& b) { return owner_->SortsBefore(a, b.get()); });
        index = int(place - siblings.begin());
    }
    siblings.insert(siblings.begin() + index, std::move(made));
    // The nodes before the new one have kept their places, so numbering starts at the insertion
    // point.
    for (size_t i = size_t(index); i < siblings.size(); ++i)
        siblings[i]->index_ = int(i);
    ++count_;
    // The counter lets TTreeLines notice that nodes came or went since its last line. The list
    // behind GetItem is out of date as well.
    ++changes_;
    orderValid_ = false;
    // While HandleCreated is building, it makes the items itself. A parent other than the root
    // needs an item of its own before a child can be hung below it.
    if (owner_->HandleAllocated() && !owner_->building_ && (parent == root_.get() || parent->item_)) {
        owner_->InsertItem(node, index == 0 ? TVI_FIRST : siblings[size_t(index) - 1]->item_);
        // The parent has just got its first child, so the window is given its children flag again
        // and can draw the button.
        if (siblings.size() == 1)
            parent->WriteItem(TVIF_CHILDREN);
    }
    return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const AnsiString& s)
{
    // The sibling only names the level; the new node goes to the end of it. Null stands for the
    // top level.
    TTreeNode* parent = sibling ? sibling->parent_ : root_.get();
    return InsertNode(parent, parent->GetCount(), s);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const AnsiString& s)
{
    return InsertNode(sibling ? sibling->parent_ : root_.get(), 0, s);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const AnsiString& s)
{
    if (!sibling)
        return Add(nullptr, s);
    // The new node takes the sibling's index and so comes before it. With a sort order InsertNode
    // picks the place instead.
    return InsertNode(sibling->parent_, sibling->index_, s);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& s)
{
    TTreeNode* p = parent ? parent : root_.get();
    return InsertNode(p, p->GetCount(), s);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const AnsiString& s)
{
    return InsertNode(parent ? parent : root_.get(), 0, s);
}

void TTreeNodes::Delete(TTreeNode* node)
{
    RemoveNode(node);
}

void TTreeNodes::RemoveNode(TTreeNode* node)
{
    // While nodes go (OnDeletion, and the window's news of its new selection) no other is taken away.
    if (!node || node->owner_ != this || node == root_.get() || deleting_)
        return;
    deleting_ = true;
    // The flag is cleared on every way out, also when a handler throws; otherwise the tree would
    // refuse deletions from then on.
    controls_private::AtExit done([this] { deleting_ = false; });
    TTreeView* tree = owner_;
    // Children before their parents.
    const std::vector<TTreeNode*> subtree = Subtree(node);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        tree->Delete(*it);
    // Counted after the events: a handler may have added below the node.
    count_ -= int(Subtree(node).size());
    // Raising this makes TTreeLines drop the node it remembers, which may be the one going now.
    ++changes_;
    // Has to be found out while the node is still there and before the window picks another
    // selection.
    const bool selectionGoes = IsWithin(tree->selected_, node);
    // The window item goes while the nodes still exist, because the notifications this causes
    // carry node addresses. Deleting an item takes the items below it along.
    if (node->item_ && tree->HandleAllocated())
        SendMessageW(tree->Handle, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node->item_));
    if (IsWithin(tree->topItem_, node))
        tree->topItem_ = nullptr;
    // EndEdit compares edited_ after its event, and null tells it that the node has been deleted
    // by the handler.
    if (IsWithin(tree->edited_, node))
        tree->edited_ = nullptr;
    // Parent and index are copied out because the erase below destroys the node together with
    // everything under it.
    TTreeNode* parent = node->parent_;
    auto& siblings = parent->children_;
    const size_t index = size_t(node->index_);
    siblings.erase(siblings.begin() + std::ptrdiff_t(index));
    for (size_t i = index; i < siblings.size(); ++i)
        siblings[i]->index_ = int(i);
    orderValid_ = false;
    // A node without children cannot stay open. The window is given the children flag again so
    // that its button follows.
    if (siblings.empty() && parent != root_.get()) {
        parent->expanded_ = false;
        parent->WriteItem(TVIF_CHILDREN);
    }
    // The window chooses its next selection itself (and tells it); without one there is none.
    if (tree->HandleAllocated())
        tree->ReadSelection();
    else if (selectionGoes)
        tree->selected_ = nullptr;
}

std::vector<TTreeNode*> TTreeNodes::Subtree(TTreeNode* node)
{
    // Level by level: every node comes after its parent.
    std::vector<TTreeNode*> nodes{node};
    // The vector grows while it is being walked, so the loop goes by index; an iterator could be
    // left hanging when push_back moves the storage.
    for (size_t i = 0; i < nodes.size(); ++i)
        for (const auto& child : nodes[i]->children_)
            nodes.push_back(child.get());
    return nodes;
}

// Redrawing is held back while the nodes go, and AtExit switches it on again on every way out.
// Taking the last one first spares the renumbering of the rest, and an unchanged size means that
// RemoveNode refused.
void TTreeNodes::Clear()
{
    BeginUpdate();
    controls_private::AtExit end([this] { EndUpdate(); });
    while (!root_->children_.empty()) {
        const size_t before = root_->children_.size();
        RemoveNode(root_->children_.back().get());
        if (root_->children_.size() == before)
            return;
    }
}

// Follows the last child down to the end, which is the last node in GetNext's order. For A holding
// B and C, and C holding D, that is D; an empty tree gives null.
TTreeNode* TTreeNodes::LastNode() const
{
    TTreeNode* last = nullptr;
    for (const TTreeNode* n = root_.get(); !n->children_.empty(); n = last)
        last = n->children_.back().get();
    return last;
}

// The index counts nodes in GetNext's order. The list is built on the first call after a change
// and then reused, so a loop over the indexes walks the tree once and not once per index. count_
// has to match the number of nodes, as the last lookup is not checked again.
TTreeNode* TTreeNodes::GetItem(int index) const
{
    CheckNodeIndex(index, count_);
    if (!orderValid_) {
        order_.clear();
        order_.reserve(size_t(count_));
        for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext())
            order_.push_back(n);
        orderValid_ = true;
    }
    return order_[size_t(index)];
}

// Calls can be nested, and only the outermost one stops the drawing. Without a window the count is
// still kept, and HandleCreated applies it.
void TTreeNodes::BeginUpdate()
{
    if (updates_++ == 0 && owner_->HandleAllocated())
        SendMessageW(owner_->Handle, WM_SETREDRAW, FALSE, 0);
}

void TTreeNodes::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, and an inner one just lowers the count.
    if (updates_ == 0 || --updates_ > 0 || !owner_->HandleAllocated())
        return;
    SendMessageW(owner_->Handle, WM_SETREDRAW, TRUE, 0);
    // Switching drawing on again does not paint what changed in between, so the whole window is
    // marked for painting.
    InvalidateRect(owner_->Handle, nullptr, TRUE);
}

// ---------------------------------------------------------------------------------------------
// TTreeView

// The nodes as lines, each after one tab per level: how the component stream keeps a tree's nodes.
// A line added at the end goes below the last node whose level is less than its own (at the top for
// none); one inserted elsewhere goes before the node at its place, as its sibling.
class TTreeLines : public TStrings {
public:
    explicit TTreeLines(TTreeNodes* nodes) : nodes_(nodes) {}

    AnsiString Get(int index) const override
    {
        CheckIndex(index, GetCount());
        const TTreeNode* node = nodes_->GetItem(index);
        // One tab per level is put before the text: a node "x" at level 2 gives two tabs and x.
        return AnsiString(std::string(size_t(node->GetLevel()), '\t').c_str()) + node->GetText();
    }
    void Put(int index, const AnsiString& value) override
    {
        CheckIndex(index, GetCount());
        // Leading tabs are cut off and their number is ignored, so a line's level cannot be
        // changed this way.
        nodes_->GetItem(index)->SetText(Split(value).second);
    }
    int GetCount() const override { return nodes_->GetCount(); }
    void Insert(int index, const AnsiString& value) override
    {
        CheckIndex(index, GetCount() + 1);
        const auto [level, text] = Split(value);
        // Inside the list the level of the line is ignored as well: the node becomes a sibling
        // just before the one at that index.
        if (index < GetCount()) {
            nodes_->Insert(nodes_->GetItem(index), text);
            return;
        }
        // Below the line before (the node it added, wherever a sort order put it).
        TTreeNode* parent = lastAdded_ && seenChanges_ == nodes_->changes_ ? lastAdded_ : nodes_->LastNode();
        // Climbs until the candidate's level is below the line's. After a node at level 2, a line
        // at level 1 climbs to the ancestor at level 0 and becomes its child, and a line at level
        // 0 climbs to null, the top. A line with too many tabs ends up one level below the
        // candidate.
        for (int parentLevel = parent ? parent->GetLevel() : -1; parent && parentLevel >= level;
             --parentLevel)
            parent = parent->GetParent();
        // While the stream is read the lines keep its order and are sorted once at the end: a place
        // found for each among its sorted siblings would make an outline in reverse order quadratic.
        TTreeView* tree = nodes_->owner_;
        const TSortType sort = tree->sortType_;
        if (sort != stNone && tree->ComponentState.Contains(csReading)) {
            tree->sortType_ = stNone;
            tree->sortPending_ = true;
        }
        // InsertNode reads sortType_ and has to see the changed value, so it is put back only when
        // this method is left, even by an exception.
        controls_private::AtExit restore([tree, sort] { tree->sortType_ = sort; });
        lastAdded_ = nodes_->AddChild(parent, text);
        // Read after AddChild, which raises the counter itself.
        seenChanges_ = nodes_->changes_;
    }
    void Delete(int index) override
    {
        CheckIndex(index, GetCount());
        nodes_->Delete(nodes_->GetItem(index));
    }
    void Clear() override { nodes_->Clear(); }

private:
    TTreeNodes* nodes_;
    TTreeNode* lastAdded_ = nullptr;
    unsigned seenChanges_ = 0; // the nodes' changes when it was added: it is there while they are these

    // The leading tabs are the level and the rest is the text: two tabs and abc give {2, "abc"}. A
    // line of tabs alone gives their number and an empty text.
    static std::pair<int, AnsiString> Split(const AnsiString& line)
    {
        const std::string s = line.c_str();
        const size_t tabs = s.find_first_not_of('\t');
        const size_t level = tabs == std::string::npos ? s.size() : tabs;
        return {int(level), AnsiString(s.substr(level).c_str())};
    }
    static void CheckIndex(int index, int limit)
    {
        if (index < 0 || index >= limit)
            throw EStringListError(AnsiString().sprintf("List index out of bounds (%d)", index));
    }
};

namespace {

// TimerMessage knows the delayed OnChange by this number and passes other timers to the base
// class.
constexpr UINT_PTR changeTimerId = 0x7C01;

// The window's order of two siblings: the one the nodes have.
int CALLBACK CompareByIndex(LPARAM a, LPARAM b, LPARAM)
{
    // Both indexes are places in the same children_, so they are not negative and their difference
    // cannot overflow. They have to be renumbered before the window sorts.
    return reinterpret_cast<TTreeNode*>(a)->GetIndex() - reinterpret_cast<TTreeNode*>(b)->GetIndex();
}

// Lists the bits TreeStyle can give. SetStyleFlag clears these before it sets the wanted ones, so
// a style added to TreeStyle has to be added here too or it could not be switched off.
constexpr DWORD treeStyles =
    TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SINGLEEXPAND | TVS_EDITLABELS | TVS_FULLROWSELECT;

} // namespace

TTreeView::TTreeView(TComponent* owner)
    : TWinControl(owner), Items(new TTreeNodes(this)), Canvas(new TCanvas), items_(Items),
      lines_(new TTreeLines(Items))
{
    // Size and colour match the defaults in ClassPublished, and the two places have to be changed
    // together.
    Color = clWindow;
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView()
{
    // The window's last notifications find the nodes still there; the nodes go without events.
    DestroyHandle();
    delete Canvas;
}

void TTreeView::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CommonControlWindow(params, ICC_TREEVIEW_CLASSES, WC_TREEVIEWW, WS_TABSTOP | TreeStyle());
    // The border is an extended style and so is kept out of TreeStyle, which deals with the
    // ordinary style bits.
    if (borderStyle_ == bsSingle)
        params.ExStyle |= WS_EX_CLIENTEDGE;
}

DWORD TTreeView::TreeStyle() const
{
    // The read-only flag works the other way round: the window style allows editing, so it is set
    // when the flag is not.
    return (showButtons_ ? TVS_HASBUTTONS : 0) | (showLines_ ? TVS_HASLINES : 0) |
           (showRoot_ ? TVS_LINESATROOT : 0) | (autoExpand_ ? TVS_SINGLEEXPAND : 0) |
           (readOnly_ ? 0 : TVS_EDITLABELS) | (rowSelect_ ? TVS_FULLROWSELECT : 0);
}

// The flag is a reference to one of the control's own fields. It is written first because
// TreeStyle then reads the fields to build the new style. Bits outside treeStyles are carried over
// from the window.
void TTreeView::SetStyleFlag(bool& flag, bool value)
{
    flag = value;
    if (!HandleAllocated())
        return;
    const LONG_PTR style = GetWindowLongPtrW(Handle, GWL_STYLE);
    SetWindowLongPtrW(Handle, GWL_STYLE, (style & ~LONG_PTR(treeStyles)) | LONG_PTR(TreeStyle()));
    InvalidateRect(Handle, nullptr, TRUE);
}

void TTreeView::SetBorderStyle(const TBorderStyle& value)
{
    // Any value other than bsNone is taken as bsSingle.
    borderStyle_ = value == bsNone ? bsNone : bsSingle;
    if (!HandleAllocated())
        return;
    const LONG_PTR ex = GetWindowLongPtrW(Handle, GWL_EXSTYLE);
    SetWindowLongPtrW(Handle, GWL_EXSTYLE,
                      borderStyle_ == bsSingle ? ex | WS_EX_CLIENTEDGE : ex & ~LONG_PTR(WS_EX_CLIENTEDGE));
    // The window works out its frame anew only when told so with SWP_FRAMECHANGED; the other flags
    // keep its size, place and order.
    SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TTreeView::SetIndent(const int& value)
{
    // A negative indent is taken as 0. The value is kept for HandleCreated when there is no window
    // yet.
    indent_ = std::max(value, 0);
    if (HandleAllocated())
        SendMessageW(Handle, TVM_SETINDENT, WPARAM(indent_), 0);
}

// Rebuilds the window from the nodes. The order matters: items first, then open branches, then the
// selection, and last the scroll position, which the steps before it could move.
void TTreeView::HandleCreated()
{
    TWinControl::HandleCreated();
    HWND window = Handle;
    // While this is set, ReflectedMessage answers the window's notifications without firing tree
    // events, and InsertNode does not send items of its own.
    building_ = true;
    controls_private::AtExit built([this] { building_ = false; });
    // An update begun before the window existed is still open, so drawing is stopped until its
    // EndUpdate.
    if (items_->updates_ > 0)
        SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    PushImageList(TVSIL_NORMAL, images_);
    PushImageList(TVSIL_STATE, stateImages_);
    SendMessageW(window, TVM_SETINDENT, WPARAM(indent_), 0);
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->getNextSibling())
        InsertItem(n, TVI_LAST);
    // Branches can be opened only after their children have items. Going through GetNext, a parent
    // is opened before the nodes inside it.
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext())
        if (n->expanded_)
            SendMessageW(window, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(n->item_));
    if (selected_)
        SendMessageW(window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(selected_->item_));
    if (topItem_)
        SendMessageW(window, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(topItem_->item_));
    // From here on the window knows its top item and GetTopItem asks it. The field serves the time
    // without a window.
    topItem_ = nullptr;
    // Selecting a node opens the branches above it, so expanded_ is read back from the window at
    // the end.
    ReadExpanded();
}

void TTreeView::InsertItem(TTreeNode* node, HTREEITEM after)
{
    HWND window = Handle;
    // The node, then those below it level by level, each after its previous sibling.
    for (TTreeNode* n : TTreeNodes::Subtree(node)) {
        TVINSERTSTRUCTW insert{};
        // Subtree lists parents before their children, so the parent's item_ has been set by the
        // time it is needed here.
        const TTreeNode* parent = n->GetParent();
        insert.hParent = parent ? parent->item_ : TVI_ROOT;
        insert.hInsertAfter = n == node ? after : TVI_LAST;
        std::wstring text;
        FillItem(*n, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_CHILDREN | TVIF_PARAM,
                 insert.item, text);
        // The handle is what later messages use to name the node, and WriteItem takes an empty one
        // to mean that there is no item.
        n->item_ = reinterpret_cast<HTREEITEM>(
            SendMessageW(window, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        if (!n->item_)
            throw EListError("Failed to create tree node");
    }
}

// Counts how deeply messages are nested, since a message sent while another is handled comes
// through here again. Only the outermost one, at depth 1, looks at the caret, and so not in the
// middle of the window's own work.
void TTreeView::WndProc(TMessage& message)
{
    if (message.Msg != WM_NCDESTROY) {
        ++depth_;
        controls_private::AtExit out([this] { --depth_; });
        TWinControl::WndProc(message);
        // Once the window's own handling of the user's input is over.
        if (depth_ == 1 && caretCheck_ && HandleAllocated()) {
            // Cleared before the call, because FollowCaret can fire OnChange and a request made by
            // its handler should stay for a later message.
            caretCheck_ = false;
            FollowCaret();
        }
        return;
    }
    // WM_NCDESTROY is the window's last message and its item handles are worthless afterwards.
    // They are cleared once the base has handled the message, so that WriteItem stays quiet and a
    // new window gets fresh items.
    controls_private::AtExit forget([this] {
        for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext())
            n->item_ = nullptr;
    });
    TWinControl::WndProc(message);
}

// Null takes the list away from the window. The kind says whether it is the normal or the state
// list.
void TTreeView::PushImageList(int kind, TImageList* list)
{
    if (HandleAllocated())
        SendMessageW(Handle, TVM_SETIMAGELIST, WPARAM(kind),
                     reinterpret_cast<LPARAM>(list ? list->Handle() : nullptr));
}

void TTreeView::SetImages(TImageList* const& value)
{
    // One list may serve as both: the link stays while the other still holds it.
    if (images_ && images_ != stateImages_)
        images_->RemoveFreeNotification(this);
    images_ = value;
    if (images_)
        images_->FreeNotification(this);
    PushImageList(TVSIL_NORMAL, images_);
}

void TTreeView::SetStateImages(TImageList* const& value)
{
    // The same rule as in SetImages: the link to a shared list is kept while images_ still needs
    // it.
    if (stateImages_ && stateImages_ != images_)
        stateImages_->RemoveFreeNotification(this);
    stateImages_ = value;
    if (stateImages_)
        stateImages_->FreeNotification(this);
    PushImageList(TVSIL_STATE, stateImages_);
}

void TTreeView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove || !component)
        return;
    // Both fields are tested because one list may be in both. In that case SetImages keeps the
    // link, as stateImages_ still holds the list, and SetStateImages then drops it, as images_ is
    // null by then.
    if (static_cast<TComponent*>(images_) == component)
        SetImages(nullptr);
    if (static_cast<TComponent*>(stateImages_) == component)
        SetStateImages(nullptr);
}

// stBoth goes by text and falls back to the data when the texts are equal; stText stops at the
// text. The comparison ignores case, so "Ab" and "aB" are equal and under stBoth the lower data
// address comes first. Equal nodes give false both ways round, as the sorting functions require.
bool TTreeView::SortsBefore(const TTreeNode* a, const TTreeNode* b) const
{
    if (sortType_ == stText || sortType_ == stBoth) {
        const int byText = lstrcmpiA(a->text_.c_str(), b->text_.c_str());
        if (byText != 0 || sortType_ == stText)
            return byText < 0;
    }
    return reinterpret_cast<uintptr_t>(a->data_) < reinterpret_cast<uintptr_t>(b->data_);
}

void TTreeView::Loaded()
{
    TWinControl::Loaded();
    // Lines read from the stream were added in their own order by TTreeLines, and this is the one
    // sort that was put off for them.
    SortPending();
}

void TTreeView::SortPending()
{
    // exchange clears the mark before sorting, so the work is done once however often this is
    // called.
    if (std::exchange(sortPending_, false))
        SetSortType(sortType_);
}

// Sorts again even when the value is the same, which SortPending relies on. stNone leaves the
// nodes in the order they have.
void TTreeView::SetSortType(const TSortType& value)
{
    sortType_ = value;
    if (value == stNone)
        return;
    SortChildren(items_->root_.get());
    // A node's children are sorted before GetNext goes down into them, so reordering during the
    // walk skips none.
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext())
        SortChildren(n);
}

void TTreeView::SortChildren(TTreeNode* parent)
{
    auto& children = parent->children_;
    if (sortType_ == stNone || children.size() < 2)
        return;
    // A stable sort keeps nodes that compare equal in the order they had.
    std::stable_sort(children.begin(), children.end(),
                     [this](const auto& a, const auto& b) { return SortsBefore(a.get(), b.get()); });
    // The new numbers have to be in place before the window sorts, because CompareByIndex reads
    // them.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->index_ = int(i);
    items_->orderValid_ = false;
    const bool top = parent == items_->root_.get();
    if (!HandleAllocated() || (!top && !parent->item_))
        return;
    // The window takes the order the nodes now have.
    TVSORTCB sort{};
    sort.hParent = top ? TVI_ROOT : parent->item_;
    sort.lpfnCompare = CompareByIndex;
    SendMessageW(Handle, TVM_SORTCHILDRENCB, FALSE, reinterpret_cast<LPARAM>(&sort));
}

// Takes over the window's caret without firing an event. FollowCaret is the form that reports a
// change.
void TTreeView::ReadSelection()
{
    if (HandleAllocated())
        selected_ = NodeOfItem(
            Handle, reinterpret_cast<HTREEITEM>(SendMessageW(Handle, TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

void TTreeView::FollowCaret()
{
    TTreeNode* before = selected_;
    ReadSelection();
    if (selected_ != before)
        Change(selected_);
}

// The window opens branches by itself when it selects a node, so its state is the one copied.
// Nodes without children keep their flag.
void TTreeView::ReadExpanded()
{
    HWND window = Handle;
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext())
        if (n->item_ && !n->children_.empty())
            n->expanded_ =
                (SendMessageW(window, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(n->item_), TVIS_EXPANDED) &
                 TVIS_EXPANDED) != 0;
}

void TTreeView::SetSelected(TTreeNode* const& node)
{
    // The tests go from left to right: a node of another tree and the node already selected return
    // before OnChanging is asked.
    if ((node && node->owner_ != items_.get()) || node == selected_ || !CanChange(node))
        return;
    selected_ = node;
    if (HandleAllocated()) {
        // A delayed OnChange for an earlier selection by the user is dropped, since this method
        // reports the new one itself.
        KillTimer(Handle, changeTimerId);
        // ReflectedMessage ignores selection notifications while this is up, so OnChanging and
        // OnChange come once each, from this method.
        ++programSelects_;
        controls_private::AtExit done([this] { --programSelects_; });
        SendMessageW(Handle, TVM_SELECTITEM, TVGN_CARET,
                     reinterpret_cast<LPARAM>(node ? node->item_ : nullptr));
        // The window opens the nodes above the one it selects.
        ReadExpanded();
    }
    Change(node);
}

TTreeNode* TTreeView::GetTopItem() const
{
    // Without a window the node remembered by SetTopItem is returned; HandleCreated scrolls to it.
    if (!HandleAllocated())
        return topItem_;
    HWND window = const_cast<TTreeView*>(this)->Handle;
    return NodeOfItem(
        window, reinterpret_cast<HTREEITEM>(SendMessageW(window, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
}

void TTreeView::SetTopItem(TTreeNode* const& node)
{
    if (node && node->owner_ != items_.get())
        return;
    if (!HandleAllocated()) {
        topItem_ = node;
        return;
    }
    // Null has no effect once there is a window, as there is no item to scroll to.
    if (node)
        SendMessageW(Handle, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(node->item_));
}

TTreeNode* TTreeView::GetNodeAt(int x, int y)
{
    if (!HandleAllocated())
        return nullptr;
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    SendMessageW(Handle, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // The window also names an item for places beside its label or on its button. Those are left
    // out, and only the picture, the label and the state picture count.
    return hit.hItem && (hit.flags & TVHT_ONITEM) ? NodeOfItem(Handle, hit.hItem) : nullptr;
}

void TTreeView::ReflectedMessage(TMessage& message)
{
    if (message.Msg != CN_NOTIFY) {
        TWinControl::ReflectedMessage(message);
        return;
    }
    const auto* header = reinterpret_cast<const NMHDR*>(message.LParam);
    // The A and W forms differ only in their texts: the nodes and actions are read alike.
    const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(message.LParam);
    // Notifications sent while HandleCreated fills the window repeat what the nodes already say,
    // so the selection and expand cases skip them.
    const bool ours = !building_;
    message.Result = 0;
    switch (header->code) {
    case TVN_SELCHANGINGW:
    case TVN_SELCHANGINGA:
        // TRUE refuses the new selection. A selection by program has asked CanChange already in
        // SetSelected.
        if (ours && !programSelects_ && !CanChange(NodeOf(tree->itemNew.lParam)))
            message.Result = TRUE;
        return;
    case TVN_SELCHANGEDW:
    case TVN_SELCHANGEDA:
        if (!ours || programSelects_)
            return;
        // The selection is taken over at once even when the event is delayed. Setting the timer
        // again under the same number restarts it, so moving quickly over several nodes gives one
        // OnChange at the end.
        selected_ = NodeOf(tree->itemNew.lParam);
        if (changeDelay_ > 0)
            SetTimer(Handle, changeTimerId, UINT(changeDelay_), nullptr);
        else
            Change(selected_);
        return;
    case TVN_ITEMEXPANDINGW:
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDEDW:
    case TVN_ITEMEXPANDEDA:
        if (ours && !programExpands_)
            UserExpands(NodeOf(tree->itemNew.lParam), tree->action,
                        header->code == TVN_ITEMEXPANDEDW || header->code == TVN_ITEMEXPANDEDA,
                        message.Result);
        return;
    case TVN_BEGINLABELEDITW:
    case TVN_BEGINLABELEDITA: {
        // The handler starts from a refusal in a read-only tree and from consent otherwise. The
        // window reads the answer the other way round: TRUE stops the editing.
        bool allow = !readOnly_;
        Fire(OnEditing, this, NodeOf(reinterpret_cast<const NMTVDISPINFOW*>(message.LParam)->item.lParam),
             allow);
        message.Result = allow ? FALSE : TRUE;
        return;
    }
    case TVN_ENDLABELEDITW:
    case TVN_ENDLABELEDITA:
        EndEdit(message.LParam, header->code == TVN_ENDLABELEDITW);
        return;
    case NM_RCLICK:
        // The place of the button press is used, as MouseMessage kept it; the pointer may have
        // moved since.
        if (rightClickSelect_)
            if (TTreeNode* node = GetNodeAt(rightPress_.x, rightPress_.y))
                SetSelected(node);
        return;
    case NM_CUSTOMDRAW:
        message.Result = CustomDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(message.LParam));
        return;
    default:
        // Deletions among them: the nodes tell of their own.
        return;
    }
}

void TTreeView::MouseMessage(TMessage& message)
{
    // Kept before the base call, because the window can send NM_RCLICK while it is still handling
    // this press.
    if (message.Msg == WM_RBUTTONDOWN)
        rightPress_ = controls_private::ParamPoint(message.LParam);
    TWinControl::MouseMessage(message);
}

void TTreeView::UserExpands(TTreeNode* node, UINT action, bool done, LRESULT& result)
{
    if (!node)
        return;
    // Before the change the handler is asked, and TRUE refuses it; after the change the new state
    // is read and reported.
    if (!done) {
        // The two low bits hold the action and the rest are extra flags. A toggle opens the node
        // when it is closed now.
        const UINT what = action & 3;
        const bool expand = what == TVE_EXPAND || (what == TVE_TOGGLE && !node->expanded_);
        if (expand ? !CanExpand(node) : !CanCollapse(node))
            result = TRUE;
        return;
    }
    // Asks the window for the outcome rather than working it out from the action.
    node->expanded_ =
        (SendMessageW(Handle, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(node->item_), TVIS_EXPANDED) &
         TVIS_EXPANDED) != 0;
    // The window may move its caret once the notification is answered.
    caretCheck_ = true;
    if (node->expanded_)
        Expand(node);
    else
        Collapse(node);
}

void TTreeView::EndEdit(LPARAM param, bool wide)
{
    const TVITEMW& item = reinterpret_cast<const NMTVDISPINFOW*>(param)->item;
    TTreeNode* node = NodeOf(item.lParam);
    // Without a text the editing was given up, and OnEdited is not fired.
    if (!node || !item.pszText)
        return; // cancelled
    // The pointer leads to wide or narrow characters depending on which form of the notification
    // came, and reading it as the wrong one would give garbage.
    AnsiString text =
        wide ? AnsiString(platform::WideToAnsi(reinterpret_cast<const char16_t*>(item.pszText)).c_str())
             : AnsiString(reinterpret_cast<const char*>(item.pszText));
    // The handler may delete the node: it is written only while it is still there.
    edited_ = node;
    controls_private::AtExit forget([this] { edited_ = nullptr; });
    Fire(OnEdited, this, node, text);
    // RemoveNode clears edited_ when the node or one above it goes, so a difference here means
    // that the node must not be used.
    if (edited_ != node)
        return;
    // The node writes its text itself; the window's own taking of the typed text is refused.
    node->SetText(text);
}

void TTreeView::TimerMessage(TMessage& message)
{
    if (message.WParam != changeTimerId) {
        TWinControl::TimerMessage(message);
        return;
    }
    // Windows timers repeat, so this one is stopped before the event. A handler that lets messages
    // run then does not get it again.
    KillTimer(Handle, changeTimerId);
    Change(selected_);
    message.Result = 0;
}

namespace {

TCustomDrawState DrawState(UINT itemState)
{
    // Pairs each state bit of the window with its item in the set. CDIS_SELECTED and CDIS_FOCUS
    // together give a set of cdsSelected and cdsFocused.
    static const std::pair<UINT, TCustomDrawStateItem> map[] = {
        {CDIS_SELECTED, cdsSelected}, {CDIS_GRAYED, cdsGrayed}, {CDIS_DISABLED, cdsDisabled},
        {CDIS_CHECKED, cdsChecked},   {CDIS_FOCUS, cdsFocused}, {CDIS_DEFAULT, cdsDefault},
        {CDIS_HOT, cdsHot},           {CDIS_MARKED, cdsMarked}, {CDIS_INDETERMINATE, cdsIndeterminate},
    };
    TCustomDrawState state;
    for (const auto& [bit, item] : map)
        if (itemState & bit)
            state << item;
    return state;
}

} // namespace

// The window asks for later stages only when an earlier answer requests them: the first answer
// turns on the calls for the items, and an item's answer turns on its call after painting. An
// event that has no handler therefore costs no extra messages.
LRESULT TTreeView::CustomDraw(NMTVCUSTOMDRAW& draw)
{
    const bool itemEvents = OnCustomDrawItem || OnAdvancedCustomDrawItem;
    bool defaultDraw = true;
    bool paintImages = true;
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        if (OnCustomDraw)
            controls_private::PaintOnCanvas(Canvas, draw.nmcd.hdc, this,
                                            [&] { OnCustomDraw(this, draw.nmcd.rc, defaultDraw); });
        if (!defaultDraw)
            return CDRF_SKIPDEFAULT;
        return itemEvents ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT: {
        if (!itemEvents)
            return CDRF_DODEFAULT;
        TTreeNode* node = NodeOf(draw.nmcd.lItemlParam);
        const TCustomDrawState state = DrawState(draw.nmcd.uItemState);
        bool recoloured = false;
        controls_private::PaintOnCanvas(Canvas, draw.nmcd.hdc, this, [&] {
            // The colours are read before the handlers run, so that only a change made by them is
            // passed to the window.
            const TColor text = Canvas->Font->Color;
            const TColor back = Canvas->Brush->Color;
            Fire(OnCustomDrawItem, this, node, state, defaultDraw);
            if (defaultDraw)
                Fire(OnAdvancedCustomDrawItem, this, node, state, cdPrePaint, paintImages, defaultDraw);
            // Colours the handler gave the canvas are the node's; the system's stay otherwise.
            if (Canvas->Font->Color != text) {
                // A TColor may name a system colour, while the window wants plain RGB.
                draw.clrText = ColorToRGB(Canvas->Font->Color);
                recoloured = true;
            }
            if (Canvas->Brush->Color != back) {
                draw.clrTextBk = ColorToRGB(Canvas->Brush->Color);
                recoloured = true;
            }
        });
        if (!defaultDraw)
            return CDRF_SKIPDEFAULT;
        // The draw structure is read again by the window after this answer. The call after
        // painting is wanted by the advanced event alone.
        return (recoloured ? CDRF_NEWFONT : CDRF_DODEFAULT) |
               (OnAdvancedCustomDrawItem ? CDRF_NOTIFYPOSTPAINT : 0);
    }
    case CDDS_ITEMPOSTPAINT:
        if (OnAdvancedCustomDrawItem) {
            TTreeNode* node = NodeOf(draw.nmcd.lItemlParam);
            // The item is already painted at this stage, so whatever the handler leaves in the two
            // flags has no further effect.
            controls_private::PaintOnCanvas(Canvas, draw.nmcd.hdc, this, [&] {
                OnAdvancedCustomDrawItem(this, node, DrawState(draw.nmcd.uItemState), cdPostPaint,
                                         paintImages, defaultDraw);
            });
        }
        return CDRF_DODEFAULT;
    default:
        return CDRF_DODEFAULT;
    }
}

bool TTreeView::CanChange(TTreeNode* node)
{
    // Consent is the starting value, so without a handler the selection may change. The same holds
    // for CanExpand and CanCollapse.
    bool allow = true;
    Fire(OnChanging, this, node, allow);
    return allow;
}

void TTreeView::Change(TTreeNode* node)
{
    Fire(OnChange, this, node);
}

bool TTreeView::CanExpand(TTreeNode* node)
{
    bool allow = true;
    // The handler may add the children here; ChangeExpanded looks at children_ only after this
    // call.
    Fire(OnExpanding, this, node, allow);
    return allow;
}

void TTreeView::Expand(TTreeNode* node)
{
    Fire(OnExpanded, this, node);
}

bool TTreeView::CanCollapse(TTreeNode* node)
{
    bool allow = true;
    Fire(OnCollapsing, this, node, allow);
    return allow;
}

void TTreeView::Collapse(TTreeNode* node)
{
    Fire(OnCollapsed, this, node);
}

void TTreeView::Delete(TTreeNode* node)
{
    // Reports the deletion and frees nothing. RemoveNode erases the node after its events, so the
    // handler can still read it.
    Fire(OnDeletion, this, node);
}

const TPublishedTable& TTreeView::ClassPublished()
{
    using P = TPublish<TTreeView>;
    static const char* const borderStyleNames[] = {"bsNone", "bsSingle"};
    static const char* const sortTypeNames[] = {"stNone", "stData", "stText", "stBoth"};
    // The table is built on the first call and shared by all trees. Defaults have to agree with
    // what the constructor sets, such as 121 by 97, or an untouched control would be taken for a
    // changed one.
    static const TPublishedProp props[] = {
        P::Int<&TControl::GetWidth, &TControl::SetWidth>("Width").Default(121),
        P::Int<&TControl::GetHeight, &TControl::SetHeight>("Height").Default(97),
        P::Bool<&TControl::GetParentColor, &TControl::SetParentColor>("ParentColor").Default(false),
        P::StoredWhen<[](TTreeView& t) {
            // A colour that follows the parent is not the tree's own and is not stored.
            return !t.GetParentColor();
        }>(P::Int<&TControl::GetColor, &TControl::SetColor>("Color").Idents(ColorIdents()).Default(clWindow)),
        P::Bool<&TWinControl::GetTabStop, &TWinControl::SetTabStop>("TabStop").Default(true),
        P::Bool<&TTreeView::GetAutoExpand, &TTreeView::SetAutoExpand>("AutoExpand").Default(false),
        P::Enum<&TTreeView::GetBorderStyle, &TTreeView::SetBorderStyle>("BorderStyle", borderStyleNames)
            .Default(bsSingle),
        P::Int<&TTreeView::GetChangeDelay, &TTreeView::SetChangeDelay>("ChangeDelay").Default(0),
        P::Ref<&TTreeView::GetImages>("Images"),
        P::Int<&TTreeView::GetIndent, &TTreeView::SetIndent>("Indent").Default(19),
        P::Bool<&TTreeView::GetReadOnly, &TTreeView::SetReadOnly>("ReadOnly").Default(false),
        P::Bool<&TTreeView::GetRightClickSelect, &TTreeView::SetRightClickSelect>("RightClickSelect")
            .Default(false),
        P::Bool<&TTreeView::GetRowSelect, &TTreeView::SetRowSelect>("RowSelect").Default(false),
        P::Bool<&TTreeView::GetShowButtons, &TTreeView::SetShowButtons>("ShowButtons").Default(true),
        P::Bool<&TTreeView::GetShowLines, &TTreeView::SetShowLines>("ShowLines").Default(true),
        P::Bool<&TTreeView::GetShowRoot, &TTreeView::SetShowRoot>("ShowRoot").Default(true),
        P::Enum<&TTreeView::GetSortType, &TTreeView::SetSortType>("SortType", sortTypeNames).Default(stNone),
        P::Ref<&TTreeView::GetStateImages>("StateImages"),
        P::Strings<[](TTreeView& t) { return t.lines_.get(); }>("Items"),
    };
    // The table links to that of TWinControl, so the base class's properties are found through it.
    static const TPublishedTable table{"TTreeView", &TWinControl::ClassPublished, props};
    return table;
}

// ---------------------------------------------------------------------------------------------
// THeaderSection, THeaderSections

using controls_private::AtExit;
using controls_private::Fire;

namespace {

// The most a header section may be wide.
const int headerMaxWidth = 10000;

} // namespace

void THeaderSection::SetText(const AnsiString& value)
{
    // An equal text returns early and spares the window a message.
    if (value == text_)
        return;
    text_ = value;
    Changed();
}

// clamp needs minWidth_ to be no greater than maxWidth_, which the two setters below take care of.
void THeaderSection::ClampWidth(int value)
{
    const int width = std::clamp(value, minWidth_, maxWidth_);
    if (width == width_)
        return;
    width_ = width;
    Changed();
}

void THeaderSection::SetWidth(const int& value)
{
    ClampWidth(value);
}

void THeaderSection::SetMinWidth(const int& value)
{
    minWidth_ = std::clamp(value, 0, headerMaxWidth);
    // A maximum below the new minimum is raised along with it. With a maximum of 100, a minimum of
    // 200 makes both 200, and a narrower section is then widened to 200.
    maxWidth_ = std::max(maxWidth_, minWidth_);
    ClampWidth(width_);
}

void THeaderSection::SetMaxWidth(const int& value)
{
    // Here the minimum wins: with a minimum of 30, asking for a maximum of 10 gives 30.
    maxWidth_ = std::clamp(value, minWidth_, headerMaxWidth);
    ClampWidth(width_);
}

// Adds up the widths of the sections before this one, so the first section is at 0.
int THeaderSection::GetLeft() const
{
    int left = 0;
    for (const auto& section : owner_->items_) {
        if (section.get() == this)
            break;
        left += section->width_;
    }
    return left;
}

int THeaderSection::GetIndex() const
{
    return owner_->IndexOf(this);
}

void THeaderSection::SetIndex(const int& value)
{
    auto& items = owner_->items_;
    const int from = GetIndex();
    // The target is the place after the move, and values outside the list go to the nearest end.
    // Moving A of {A, B, C} to 2 leaves {B, C} and puts A behind C.
    const int to = std::clamp(value, 0, int(items.size()) - 1);
    if (to == from)
        return;
    std::unique_ptr<THeaderSection> self = std::move(items[size_t(from)]);
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, std::move(self));
    // The window follows after items_ has its new order, because PushSection reads the section
    // from its new place.
    owner_->control_->RemoveSection(from);
    owner_->control_->PushSection(to, true);
}

void THeaderSection::Changed()
{
    owner_->control_->PushSection(GetIndex(), false);
}

THeaderSections::~THeaderSections() = default;

int THeaderSections::IndexOf(const THeaderSection* section) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == section)
            return int(i);
    return -1;
}

THeaderSection* THeaderSections::Add()
{
    items_.push_back(std::unique_ptr<THeaderSection>(new THeaderSection(this)));
    // The section has to be in items_ before the push, which looks it up by index.
    control_->PushSection(GetCount() - 1, true);
    return items_.back().get();
}

void THeaderSections::Clear()
{
    while (!items_.empty()) {
        // Going from the end leaves the indexes of the other sections valid in the window.
        control_->RemoveSection(GetCount() - 1);
        items_.pop_back();
    }
}

void THeaderSections::Delete(int index)
{
    // Called only for its range check, which throws before anything is removed.
    GetItem(index);
    control_->RemoveSection(index);
    items_.erase(items_.begin() + index);
}

THeaderSection* THeaderSections::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError(AnsiString().sprintf("List index out of bounds (%d)", index));
    return items_[size_t(index)].get();
}

// ---------------------------------------------------------------------------------------------
// THeaderControl

THeaderControl::THeaderControl(TComponent* owner)
    : TWinControl(owner), Sections(new THeaderSections(this)), sections_(Sections)
{
    SetBounds(0, 0, 300, 17);
    SetAlign(alTop);
}

THeaderControl::~THeaderControl()
{
    // The window goes while the sections it shows are still there.
    DestroyHandle();
}

void THeaderControl::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // The widths follow the pointer while a divider is dragged; the sections are buttons that click.
    CommonControlWindow(params, ICC_WIN95_CLASSES, WC_HEADERW, HDS_HORZ | HDS_BUTTONS | HDS_FULLDRAG);
}

void THeaderControl::HandleCreated()
{
    TWinControl::HandleCreated();
    // Sections added before the window existed are inserted in order, so the window's indexes
    // match those in items_.
    for (int i = 0; i < sections_->GetCount(); ++i)
        PushSection(i, true);
}

// Writes one section into the window, as a new item or over the existing one. The index has to be
// valid in items_, as it is not checked here.
void THeaderControl::PushSection(int index, bool insert)
{
    if (!HandleAllocated())
        return;
    const THeaderSection* section = sections_->items_[size_t(index)].get();
    std::wstring text = WideText(section->text_);
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.cxy = section->width_;
    item.pszText = text.data();
    item.fmt = HDF_LEFT | HDF_STRING;
    // The window reports changes made by message just as it does those of the user. With the
    // counter up they are not taken for a dragged divider.
    ++programChanges_;
    AtExit done([this] { --programChanges_; });
    SendMessageW(Handle, insert ? HDM_INSERTITEMW : HDM_SETITEMW, WPARAM(index),
                 reinterpret_cast<LPARAM>(&item));
}

void THeaderControl::RemoveSection(int index)
{
    if (!HandleAllocated())
        return;
    ++programChanges_;
    AtExit done([this] { --programChanges_; });
    SendMessageW(Handle, HDM_DELETEITEM, WPARAM(index), 0);
}

// Gives null for an index out of range where GetItem would throw, since the index comes from a
// notification.
THeaderSection* THeaderControl::SectionAt(int index) const
{
    return index >= 0 && index < sections_->GetCount() ? sections_->items_[size_t(index)].get() : nullptr;
}

// Takes a width from a drag and tells whether it had to be corrected. With bounds 20 and 100, a
// width of 150 is kept as 100, written back to the window, and the result is true.
bool THeaderControl::UserWidth(int index, int width)
{
    THeaderSection* section = SectionAt(index);
    if (!section)
        return false;
    const int kept = std::clamp(width, section->minWidth_, section->maxWidth_);
    const bool changed = kept != section->width_;
    section->width_ = kept;
    if (kept != width)
        PushSection(index, false);
    // Dragging on outside the bounds keeps giving the same allowed width, so the event comes just
    // once. After it only numbers are read, which lets the handler delete the section.
    if (changed)
        SectionResize(section);
    return kept != width;
}

void THeaderControl::ReflectedMessage(TMessage& message)
{
    if (message.Msg != CN_NOTIFY) {
        TWinControl::ReflectedMessage(message);
        return;
    }
    // The A and W forms differ only in the item's text, which is not read here. Only the item
    // notifications are NMHEADER records: the others (a right click, custom drawing) are read no
    // further than their code.
    const auto* note = reinterpret_cast<const NMHEADERW*>(message.LParam);
    // A width counts as the user's when no change by program is running and the record really
    // carries one.
    const auto userWidth = [this, note] {
        return programChanges_ == 0 && note->pitem && (note->pitem->mask & HDI_WIDTH);
    };
    message.Result = 0;
    switch (note->hdr.code) {
    // Measured under Wine: with HDS_FULLDRAG every movement of a dragged divider sends
    // HDN_ITEMCHANGING and HDN_ITEMCHANGED with the width the pointer makes (the width at the start of
    // the drag plus the movement, whatever the item was given in between), and the release sends
    // HDN_ENDTRACK and the pair once more. A width outside the section's bounds is refused in
    // HDN_ITEMCHANGING and the nearest allowed one given instead, so the window never shows it.
    case HDN_ITEMCHANGINGA:
    case HDN_ITEMCHANGINGW:
        if (const THeaderSection* section = userWidth() ? SectionAt(note->iItem) : nullptr) {
            const int width = note->pitem->cxy;
            // A width within the bounds is let through and taken over when HDN_ITEMCHANGED
            // arrives.
            if (width < section->minWidth_ || width > section->maxWidth_) {
                UserWidth(note->iItem, width);
                message.Result = TRUE;
            }
        }
        return;
    case HDN_ITEMCHANGEDA:
    case HDN_ITEMCHANGEDW:
        if (userWidth())
            UserWidth(note->iItem, note->pitem->cxy);
        return;
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW:
        if (THeaderSection* section = SectionAt(note->iItem))
            SectionClick(section);
        return;
    default:
        TWinControl::ReflectedMessage(message);
    }
}

void THeaderControl::SectionResize(THeaderSection* section)
{
    Fire(OnSectionResize, this, section);
}

void THeaderControl::SectionClick(THeaderSection* section)
{
    Fire(OnSectionClick, this, section);
}

// ---------------------------------------------------------------------------------------------
// TToolButton

namespace {

// The width a gap between tool buttons starts with.
const int toolGapWidth = 8;

} // namespace

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 23, 22);
}

TToolButton::~TToolButton()
{
    // Its area is painted without it, and the bar forgets it.
    SetParent(nullptr);
}

void TToolButton::SetParent(TWinControl* const& parent)
{
    // Setting the same parent again would move the button to the end of its bar.
    if (parent == GetParent())
        return;
    if (bar_)
        bar_->RemoveButton(this);
    bar_ = nullptr;
    // The button joins the new bar after the base call, because InsertButton lays the bar out and
    // sets the button's bounds. Under a parent that is no tool bar, bar_ stays null.
    TGraphicControl::SetParent(parent);
    if (auto* bar = dynamic_cast<TToolBar*>(parent)) {
        bar_ = bar;
        bar->InsertButton(this);
    }
}

void TToolButton::SetCaption(const AnsiString& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    Invalidate();
}

void TToolButton::SetImageIndex(const int& value)
{
    if (value == imageIndex_)
        return;
    imageIndex_ = value;
    Invalidate();
}

void TToolButton::SetStyle(const TToolButtonStyle& value)
{
    if (value == style_)
        return;
    // Has to be read before the style changes, since only a button that was no gap before gets the
    // starting width; a gap that turns into another kind of gap keeps the width it was given.
    const bool wasGap = IsGap();
    style_ = value;
    // Only a check button can be down, so the state is dropped with the style.
    if (style_ != tbsCheck)
        down_ = false;
    if (IsGap() && !wasGap)
        SetWidth(toolGapWidth);
    else if (bar_)
        bar_->LayOut();
    Invalidate();
}

void TToolButton::SetDown(const bool& value)
{
    // Putting a button down is refused unless it is a check button; letting it up is accepted for
    // each style.
    if (value == down_ || (value && style_ != tbsCheck))
        return;
    down_ = value;
    Invalidate();
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && GetEnabled() && !IsGap()) {
        // pressed_ lasts from press to release, while shownPressed_ says whether the face is drawn
        // sunk at the moment.
        pressed_ = true;
        shownPressed_ = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TToolButton::MouseMove(TShiftState shift, int x, int y)
{
    if (pressed_) {
        const TRect client = GetClientRect();
        const bool inside = PtInRect(&client, TPoint(x, y)) != FALSE;
        // Dragging off the button raises its face without ending the press, and coming back sinks
        // it again. It is painted only when this changes.
        if (inside != shownPressed_) {
            shownPressed_ = inside;
            Invalidate();
        }
    }
    TGraphicControl::MouseMove(shift, x, y);
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && pressed_) {
        pressed_ = false;
        shownPressed_ = false;
        Invalidate();
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TToolButton::Click()
{
    if (IsGap())
        return;
    // The state flips before the base class handles the click, so code that runs from there finds
    // the new value.
    if (style_ == tbsCheck)
        SetDown(!down_);
    TGraphicControl::Click();
}

void TToolButton::Paint()
{
    TRect rect(0, 0, GetWidth(), GetHeight());
    HDC dc = Canvas->Handle;
    if (style_ == tbsSeparator)
        return;
    if (style_ == tbsDivider) {
        // A strip two pixels wide around the middle: for a width of 8 it runs from 3 to 5, and the
        // etched edge is drawn on its left side.
        TRect line(rect.Width() / 2 - 1, 0, rect.Width() / 2 + 1, rect.Height());
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        return;
    }
    // A flat face: sunk while pressed or down.
    const bool sunk = shownPressed_ || down_;
    if (sunk)
        DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT);
    // Picture and text move one pixel right and down on a sunk button, which makes it look pushed
    // in.
    const int shift = sunk ? 1 : 0;
    TImageList* images = bar_ ? bar_->images_ : nullptr;
    // An index outside the list counts as no picture, and the caption is then shown even when the
    // bar hides captions.
    const bool picture = images && imageIndex_ >= 0 && imageIndex_ < images->Count();
    const bool caption = !caption_.IsEmpty() && (!picture || (bar_ && bar_->showCaptions_));
    int textHeight = 0;
    if (caption) {
        // A clear brush lets the text be drawn without a filled box behind it.
        Canvas->Brush->Style = bsClear;
        Canvas->Font->Color = GetEnabled() ? GetFont()->Color : TColor(clGrayText);
        textHeight = Canvas->TextHeight(caption_); // also puts the font into the device context
    }
    const int pictureHeight = picture ? images->GetHeight() : 0;
    // Picture and caption are stacked and centred as one block. A height of 22 with a picture of
    // 16 starts at 3, or 4 when sunk; a block taller than the button starts at the top instead of
    // above it.
    int y = std::max((rect.Height() - pictureHeight - textHeight) / 2, 0) + shift;
    if (picture) {
        images->Draw(Canvas, (rect.Width() - images->GetWidth()) / 2 + shift, y, imageIndex_);
        y += pictureHeight;
    }
    if (caption) {
        const std::wstring text = WideText(caption_);
        RECT textRect{shift, y, rect.Width() + shift, y + textHeight};
        // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
        DrawTextW(dc, text.c_str(), int(text.size()), &textRect, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER);
    }
}

// ---------------------------------------------------------------------------------------------
// TToolBar

TToolBar::TToolBar(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

TToolBar::~TToolBar()
{
    // The buttons go with their owner, which may be another component: they leave the bar now.
    for (TToolButton* button : std::vector<TToolButton*>(buttons_))
        button->bar_ = nullptr;
    buttons_.clear();
}

void TToolBar::InsertButton(TToolButton* button)
{
    // New buttons go to the end, and the order of buttons_ is their order from left to right.
    buttons_.push_back(button);
    LayOut();
}

void TToolBar::RemoveButton(TToolButton* button)
{
    std::erase(buttons_, button);
    LayOut();
}

void TToolBar::SetButtonWidth(const int& value)
{
    // A button is kept at least one pixel wide. Gaps are not affected, as LayOut gives them their
    // own width.
    const int width = std::max(value, 1);
    if (width == buttonWidth_)
        return;
    buttonWidth_ = width;
    LayOut();
}

void TToolBar::SetButtonHeight(const int& value)
{
    const int height = std::max(value, 1);
    if (height == buttonHeight_)
        return;
    buttonHeight_ = height;
    LayOut();
}

void TToolBar::SetImages(TImageList* const& value)
{
    // The same list returns early, so its notification is not dropped and asked for again.
    if (value == images_)
        return;
    if (images_)
        images_->RemoveFreeNotification(this);
    images_ = value;
    if (images_)
        images_->FreeNotification(this);
    Invalidate();
}

void TToolBar::SetShowCaptions(const bool& value)
{
    if (value == showCaptions_)
        return;
    showCaptions_ = value;
    Invalidate();
}

void TToolBar::Notification(TComponent* component, TOperation operation)
{
    // The list is about to go, so it is forgotten before the next painting reads images_.
    if (operation == opRemove && component == images_) {
        images_ = nullptr;
        Invalidate();
    }
    TCustomControl::Notification(component, operation);
}

void TToolBar::ControlChanged(TControl* control)
{
    TCustomControl::ControlChanged(control);
    // A button that was hidden, shown or resized shifts those after it. Other controls on the bar
    // have no part in the row.
    if (dynamic_cast<TToolButton*>(control))
        LayOut();
}

void TToolBar::LayOut()
{
    // SetBounds below can come back here through ControlChanged. The flag stops that inner call,
    // which would otherwise start the layout over from within the loop.
    if (laying_)
        return;
    laying_ = true;
    AtExit done([this] { laying_ = false; });
    int x = 0;
    for (TToolButton* button : buttons_) {
        if (!button->GetVisible())
            continue;
        // Buttons take the bar's width and gaps keep their own. A button of 23, a gap of 8 and
        // another button are placed at 0, 23 and 31; hidden ones take up no room.
        const int width = button->IsGap() ? button->GetWidth() : buttonWidth_;
        button->SetBounds(x, 0, width, buttonHeight_);
        x += width;
    }
}

void TToolBar::Paint()
{
    // Fills the background alone; the buttons paint themselves in their own Paint.
    Canvas->FillRect(GetClientRect());
}
