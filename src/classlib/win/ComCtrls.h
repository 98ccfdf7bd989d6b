// The class library's list view over the system's SysListView32 window (report view), whose items
// keep their caption and sub-items and write every change into the window at once, the page
// control over the system's tab control, whose sheets are windows of ours on it, and the tree view
// over the system's tree-view control, whose nodes live in the object and are given to the window
// when it is made, the header control over the system's SysHeader32 window, whose sections are kept
// the same way, and the tool bar, a control of ours that lays out and paints its buttons.
#pragma once

#include "classlib/win/Controls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/ImgList.h"

#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <vector>

class TListItems;
class TListView;

class TListItem {
public:
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;
    ~TListItem();

    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    TProperty<TListItem, AnsiString, &TListItem::GetCaption, &TListItem::SetCaption> Caption{this};

    // The texts of the columns after the first.
    TStrings* const SubItems;

    int GetIndex() const;
    TProperty<TListItem, int, &TListItem::GetIndex> Index{this};

private:
    explicit TListItem(TListItems* owner);
    void WriteText(int column, const AnsiString& text);

    TListItems* owner_;
    AnsiString caption_;
    std::unique_ptr<TStrings> subItems_;
    friend class TListItems;
    friend class TListSubItems;
};

class TListItems {
public:
    explicit TListItems(TListView* owner) : owner_(owner) {}
    TListItems(const TListItems&) = delete;
    TListItems& operator=(const TListItems&) = delete;

    // A new item at the end, with an empty caption and no sub-items.
    TListItem* Add();
    void Clear();

    int GetCount() const { return int(items_.size()); }
    TProperty<TListItems, int, &TListItems::GetCount> Count{this};
    // An index outside 0..Count-1 raises EListError.
    TListItem* operator[](int index) const;

private:
    TListView* owner_;
    std::vector<std::unique_ptr<TListItem>> items_;
    friend class TListItem;
};

// An index outside a list of the windowed controls.
class EListError : public Exception {
public:
    using Exception::Exception;
};

class TListView : public TWinControl {
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    const char* ClassName() const override { return "TListView"; }

    TListItems* const Items;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    std::unique_ptr<TListItems> items_;
};

class TCustomTabControl;

// An owner-drawn tab to draw on the control's Canvas: its index among the tabs shown, its rectangle
// and whether it is the selected one.
using TDrawTabEvent =
    std::function<void(TCustomTabControl* Control, int TabIndex, const TRect& Rect, bool Active)>;

// The system's tab control.
class TCustomTabControl : public TWinControl {
public:
    explicit TCustomTabControl(TComponent* owner);
    ~TCustomTabControl() override;

    const char* ClassName() const override { return "TCustomTabControl"; }

    // Take effect when the window is made: several rows of tabs, tabs lit under the pointer, tabs
    // drawn by DrawTab (OnDrawTab). False to start with.
    bool MultiLine = false;
    bool HotTrack = false;
    bool OwnerDraw = false;
    // The size of every tab; 0 (the system's) to start with. A width makes tabs of one width.
    int GetTabWidth() const { return tabWidth_; }
    void SetTabWidth(const int& value);
    int GetTabHeight() const { return tabHeight_; }
    void SetTabHeight(const int& value);
    TProperty<TCustomTabControl, int, &TCustomTabControl::GetTabWidth, &TCustomTabControl::SetTabWidth>
        TabWidth{this};
    TProperty<TCustomTabControl, int, &TCustomTabControl::GetTabHeight, &TCustomTabControl::SetTabHeight>
        TabHeight{this};
    // The pictures of the tabs; not owned, forgotten when it goes.
    TImageList* GetImages() const { return images_; }
    void SetImages(TImageList* const& value);
    TProperty<TCustomTabControl, TImageList*, &TCustomTabControl::GetImages, &TCustomTabControl::SetImages>
        Images{this};

    // Draws on a tab while OnDrawTab runs, with the control's Font and a brush of its Color.
    TCanvas* const Canvas;
    // The client area without the tabs and the frame.
    TRect DisplayRect();

    TDrawTabEvent OnDrawTab;
    // The user selected a tab.
    TNotifyEvent OnChange;

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // CN_NOTIFY (TCN_SELCHANGE) and CN_DRAWITEM.
    void ReflectedMessage(TMessage& message) override;
    // OnDrawTab, or else the tab filled with the brush.
    virtual void DrawTab(int tabIndex, const TRect& rect, bool active);
    // The user selected a tab: fires OnChange.
    virtual void Change();

private:
    int tabWidth_ = 0;
    int tabHeight_ = 0;
    TImageList* images_ = nullptr;

    void PushTabSize();
};

class TPageControl;

// A page of a page control: a window the size of the control's display area, shown while it is the
// active page. Setting PageControl (or a page control as Parent) adds it as the last page.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    const char* ClassName() const override { return "TTabSheet"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    void SetParent(TWinControl* const& parent) override;
    TPageControl* GetPageControl() const;
    void SetPageControl(TPageControl* const& value);
    TProperty<TTabSheet, TPageControl*, &TTabSheet::GetPageControl, &TTabSheet::SetPageControl> PageControl{
        this};
    // The text of the page's tab.
    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    TProperty<TTabSheet, AnsiString, &TTabSheet::GetCaption, &TTabSheet::SetCaption> Caption{this};
    // Whether the page has a tab; a page without one can still be made active by the program. True
    // to start with.
    bool GetTabVisible() const { return tabVisible_; }
    void SetTabVisible(const bool& value);
    TProperty<TTabSheet, bool, &TTabSheet::GetTabVisible, &TTabSheet::SetTabVisible> TabVisible{this};
    // The tab's picture in the control's Images; -1 (none) to start with.
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(const int& value);
    TProperty<TTabSheet, int, &TTabSheet::GetImageIndex, &TTabSheet::SetImageIndex> ImageIndex{this};
    // The place among the pages, -1 outside a page control.
    int GetPageIndex() const;
    TProperty<TTabSheet, int, &TTabSheet::GetPageIndex> PageIndex{this};

private:
    AnsiString caption_;
    bool tabVisible_ = true;
    int imageIndex_ = -1;

    void TabChanged();
};

// Pages with a tab each (unless hidden) over the system's tab control; the active page shows in the
// display area. The first page added becomes the active one.
class TPageControl : public TCustomTabControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    const char* ClassName() const override { return "TPageControl"; }

    int GetPageCount() const { return int(pages_.size()); }
    TProperty<TPageControl, int, &TPageControl::GetPageCount> PageCount{this};
    // Pages[i]: null outside 0..PageCount-1.
    TTabSheet* GetPage(int index) const
    {
        return index >= 0 && index < GetPageCount() ? pages_[size_t(index)] : nullptr;
    }
    class TPages {
    public:
        explicit TPages(const TPageControl* owner) : owner_(owner) {}
        TPages(const TPages&) = delete;
        TTabSheet* operator[](int index) const { return owner_->GetPage(index); }

    private:
        const TPageControl* owner_;
    };
    const TPages Pages{this};

    // A page of another control is refused; null shows none. The program's change fires no OnChange.
    TTabSheet* GetActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* const& page);
    TProperty<TPageControl, TTabSheet*, &TPageControl::GetActivePage, &TPageControl::SetActivePage>
        ActivePage{this};
    // -1 for none.
    int GetActivePageIndex() const;
    void SetActivePageIndex(const int& index) { SetActivePage(GetPage(index)); }
    TProperty<TPageControl, int, &TPageControl::GetActivePageIndex, &TPageControl::SetActivePageIndex>
        ActivePageIndex{this};

protected:
    void HandleCreated() override;
    // The pages over the display area.
    void AlignControls(TRect& rect) override;
    // The selected tab's page becomes the active one, then OnChange.
    void Change() override;

private:
    friend class TTabSheet;
    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;

    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    // The tabs again from the pages, the active page's selected.
    void UpdateTabs();
    void ShowActivePage();
    int TabIndexOf(const TTabSheet* page) const;
    TTabSheet* PageOfTab(int tabIndex) const;
};

class TTreeNode;
class TTreeNodes;
class TTreeView;
class TTreeLines;

// The order the tree keeps its nodes in among their siblings: as added, by Data (as a number), by
// text (letters of either case alike), or by text and then by Data.
enum TSortType : uint8_t { stNone, stData, stText, stBoth };
// When a custom-draw event runs: before or after the system draws (the erase stages are never
// reported by the tree-view control).
enum TCustomDrawStage : uint8_t { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
// The state of a node being drawn, from the custom-draw notification's item state.
enum TCustomDrawStateItem : uint8_t {
    cdsSelected,
    cdsGrayed,
    cdsDisabled,
    cdsChecked,
    cdsFocused,
    cdsDefault,
    cdsHot,
    cdsMarked,
    cdsIndeterminate
};
using TCustomDrawState = TSmallSet<TCustomDrawStateItem>;

// The tree's events; the sender is the tree. Clearing an Allow... flag refuses the change.
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
// S holds the text typed; the handler may change it. The node takes S.
using TTVEditedEvent = std::function<void(TObject* Sender, TTreeNode* Node, AnsiString& S)>;
// Custom drawing, on the tree's Canvas (its device context the system's, during the event only).
// DefaultDraw cleared: the system draws nothing of the tree (OnCustomDraw) or of the node (the
// item events, before painting). PaintImages is passed along and not read.
using TTVCustomDrawEvent = std::function<void(TObject* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TTVCustomDrawItemEvent =
    std::function<void(TObject* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>;
using TTVAdvancedCustomDrawItemEvent =
    std::function<void(TObject* Sender, TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                       bool& PaintImages, bool& DefaultDraw)>;

// node[i] through a member function of the owner.
template <class Owner, TTreeNode* (Owner::*Get)(int) const>
class TNodeIndexer {
public:
    explicit TNodeIndexer(const Owner* owner) : owner_(owner) {}
    TNodeIndexer(const TNodeIndexer&) = delete;
    TTreeNode* operator[](int index) const { return (owner_->*Get)(index); }

private:
    const Owner* owner_;
};

// One node of a tree: its text, data and pictures, its children in their order. A node knows its
// place among its siblings, so walking children by index or by sibling costs nothing per step. While
// the tree has its window, each change is written to the window's item at once.
class TTreeNode {
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    ~TTreeNode();

    AnsiString GetText() const { return text_; }
    void SetText(const AnsiString& value);
    TProperty<TTreeNode, AnsiString, &TTreeNode::GetText, &TTreeNode::SetText> Text{this};
    // The program's own pointer, null to start with.
    void* GetData() const { return data_; }
    void SetData(void* const& value);
    TProperty<TTreeNode, void*, &TTreeNode::GetData, &TTreeNode::SetData> Data{this};
    // Pictures in the tree's Images (shown unselected and selected, 0 to start with) and in its
    // StateImages (-1, none, to start with).
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(const int& value);
    TProperty<TTreeNode, int, &TTreeNode::GetImageIndex, &TTreeNode::SetImageIndex> ImageIndex{this};
    int GetSelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(const int& value);
    TProperty<TTreeNode, int, &TTreeNode::GetSelectedIndex, &TTreeNode::SetSelectedIndex> SelectedIndex{this};
    int GetStateIndex() const { return stateIndex_; }
    void SetStateIndex(const int& value);
    TProperty<TTreeNode, int, &TTreeNode::GetStateIndex, &TTreeNode::SetStateIndex> StateIndex{this};

    // Null for a node at the top.
    TTreeNode* GetParent() const;
    TProperty<TTreeNode, TTreeNode*, &TTreeNode::GetParent> Parent{this};
    // The children.
    int GetCount() const { return int(children_.size()); }
    TProperty<TTreeNode, int, &TTreeNode::GetCount> Count{this};
    // An index outside 0..Count-1 raises EListError.
    TTreeNode* GetItem(int index) const;
    const TNodeIndexer<TTreeNode, &TTreeNode::GetItem> Item{this};
    // Null where there is none.
    TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // The next node of the whole tree, parents before their children.
    TTreeNode* GetNext() const;
    // The place among the siblings, from 0.
    int GetIndex() const { return index_; }
    TProperty<TTreeNode, int, &TTreeNode::GetIndex> Index{this};
    // 0 for a node at the top.
    int GetLevel() const;
    TProperty<TTreeNode, int, &TTreeNode::GetLevel> Level{this};
    // The node shows a button: it has children, or the program said so (so that OnExpanding can fill
    // it when it is first opened).
    bool GetHasChildren() const { return hasChildren_ || !children_.empty(); }
    void SetHasChildren(const bool& value);
    TProperty<TTreeNode, bool, &TTreeNode::GetHasChildren, &TTreeNode::SetHasChildren> HasChildren{this};

    // Whether the children show. Opening and closing by the program fire OnExpanding and OnExpanded
    // (OnCollapsing, OnCollapsed) as the user's do, with or without the window; a node without
    // children stays closed.
    bool GetExpanded() const { return expanded_; }
    void SetExpanded(const bool& value);
    TProperty<TTreeNode, bool, &TTreeNode::GetExpanded, &TTreeNode::SetExpanded> Expanded{this};
    // Opens or closes the node, and with recurse every node below it.
    void Expand(bool recurse);
    void Collapse(bool recurse);
    // The tree's selected node is this one; setting it selects the node (firing OnChanging and
    // OnChange), clearing it leaves the tree without a selection.
    bool GetSelected() const;
    void SetSelected(const bool& value);
    TProperty<TTreeNode, bool, &TTreeNode::GetSelected, &TTreeNode::SetSelected> Selected{this};
    // The node is drawn with the focus rectangle; kept by the node and given to the window.
    bool GetFocused() const { return focused_; }
    void SetFocused(const bool& value);
    TProperty<TTreeNode, bool, &TTreeNode::GetFocused, &TTreeNode::SetFocused> Focused{this};

    // Removes the node and those below it (OnDeletion for each, children first) and frees them.
    // Asked while nodes are going (from OnDeletion, or from the events of the selection the window
    // makes when the selected node goes) it does nothing.
    void Delete();
    void DeleteChildren();

    TTreeNodes* GetOwner() const { return owner_; }
    TProperty<TTreeNode, TTreeNodes*, &TTreeNode::GetOwner> Owner{this};
    TTreeView* GetTreeView() const;
    TProperty<TTreeNode, TTreeView*, &TTreeNode::GetTreeView> TreeView{this};
    // The tree's window (made when there is none yet) and the node's item in it (null while the tree
    // has no window).
    HWND GetHandle() const;
    TProperty<TTreeNode, HWND, &TTreeNode::GetHandle> Handle{this};
    HTREEITEM GetItemId() const { return item_; }
    TProperty<TTreeNode, HTREEITEM, &TTreeNode::GetItemId> ItemId{this};

private:
    friend class TTreeNodes;
    friend class TTreeView;
    TTreeNode(TTreeNodes* owner, TTreeNode* parent, const AnsiString& text);

    TTreeNodes* owner_;
    TTreeNode* parent_; // the nodes' hidden root for a node at the top
    std::vector<std::unique_ptr<TTreeNode>> children_;
    int index_ = 0;
    AnsiString text_;
    void* data_ = nullptr;
    int imageIndex_ = 0;
    int selectedIndex_ = 0;
    int stateIndex_ = -1;
    bool hasChildren_ = false;
    bool expanded_ = false;
    bool focused_ = false;
    HTREEITEM item_ = nullptr;

    // Opens or closes this node only, with its events; false when refused or nothing changed.
    bool ChangeExpanded(bool expand);
    // Writes the fields of the mask (TVIF_*) to the window's item.
    void WriteItem(UINT mask);
};

// The nodes of a tree, in one order: the nodes at the top and, after each, those below it. Adding
// and deleting work with or without the tree's window.
class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView* owner);
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;
    ~TTreeNodes();

    // A node after the last sibling of sibling (at the top for null).
    TTreeNode* Add(TTreeNode* sibling, const AnsiString& s);
    // A node before the first sibling of sibling (at the top for null).
    TTreeNode* AddFirst(TTreeNode* sibling, const AnsiString& s);
    // A node right before sibling (the last at the top for null).
    TTreeNode* Insert(TTreeNode* sibling, const AnsiString& s);
    // A node after the last child of parent (at the top for null).
    TTreeNode* AddChild(TTreeNode* parent, const AnsiString& s);
    // A node before the first child of parent (at the top for null).
    TTreeNode* AddChildFirst(TTreeNode* parent, const AnsiString& s);
    // With a sort order other than stNone every new node goes to its sorted place among its siblings.

    void Delete(TTreeNode* node);
    // Every node goes, OnDeletion for each.
    void Clear();

    // All nodes of the tree.
    int GetCount() const { return count_; }
    TProperty<TTreeNodes, int, &TTreeNodes::GetCount> Count{this};
    // The node at that place of the whole tree's order; an index outside 0..Count-1 raises EListError.
    TTreeNode* GetItem(int index) const;
    TTreeNode* operator[](int index) const { return GetItem(index); }
    const TNodeIndexer<TTreeNodes, &TTreeNodes::GetItem> Item{this};
    TTreeNode* GetFirstNode() const { return root_->getFirstChild(); }

    // While updates are open the window does not repaint; they nest.
    void BeginUpdate();
    void EndUpdate();

    TTreeView* GetOwner() const { return owner_; }
    TProperty<TTreeNodes, TTreeView*, &TTreeNodes::GetOwner> Owner{this};

private:
    friend class TTreeNode;
    friend class TTreeView;
    friend class TTreeLines;
    TTreeView* owner_;
    std::unique_ptr<TTreeNode> root_;
    int count_ = 0;
    int updates_ = 0;
    bool deleting_ = false; // OnDeletion runs
    unsigned changes_ = 0;  // nodes added and removed
    // The whole tree's order, made again when asked after a change.
    mutable std::vector<TTreeNode*> order_;
    mutable bool orderValid_ = true;

    TTreeNode* InsertNode(TTreeNode* parent, int index, const AnsiString& s);
    // The node and those below it, each after its parent.
    static std::vector<TTreeNode*> Subtree(TTreeNode* node);
    // The last node of the tree's order; null for none.
    TTreeNode* LastNode() const;
    void RemoveNode(TTreeNode* node);
};

// The system's tree view. What lives in the window (nodes, pictures, what is open, the selection,
// the top node) is kept by the object too, so the tree can be filled before its window is made, and
// is given to the window when it is.
//
// The user's changes come back as notifications: selecting (OnChanging, then OnChange), opening
// and closing (OnExpanding, OnExpanded, OnCollapsing, OnCollapsed) and label editing (OnEditing,
// OnEdited). The program's changes fire the same events.
class TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    const char* ClassName() const override { return "TTreeView"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    TTreeNodes* const Items;

    // Window styles, given to the window when they change. True to start with: ShowButtons,
    // ShowLines, ShowRoot; false: AutoExpand (opening a node closes the others), ReadOnly (the labels
    // cannot be edited), RowSelect (the selection spans the row; the system shows it without lines),
    // RightClickSelect (a right click selects the node under the pointer).
    bool GetShowButtons() const { return showButtons_; }
    void SetShowButtons(const bool& value) { SetStyleFlag(showButtons_, value); }
    TProperty<TTreeView, bool, &TTreeView::GetShowButtons, &TTreeView::SetShowButtons> ShowButtons{this};
    bool GetShowLines() const { return showLines_; }
    void SetShowLines(const bool& value) { SetStyleFlag(showLines_, value); }
    TProperty<TTreeView, bool, &TTreeView::GetShowLines, &TTreeView::SetShowLines> ShowLines{this};
    bool GetShowRoot() const { return showRoot_; }
    void SetShowRoot(const bool& value) { SetStyleFlag(showRoot_, value); }
    TProperty<TTreeView, bool, &TTreeView::GetShowRoot, &TTreeView::SetShowRoot> ShowRoot{this};
    bool GetAutoExpand() const { return autoExpand_; }
    void SetAutoExpand(const bool& value) { SetStyleFlag(autoExpand_, value); }
    TProperty<TTreeView, bool, &TTreeView::GetAutoExpand, &TTreeView::SetAutoExpand> AutoExpand{this};
    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(const bool& value) { SetStyleFlag(readOnly_, value); }
    TProperty<TTreeView, bool, &TTreeView::GetReadOnly, &TTreeView::SetReadOnly> ReadOnly{this};
    bool GetRowSelect() const { return rowSelect_; }
    void SetRowSelect(const bool& value) { SetStyleFlag(rowSelect_, value); }
    TProperty<TTreeView, bool, &TTreeView::GetRowSelect, &TTreeView::SetRowSelect> RowSelect{this};
    bool GetRightClickSelect() const { return rightClickSelect_; }
    void SetRightClickSelect(const bool& value) { rightClickSelect_ = value; }
    TProperty<TTreeView, bool, &TTreeView::GetRightClickSelect, &TTreeView::SetRightClickSelect>
        RightClickSelect{this};
    // bsSingle (a sunken edge) to start with; the styles beyond bsSingle are taken as bsSingle.
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(const TBorderStyle& value);
    TProperty<TTreeView, TBorderStyle, &TTreeView::GetBorderStyle, &TTreeView::SetBorderStyle> BorderStyle{
        this};
    // The indent of each level in pixels; 19 to start with.
    int GetIndent() const { return indent_; }
    void SetIndent(const int& value);
    TProperty<TTreeView, int, &TTreeView::GetIndent, &TTreeView::SetIndent> Indent{this};
    // Milliseconds between the user's selection and OnChange, so that moving through nodes with the
    // keys fires it once at the end; 0 (at once) to start with. The program's selection fires at once.
    int GetChangeDelay() const { return changeDelay_; }
    void SetChangeDelay(const int& value) { changeDelay_ = value < 0 ? 0 : value; }
    TProperty<TTreeView, int, &TTreeView::GetChangeDelay, &TTreeView::SetChangeDelay> ChangeDelay{this};
    // Setting it sorts every level now; stNone to start with.
    TSortType GetSortType() const { return sortType_; }
    void SetSortType(const TSortType& value);
    TProperty<TTreeView, TSortType, &TTreeView::GetSortType, &TTreeView::SetSortType> SortType{this};
    // The pictures of the nodes and of their states; not owned, forgotten when they go.
    TImageList* GetImages() const { return images_; }
    void SetImages(TImageList* const& value);
    TProperty<TTreeView, TImageList*, &TTreeView::GetImages, &TTreeView::SetImages> Images{this};
    TImageList* GetStateImages() const { return stateImages_; }
    void SetStateImages(TImageList* const& value);
    TProperty<TTreeView, TImageList*, &TTreeView::GetStateImages, &TTreeView::SetStateImages> StateImages{
        this};

    // The selected node, null for none; setting it fires OnChanging (which may refuse) and OnChange.
    // With the window, selecting a node below closed ones opens them (the window does, without
    // OnExpanding and OnExpanded).
    TTreeNode* GetSelected() const { return selected_; }
    void SetSelected(TTreeNode* const& node);
    TProperty<TTreeView, TTreeNode*, &TTreeView::GetSelected, &TTreeView::SetSelected> Selected{this};
    // The node shown at the top; without a window, the one that will be.
    TTreeNode* GetTopItem() const;
    void SetTopItem(TTreeNode* const& node);
    TProperty<TTreeView, TTreeNode*, &TTreeView::GetTopItem, &TTreeView::SetTopItem> TopItem{this};

    // The node whose picture or label is at the client point; null elsewhere and without a window.
    TTreeNode* GetNodeAt(int x, int y);

    // Draws during the custom-draw events.
    TCanvas* const Canvas;

    TTVChangingEvent OnChanging;
    TTVChangedEvent OnChange;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    // A node is going, while it still has its text and data; not fired when the tree itself goes.
    TTVExpandedEvent OnDeletion;
    TTVCustomDrawEvent OnCustomDraw;
    TTVCustomDrawItemEvent OnCustomDrawItem;
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;

    void Notification(TComponent* component, TOperation operation) override;
    // Sorts the nodes the component stream read in its own order.
    void Loaded() override;

protected:
    void CreateParams(TCreateParams& params) override;
    // The nodes, what is open, the selection and the top node into the new window.
    void HandleCreated() override;
    void WndProc(TMessage& message) override;
    // CN_NOTIFY: selection, opening and closing, label editing, right click, custom drawing.
    void ReflectedMessage(TMessage& message) override;
    // The delayed OnChange.
    void TimerMessage(TMessage& message) override;
    // Where the right button went down, for RightClickSelect.
    void MouseMessage(TMessage& message) override;

    virtual bool CanChange(TTreeNode* node);
    virtual void Change(TTreeNode* node);
    virtual bool CanExpand(TTreeNode* node);
    virtual void Expand(TTreeNode* node);
    virtual bool CanCollapse(TTreeNode* node);
    virtual void Collapse(TTreeNode* node);
    virtual void Delete(TTreeNode* node);

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    friend class TTreeLines;
    std::unique_ptr<TTreeNodes> items_;
    std::unique_ptr<TStrings> lines_; // Items as an outline, for the component stream
    bool showButtons_ = true;
    bool showLines_ = true;
    bool showRoot_ = true;
    bool autoExpand_ = false;
    bool readOnly_ = false;
    bool rowSelect_ = false;
    bool rightClickSelect_ = false;
    TBorderStyle borderStyle_ = bsSingle;
    int indent_ = 19;
    int changeDelay_ = 0;
    TSortType sortType_ = stNone;
    TImageList* images_ = nullptr;
    TImageList* stateImages_ = nullptr;
    TTreeNode* selected_ = nullptr;
    TTreeNode* topItem_ = nullptr; // kept while there is no window
    TTreeNode* edited_ = nullptr;  // the node OnEdited is told of, until it goes
    // The window's notifications of what the program does itself are not the user's.
    int programSelects_ = 0;
    int programExpands_ = 0;
    bool building_ = false;    // the nodes are being given to a new window
    bool sortPending_ = false; // the stream's nodes wait for their sort
    bool caretCheck_ = false;  // the user closed a node: the caret may have moved
    int depth_ = 0;            // messages of the window being handled, one inside another
    TPoint rightPress_;        // the client point of the last right-button press

    void SetStyleFlag(bool& flag, bool value);
    // The sort the stream's nodes wait for, when they do.
    void SortPending();
    DWORD TreeStyle() const;
    void PushImageList(int kind, TImageList* list);
    // The node into the window (after after among its siblings), and those below it.
    void InsertItem(TTreeNode* node, HTREEITEM after);
    // The parent's children in the sort order, in the object and in the window.
    void SortChildren(TTreeNode* parent);
    bool SortsBefore(const TTreeNode* a, const TTreeNode* b) const;
    // What the window changed on its own: its caret item as the selection, its open nodes.
    void ReadSelection();
    void ReadExpanded();
    // The window moved its caret without a word (Wine does, when closing a node hides it): the
    // selection follows, with OnChange.
    void FollowCaret();
    // TVN_ITEMEXPANDING (done false: the answer in result) and TVN_ITEMEXPANDED of the user.
    void UserExpands(TTreeNode* node, UINT action, bool done, LRESULT& result);
    void EndEdit(LPARAM param, bool wide);
    LRESULT CustomDraw(NMTVCUSTOMDRAW& draw);
    static TTreeNode* NodeOf(LPARAM param) { return reinterpret_cast<TTreeNode*>(param); }
};

class THeaderControl;
class THeaderSections;

// One section of a header control: a caption over a column whose width stays between MinWidth and
// MaxWidth. The section lives in the object; the control's window, when there is one, shows it.
class THeaderSection {
public:
    THeaderSection(const THeaderSection&) = delete;
    THeaderSection& operator=(const THeaderSection&) = delete;

    AnsiString GetText() const { return text_; }
    void SetText(const AnsiString& value);
    TProperty<THeaderSection, AnsiString, &THeaderSection::GetText, &THeaderSection::SetText> Text{this};
    // 50 to start with; a width outside MinWidth..MaxWidth is taken as the nearer end.
    int GetWidth() const { return width_; }
    void SetWidth(const int& value);
    TProperty<THeaderSection, int, &THeaderSection::GetWidth, &THeaderSection::SetWidth> Width{this};
    // 0 to start with, never below 0; a MinWidth above MaxWidth raises MaxWidth to it.
    int GetMinWidth() const { return minWidth_; }
    void SetMinWidth(const int& value);
    TProperty<THeaderSection, int, &THeaderSection::GetMinWidth, &THeaderSection::SetMinWidth> MinWidth{this};
    // 10000 to start with; kept between MinWidth and 10000.
    int GetMaxWidth() const { return maxWidth_; }
    void SetMaxWidth(const int& value);
    TProperty<THeaderSection, int, &THeaderSection::GetMaxWidth, &THeaderSection::SetMaxWidth> MaxWidth{this};
    // The section's edges in the control's client coordinates: the widths of the sections before it
    // add up to Left.
    int GetLeft() const;
    int GetRight() const { return GetLeft() + width_; }
    TProperty<THeaderSection, int, &THeaderSection::GetLeft> Left{this};
    TProperty<THeaderSection, int, &THeaderSection::GetRight> Right{this};
    // The place among the sections; setting it moves the section there (a place beyond either end is
    // that end).
    int GetIndex() const;
    void SetIndex(const int& value);
    TProperty<THeaderSection, int, &THeaderSection::GetIndex, &THeaderSection::SetIndex> Index{this};

    // The sections this one belongs to.
    THeaderSections* Collection() const { return owner_; }

private:
    friend class THeaderSections;
    friend class THeaderControl;
    explicit THeaderSection(THeaderSections* owner) : owner_(owner) {}

    THeaderSections* owner_;
    AnsiString text_;
    int width_ = 50;
    int minWidth_ = 0;
    int maxWidth_ = 10000;

    // The width within MinWidth..MaxWidth, written into the window when it changed.
    void ClampWidth(int value);
    void Changed();
};

// The sections of a header control, in their order from the left.
class THeaderSections {
public:
    explicit THeaderSections(THeaderControl* control) : control_(control) {}
    THeaderSections(const THeaderSections&) = delete;
    THeaderSections& operator=(const THeaderSections&) = delete;
    ~THeaderSections();

    // A new section at the end.
    THeaderSection* Add();
    void Clear();
    // An index outside 0..Count-1 raises EListError.
    void Delete(int index);
    int GetCount() const { return int(items_.size()); }
    TProperty<THeaderSections, int, &THeaderSections::GetCount> Count{this};
    // An index outside 0..Count-1 raises EListError.
    THeaderSection* GetItem(int index) const;
    THeaderSection* operator[](int index) const { return GetItem(index); }
    class TItems {
    public:
        explicit TItems(const THeaderSections* owner) : owner_(owner) {}
        TItems(const TItems&) = delete;
        THeaderSection* operator[](int index) const { return owner_->GetItem(index); }

    private:
        const THeaderSections* owner_;
    };
    const TItems Items{this};

    THeaderControl* Control() const { return control_; }

private:
    friend class THeaderSection;
    friend class THeaderControl;
    THeaderControl* control_;
    std::vector<std::unique_ptr<THeaderSection>> items_;

    int IndexOf(const THeaderSection* section) const;
};

using TSectionNotifyEvent = std::function<void(THeaderControl* HeaderControl, THeaderSection* Section)>;

// The system's header control: a row of section captions over columns, whose dividers the user
// drags. Aligned to the top of its parent to start with.
class THeaderControl : public TWinControl {
public:
    explicit THeaderControl(TComponent* owner);
    ~THeaderControl() override;

    const char* ClassName() const override { return "THeaderControl"; }

    THeaderSections* const Sections;

    // The user dragged a divider: the section's Width has followed, within its MinWidth and MaxWidth.
    TSectionNotifyEvent OnSectionResize;
    // The user clicked a section.
    TSectionNotifyEvent OnSectionClick;

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // CN_NOTIFY: the user's width changes and clicks.
    void ReflectedMessage(TMessage& message) override;
    // Fire OnSectionResize and OnSectionClick.
    virtual void SectionResize(THeaderSection* section);
    virtual void SectionClick(THeaderSection* section);

private:
    friend class THeaderSections;
    friend class THeaderSection;
    std::unique_ptr<THeaderSections> sections_;
    int programChanges_ = 0; // the window's notifications of what the program changes are not the user's

    // The section at the index into the window: inserted there, or its item there set.
    void PushSection(int index, bool insert);
    void RemoveSection(int index);
    // Null outside the sections.
    THeaderSection* SectionAt(int index) const;
    // The user's width for the section at the index, kept within the section's bounds; true when it
    // was outside them (the window's item has then been given the width kept).
    bool UserWidth(int index, int width);
};

class TToolBar;

// What a tool button is: a push button, one that stays down until clicked again, one with a drop-down
// arrow beside it, an empty gap or a gap with an etched line.
enum TToolButtonStyle : uint8_t { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

// A button of a tool bar: a control without a window that the bar places (Parent = the bar) and its
// parent paints. Buttons of the push kinds take the bar's ButtonWidth; gaps keep their own Width.
class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* owner);
    ~TToolButton() override;

    const char* ClassName() const override { return "TToolButton"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    // Placed on a tool bar, the button goes after the bar's last one.
    void SetParent(TWinControl* const& parent) override;

    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    TProperty<TToolButton, AnsiString, &TToolButton::GetCaption, &TToolButton::SetCaption> Caption{this};
    // The picture in the bar's Images; -1 (none) to start with.
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(const int& value);
    TProperty<TToolButton, int, &TToolButton::GetImageIndex, &TToolButton::SetImageIndex> ImageIndex{this};
    // tbsButton to start with; a gap is 8 pixels wide to start with.
    TToolButtonStyle GetStyle() const { return style_; }
    void SetStyle(const TToolButtonStyle& value);
    TProperty<TToolButton, TToolButtonStyle, &TToolButton::GetStyle, &TToolButton::SetStyle> Style{this};
    // A tbsCheck button stays down after a click until the next; the program's change fires nothing.
    bool GetDown() const { return down_; }
    void SetDown(const bool& value);
    TProperty<TToolButton, bool, &TToolButton::GetDown, &TToolButton::SetDown> Down{this};
    // The bar the button is on, or null.
    TToolBar* ToolBar() const { return bar_; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // A check button turns, then OnClick.
    void Click() override;

private:
    friend class TToolBar;
    TToolBar* bar_ = nullptr;
    AnsiString caption_;
    int imageIndex_ = -1;
    TToolButtonStyle style_ = tbsButton;
    bool down_ = false;
    bool pressed_ = false; // the left button went down on it and is not up yet
    bool shownPressed_ = false;

    bool IsGap() const { return style_ == tbsSeparator || style_ == tbsDivider; }
};

// A row of tool buttons along the top of its parent. The bar is a control of ours, not the system's
// tool bar: the system's keeps its buttons inside its window as numbered entries with their own
// bitmaps, while ours are controls that the program places, reads and changes like any other, which
// a bar that lays them out and paints them serves directly.
class TToolBar : public TCustomControl {
public:
    explicit TToolBar(TComponent* owner);
    ~TToolBar() override;

    const char* ClassName() const override { return "TToolBar"; }

    // The buttons placed on the bar, in their order from the left (hidden ones too).
    int GetButtonCount() const { return int(buttons_.size()); }
    TProperty<TToolBar, int, &TToolBar::GetButtonCount> ButtonCount{this};
    // Null outside 0..ButtonCount-1.
    TToolButton* GetButton(int index) const
    {
        return index >= 0 && index < GetButtonCount() ? buttons_[size_t(index)] : nullptr;
    }
    class TButtons {
    public:
        explicit TButtons(const TToolBar* owner) : owner_(owner) {}
        TButtons(const TButtons&) = delete;
        TToolButton* operator[](int index) const { return owner_->GetButton(index); }

    private:
        const TToolBar* owner_;
    };
    const TButtons Buttons{this};

    // The size of the push buttons; 23 by 22 to start with, never below 1.
    int GetButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(const int& value);
    int GetButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(const int& value);
    TProperty<TToolBar, int, &TToolBar::GetButtonWidth, &TToolBar::SetButtonWidth> ButtonWidth{this};
    TProperty<TToolBar, int, &TToolBar::GetButtonHeight, &TToolBar::SetButtonHeight> ButtonHeight{this};
    // The buttons' pictures; not owned, forgotten when it goes.
    TImageList* GetImages() const { return images_; }
    void SetImages(TImageList* const& value);
    TProperty<TToolBar, TImageList*, &TToolBar::GetImages, &TToolBar::SetImages> Images{this};
    // The buttons show their captions below their pictures; false to start with.
    bool GetShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(const bool& value);
    TProperty<TToolBar, bool, &TToolBar::GetShowCaptions, &TToolBar::SetShowCaptions> ShowCaptions{this};

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // The bar's face; the buttons paint themselves after it.
    void Paint() override;
    // A button was resized, shown or hidden: the row is laid out again.
    void ControlChanged(TControl* control) override;

private:
    friend class TToolButton;
    std::vector<TToolButton*> buttons_;
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    TImageList* images_ = nullptr;
    bool showCaptions_ = false;
    bool laying_ = false;

    void InsertButton(TToolButton* button);
    void RemoveButton(TToolButton* button);
    // The visible buttons side by side from the left edge, the push buttons ButtonWidth wide.
    void LayOut();
};
