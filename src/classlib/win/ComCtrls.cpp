#include "classlib/win/ComCtrls.h"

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

void TListView::CreateParams(TCreateParams& params)
{
    static const bool classesReady = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)classesReady;
    TWinControl::CreateParams(params);
    params.WinClassName = WC_LISTVIEWW;
    params.SystemClass = true;
    params.Style |= WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS;
}
