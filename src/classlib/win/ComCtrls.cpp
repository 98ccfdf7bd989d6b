#include "classlib/win/ComCtrls.h"

#include "classlib/win/ControlsPrivate.h"
#include "platform/Codepage.h"

#include <commctrl.h>

#include <algorithm>

// The sub-items of one list item: kept here and written into the item's columns after every change.
class TListSubItems : public TStrings {
public:
    explicit TListSubItems(TListItem* item) : item_(item) {}

    AnsiString Get(int index) const override
    {
        CheckIndex(index, GetCount());
        return lines_[size_t(index)];
    }
    void Put(int index, const AnsiString& value) override
    {
        CheckIndex(index, GetCount());
        lines_[size_t(index)] = value;
        item_->WriteText(index + 1, value);
    }
    int GetCount() const override { return int(lines_.size()); }
    void Insert(int index, const AnsiString& value) override
    {
        CheckIndex(index, GetCount() + 1);
        lines_.insert(lines_.begin() + index, value);
        WriteFrom(index, 0);
    }
    void Delete(int index) override
    {
        CheckIndex(index, GetCount());
        lines_.erase(lines_.begin() + index);
        WriteFrom(index, 1);
    }
    void Clear() override
    {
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

void TListItem::SetCaption(const AnsiString& caption)
{
    caption_ = caption;
    WriteText(0, caption);
}

int TListItem::GetIndex() const
{
    const auto& items = owner_->items_;
    auto it = std::find_if(items.begin(), items.end(), [this](const auto& p) { return p.get() == this; });
    return it == items.end() ? -1 : int(it - items.begin());
}

void TListItem::WriteText(int column, const AnsiString& text)
{
    int index = GetIndex();
    if (index < 0)
        return;
    std::wstring w = WideText(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = w.data();
    SendMessageW(owner_->owner_->Handle, LVM_SETITEMTEXTW, WPARAM(index), reinterpret_cast<LPARAM>(&item));
}

// ---------------------------------------------------------------------------------------------
// TListItems

TListItem* TListItems::Add()
{
    HWND window = owner_->Handle;
    LVITEMW row{};
    row.mask = LVIF_TEXT;
    row.iItem = GetCount();
    row.pszText = const_cast<wchar_t*>(L"");
    if (SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)) < 0)
        throw EListError("Failed to create list item");
    items_.push_back(std::unique_ptr<TListItem>(new TListItem(this)));
    return items_.back().get();
}

void TListItems::Clear()
{
    SendMessageW(owner_->Handle, LVM_DELETEALLITEMS, 0, 0);
    items_.clear();
}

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
    INITCOMMONCONTROLSEX icc{sizeof(icc), classes};
    InitCommonControlsEx(&icc);
    params.WinClassName = className;
    params.SystemClass = true;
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
    TWinControl::CreateParams(params);
    CommonControlWindow(params, ICC_TAB_CLASSES, WC_TABCONTROLW,
                        WS_TABSTOP | (MultiLine ? TCS_MULTILINE : 0) | (HotTrack ? TCS_HOTTRACK : 0) |
                            (OwnerDraw ? TCS_OWNERDRAWFIXED : 0) | (tabWidth_ > 0 ? TCS_FIXEDWIDTH : 0));
}

void TCustomTabControl::HandleCreated()
{
    TWinControl::HandleCreated();
    if (images_)
        SendMessageW(Handle, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_->Handle()));
    PushTabSize();
}

void TCustomTabControl::SetTabWidth(const int& value)
{
    tabWidth_ = std::max(value, 0);
    PushTabSize();
}

void TCustomTabControl::SetTabHeight(const int& value)
{
    tabHeight_ = std::max(value, 0);
    PushTabSize();
}

void TCustomTabControl::PushTabSize()
{
    if (!HandleAllocated() || (!tabWidth_ && !tabHeight_))
        return;
    SendMessageW(Handle, TCM_SETITEMSIZE, 0, MAKELPARAM(tabWidth_, tabHeight_));
    Realign();
}

void TCustomTabControl::SetImages(TImageList* const& value)
{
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
    if (operation == opRemove && component && static_cast<TComponent*>(images_) == component) {
        images_ = nullptr;
        if (HandleAllocated())
            SendMessageW(Handle, TCM_SETIMAGELIST, 0, 0);
    }
}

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
        if (header->code == UINT(TCN_SELCHANGE)) {
            Change();
            message.Result = 0;
            return;
        }
    } else if (message.Msg == CN_DRAWITEM) {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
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

TTabSheet::~TTabSheet()
{
    SetParent(nullptr);
}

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
    if (parent == GetParent())
        return;
    if (TPageControl* old = GetPageControl())
        old->RemovePage(this);
    TWinControl::SetParent(parent);
    if (TPageControl* control = GetPageControl())
        control->InsertPage(this);
}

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
    DestroyHandle();
    // The pages stay, without a control.
    while (!pages_.empty())
        pages_.back()->SetParent(nullptr);
}

void TPageControl::InsertPage(TTabSheet* page)
{
    pages_.push_back(page);
    if (!activePage_)
        activePage_ = page;
    ShowActivePage();
    UpdateTabs();
}

void TPageControl::RemovePage(TTabSheet* page)
{
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    if (activePage_ == page)
        activePage_ = nullptr;
    UpdateTabs();
}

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

TTabSheet* TPageControl::PageOfTab(int tabIndex) const
{
    for (TTabSheet* p : pages_)
        if (p->GetTabVisible() && tabIndex-- == 0)
            return p;
    return nullptr;
}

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
        std::wstring text = WideText(p->GetCaption());
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = text.data();
        item.iImage = p->GetImageIndex();
        SendMessageW(window, TCM_INSERTITEMW, WPARAM(tab++), reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(window, TCM_SETCURSEL, WPARAM(TabIndexOf(activePage_)), 0);
    Realign();
}

void TPageControl::ShowActivePage()
{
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
    if (page && page->GetPageControl() != this)
        return;
    activePage_ = page;
    ShowActivePage();
    if (HandleAllocated())
        SendMessageW(Handle, TCM_SETCURSEL, WPARAM(TabIndexOf(page)), 0);
}

void TPageControl::Change()
{
    if (TTabSheet* page = PageOfTab(int(SendMessageW(Handle, TCM_GETCURSEL, 0, 0)))) {
        activePage_ = page;
        ShowActivePage();
    }
    TCustomTabControl::Change();
}
