#include "classlib/win/StdCtrls.h"

#include "classlib/win/ControlsPrivate.h"
#include "platform/Codepage.h"

#include <algorithm>

#include <vector>

namespace {

const TCustomListControl::ItemMessages listBoxMessages{
    LB_GETCOUNT, LB_GETTEXT, LB_GETTEXTLEN, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_ERR,
};
const TCustomListControl::ItemMessages comboBoxMessages{
    CB_GETCOUNT, CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_ERR,
};

} // namespace

// The items of a list or combo box, read from and written to its window.
class TListControlStrings : public TStrings {
public:
    TListControlStrings(TCustomListControl* control, const TCustomListControl::ItemMessages& messages)
        : control_(control), m_(messages)
    {
    }

    AnsiString Get(int index) const override
    {
        CheckIndex(index, GetCount());
        HWND window = control_->GetHandle();
        LRESULT length = SendMessageW(window, m_.getTextLen, WPARAM(index), 0);
        if (length == m_.error || length <= 0)
            return AnsiString();
        std::vector<wchar_t> buffer(size_t(length) + 1);
        auto target = reinterpret_cast<LPARAM>(buffer.data());
        LRESULT got = SendMessageW(window, m_.getText, WPARAM(index), target);
        if (got == m_.error || got < 0)
            return AnsiString();
        buffer[size_t(std::min(got, length))] = 0;
        return AnsiString(platform::WideToAnsi(reinterpret_cast<const char16_t*>(buffer.data())));
    }

    void Put(int index, const AnsiString& value) override
    {
        CheckIndex(index, GetCount());
        int selected = control_->GetItemIndex();
        Delete(index);
        Insert(index, value);
        if (selected == index)
            control_->SetItemIndex(index);
    }

    int GetCount() const override
    {
        LRESULT n = SendMessageW(control_->GetHandle(), m_.getCount, 0, 0);
        return n == m_.error || n < 0 ? 0 : int(n);
    }

    void Insert(int index, const AnsiString& value) override
    {
        int count = GetCount();
        CheckIndex(index, count + 1);
        std::wstring w = WideText(value);
        // -1 appends.
        WPARAM at = index == count ? WPARAM(-1) : WPARAM(index);
        SendMessageW(control_->GetHandle(), m_.insertString, at, reinterpret_cast<LPARAM>(w.c_str()));
    }

    void Delete(int index) override
    {
        CheckIndex(index, GetCount());
        SendMessageW(control_->GetHandle(), m_.deleteString, WPARAM(index), 0);
    }

    void Clear() override { SendMessageW(control_->GetHandle(), m_.resetContent, 0, 0); }

private:
    TCustomListControl* control_;
    TCustomListControl::ItemMessages m_;

    static void CheckIndex(int index, int limit)
    {
        if (index < 0 || index >= limit)
            throw EStringListError(AnsiString().sprintf("List index out of bounds (%d)", index));
    }
};

// ---------------------------------------------------------------------------------------------
// TCustomListControl

TCustomListControl::TCustomListControl(TComponent* owner, const ItemMessages& messages)
    : TWinControl(owner), Items(new TListControlStrings(this, messages)), items_(Items)
{
    Color = clWindow;
}

TCustomListControl::~TCustomListControl() = default;

// ---------------------------------------------------------------------------------------------
// TCustomListBox

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomListControl(owner, listBoxMessages)
{
    SetBounds(0, 0, 121, 97);
}

void TCustomListBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.WinClassName = L"LISTBOX";
    params.SystemClass = true;
    params.Style |= WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
    if (MultiSelect)
        params.Style |= LBS_EXTENDEDSEL;
}

int TCustomListBox::GetItemIndex()
{
    HWND window = GetHandle();
    bool multi = GetWindowLongPtrW(window, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    // In a list box of several selected items the item index is the one with the focus rectangle.
    LRESULT index = SendMessageW(window, multi ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? -1 : int(index);
}

void TCustomListBox::SetItemIndex(const int& index)
{
    HWND window = GetHandle();
    bool multi = GetWindowLongPtrW(window, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    if (multi)
        SendMessageW(window, LB_SETCARETINDEX, WPARAM(index), FALSE);
    else
        SendMessageW(window, LB_SETCURSEL, WPARAM(index), 0);
}

// ---------------------------------------------------------------------------------------------
// TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomListControl(owner, comboBoxMessages)
{
    SetBounds(0, 0, 145, 200); // with the drop-down list
}

void TCustomComboBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.WinClassName = L"COMBOBOX";
    params.SystemClass = true;
    params.Style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
}

int TCustomComboBox::GetItemIndex()
{
    LRESULT index = SendMessageW(GetHandle(), CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -1 : int(index);
}

void TCustomComboBox::SetItemIndex(const int& index)
{
    SendMessageW(GetHandle(), CB_SETCURSEL, WPARAM(index), 0);
}

// ---------------------------------------------------------------------------------------------
// TScrollBar

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
}

void TScrollBar::SetKind(const TScrollBarKind& kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    // The long side goes with the kind.
    SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
}

void TScrollBar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.WinClassName = L"SCROLLBAR";
    params.SystemClass = true;
    params.Style |= WS_TABSTOP | (kind_ == sbVertical ? SBS_VERT : SBS_HORZ);
}

void TScrollBar::HandleCreated()
{
    TWinControl::HandleCreated();
    PushParams();
}

void TScrollBar::SetParams(int min, int max, int position, int pageSize)
{
    max = std::max(max, min);
    position = std::clamp(position, min, max);
    pageSize = std::max(pageSize, 0);
    const bool moved = position != position_;
    min_ = min;
    max_ = max;
    position_ = position;
    pageSize_ = pageSize;
    PushParams();
    if (moved)
        Change();
}

void TScrollBar::PushParams()
{
    if (!HandleAllocated())
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    si.nMin = min_;
    si.nMax = max_;
    si.nPage = UINT(pageSize_);
    si.nPos = position_;
    SetScrollInfo(Handle, SB_CTL, &si, TRUE);
}

void TScrollBar::ReflectedMessage(TMessage& message)
{
    if (message.Msg != CN_HSCROLL && message.Msg != CN_VSCROLL) {
        TWinControl::ReflectedMessage(message);
        return;
    }
    message.Result = 0;
    // The last position the box can take shows the last PageSize positions.
    const int last = std::max(min_, int(std::max<int64_t>(min_, int64_t(max_) - std::max(pageSize_ - 1, 0))));
    const int page = std::max(pageSize_, 1);
    int64_t position = position_;
    switch (LOWORD(message.WParam)) {
    case SB_LINEUP:
        --position;
        break;
    case SB_LINEDOWN:
        ++position;
        break;
    case SB_PAGEUP:
        position -= page;
        break;
    case SB_PAGEDOWN:
        position += page;
        break;
    case SB_TOP:
        position = min_;
        break;
    case SB_BOTTOM:
        position = last;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        if (!GetScrollInfo(Handle, SB_CTL, &si))
            return;
        position = si.nTrackPos;
        break;
    }
    default:
        return;
    }
    SetPosition(int(std::clamp<int64_t>(position, min_, last)));
}

void TScrollBar::Change()
{
    controls_private::Fire(OnChange, this);
}
