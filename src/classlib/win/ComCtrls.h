// The class library's list view over the system's SysListView32 window (report view), whose items
// keep their caption and sub-items and write every change into the window at once, and the page
// control over the system's tab control, whose sheets are windows of ours on it.
#pragma once

#include "classlib/win/Controls.h"
#include "classlib/win/ImgList.h"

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
