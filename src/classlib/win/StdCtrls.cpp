/*
 * Wraps the system's list box, combo box, scroll bar, edit and button windows as class-library
 * controls, with labels and group boxes drawn here. Settings live in fields while a control has no
 * window; CreateParams turns some into window styles and HandleCreated sends others once the
 * window exists. User actions come back as reflected CN_ messages, which ReflectedMessage turns
 * into change, click or scroll events. List and combo boxes reach their items through a string
 * list that moves from its own store to the window, and several controls use short-lived flags so
 * that one action is not told twice.
 */
#include "classlib/win/StdCtrls.h"

#include "classlib/win/ControlsPrivate.h"
#include "platform/Codepage.h"
#include "platform/Entryguard.h"

#include <algorithm>

#include <vector>

namespace {

// The fields are filled by position, so both tables must keep the same order: count, text, text
// length, add, insert, delete, reset, get data, set data, error value. With them one
// TListControlStrings serves both kinds of window.
const TCustomListControl::ItemMessages listBoxMessages{
    LB_GETCOUNT,     LB_GETTEXT,      LB_GETTEXTLEN,  LB_ADDSTRING,   LB_INSERTSTRING,
    LB_DELETESTRING, LB_RESETCONTENT, LB_GETITEMDATA, LB_SETITEMDATA, LB_ERR,
};
const TCustomListControl::ItemMessages comboBoxMessages{
    CB_GETCOUNT,     CB_GETLBTEXT,    CB_GETLBTEXTLEN, CB_ADDSTRING,   CB_INSERTSTRING,
    CB_DELETESTRING, CB_RESETCONTENT, CB_GETITEMDATA,  CB_SETITEMDATA, CB_ERR,
};

// A window of a system class, with the class's styles and a caption.
void SystemWindow(TCreateParams& params, const wchar_t* className, DWORD style, const AnsiString& caption)
{
    params.WinClassName = className;
    params.SystemClass = true;
    // The bits are added to those already there, so callers run the base's CreateParams first and
    // may add more afterwards.
    params.Style |= style;
    params.Caption = WideString(caption);
}

} // namespace

// Uses the index Add returns, not the count, because a sorted list may put the text anywhere.
// Should Add answer -1, as the list below does when the window refuses the text, its PutItemObject
// throws the index error instead of giving the object to another item.
int TListControlItems::AddObject(const AnsiString& text, TObject* object)
{
    const int index = Add(text);
    PutItemObject(index, object);
    return index;
}

// The items of a list or combo box, read from and written to its window (an item's object is its item
// data). Until the control has a window they are kept here, with the selection, and given to the
// window when it is made: filling a control on a hidden page makes no windows.
class TListControlStrings : public TListControlItems {
public:
    TListControlStrings(TCustomListControl* control, const TCustomListControl::ItemMessages& messages)
        : control_(control), m_(messages)
    {
    }

    // Asks the window for the length first, to size the buffer. An empty item and a failed request
    // both give an empty string; an index out of range throws.
    AnsiString Get(int index) const override
    {
        CheckIndex(index, GetCount());
        if (!control_->HandleAllocated())
            return pending_[size_t(index)].text;
        HWND window = control_->GetHandle();
        LRESULT length = SendMessageW(window, m_.getTextLen, WPARAM(index), 0);
        if (length == m_.error || length <= 0)
            return AnsiString();
        std::vector<wchar_t> buffer(size_t(length) + 1);
        auto target = reinterpret_cast<LPARAM>(buffer.data());
        LRESULT got = SendMessageW(window, m_.getText, WPARAM(index), target);
        if (got == m_.error || got < 0)
            return AnsiString();
        // The end is set at the shorter of the announced and the copied length, so it stays inside
        // the buffer: with 5 announced and 7 reported it is buffer[5], the last of 6 elements.
        buffer[size_t(std::min(got, length))] = 0;
        return AnsiString(platform::WideToAnsi(reinterpret_cast<const char16_t*>(buffer.data())));
    }

    // The message table has no request that changes a text, so the item is deleted and inserted
    // again at the same index, even in a sorted list. Deleting loses its object and the selection,
    // which is why both are read before and put back after.
    void Put(int index, const AnsiString& value) override
    {
        CheckIndex(index, GetCount());
        int selected = control_->GetItemIndex();
        TObject* object = GetItemObject(index);
        Delete(index);
        Insert(index, value);
        PutItemObject(index, object);
        if (selected == index)
            control_->SetItemIndex(index);
    }

    TObject* GetItemObject(int index) const override
    {
        CheckIndex(index, GetCount());
        if (!control_->HandleAllocated())
            return pending_[size_t(index)].object;
        LRESULT data = SendMessageW(control_->GetHandle(), m_.getItemData, WPARAM(index), 0);
        // The error value is -1, so data of that value could not be told from a failure; an item
        // without an object holds zero and gives null as well.
        return data == m_.error ? nullptr : reinterpret_cast<TObject*>(data);
    }

    void PutItemObject(int index, TObject* object) override
    {
        CheckIndex(index, GetCount());
        if (!control_->HandleAllocated())
            pending_[size_t(index)].object = object;
        else
            SendMessageW(control_->GetHandle(), m_.setItemData, WPARAM(index),
                         reinterpret_cast<LPARAM>(object));
    }

    // The other methods take their index limit from here. A failed count reads as an empty list,
    // so that Get, Put and Delete then refuse the index.
    int GetCount() const override
    {
        if (!control_->HandleAllocated())
            return int(pending_.size());
        LRESULT n = SendMessageW(control_->GetHandle(), m_.getCount, 0, 0);
        return n == m_.error || n < 0 ? 0 : int(n);
    }

    // An unsorted list takes the base's way. A sorted one with a window lets the window choose the
    // place and returns its answer, with a failure as -1; without a window the place is searched
    // for here, which presumes the kept items are already in order.
    int Add(const AnsiString& value) override
    {
        if (!control_->Sorted)
            return TStrings::Add(value);
        if (control_->HandleAllocated()) {
            std::wstring w = WideText(value);
            LRESULT at =
                SendMessageW(control_->GetHandle(), m_.addString, 0, reinterpret_cast<LPARAM>(w.c_str()));
            return at < 0 ? -1 : int(at);
        }
        // After the items that sort equal, as the window puts it.
        auto place = std::upper_bound(pending_.begin(), pending_.end(), value,
                                      [this](const AnsiString& text, const PendingItem& item) {
                                          return CompareStrings(text, item.text) < 0;
                                      });
        // With "a", "b", "b", "c" kept, adding "b" finds the place before "c", which is index 3.
        const int index = int(place - pending_.begin());
        Insert(index, value);
        return index;
    }

    // The count itself is a valid index here and appends, hence the limit of count + 1. The text
    // goes to exactly this place, in a sorted box too, since the insert messages do not sort.
    void Insert(int index, const AnsiString& value) override
    {
        int count = GetCount();
        CheckIndex(index, count + 1);
        if (!control_->HandleAllocated()) {
            pending_.insert(pending_.begin() + index, PendingItem{value, nullptr});
            // The selection follows its item: with item 2 selected, an insert at 1 or 2 makes it
            // 3. No selection, -1, is below the lowest valid index and stays.
            if (selected_ >= index)
                ++selected_;
            return;
        }
        std::wstring w = WideText(value);
        // -1 appends.
        WPARAM at = index == count ? WPARAM(-1) : WPARAM(index);
        SendMessageW(control_->GetHandle(), m_.insertString, at, reinterpret_cast<LPARAM>(w.c_str()));
    }

    void Delete(int index) override
    {
        CheckIndex(index, GetCount());
        if (!control_->HandleAllocated()) {
            pending_.erase(pending_.begin() + index);
            // Deleting the selected item leaves no selection; deleting one before it moves it
            // down, so selection 3 becomes 2 when item 1 goes.
            if (selected_ == index)
                selected_ = -1;
            else if (selected_ > index)
                --selected_;
            return;
        }
        SendMessageW(control_->GetHandle(), m_.deleteString, WPARAM(index), 0);
    }

    void Clear() override
    {
        if (!control_->HandleAllocated()) {
            pending_.clear();
            selected_ = -1;
            return;
        }
        SendMessageW(control_->GetHandle(), m_.resetContent, 0, 0);
    }

    // The selection while there is no window: -1 or an item's index.
    int PendingSelection() const { return selected_; }
    void SetPendingSelection(int index)
    {
        // Checked against the items kept now, so they have to be added before the selection is
        // set. An index past the end becomes -1 and is not remembered for items added later.
        selected_ = index >= 0 && index < int(pending_.size()) ? index : -1;
    }

    // The window was made: the items and the selection go into it. Returns the selection.
    int GiveToWindow()
    {
        HWND window = control_->GetHandle();
        // Put at the end with the insert message even in a sorted box, so that the items keep
        // their order and the kept selection still means the same item.
        for (const PendingItem& item : pending_) {
            std::wstring w = WideText(item.text);
            LRESULT at =
                SendMessageW(window, m_.insertString, WPARAM(-1), reinterpret_cast<LPARAM>(w.c_str()));
            // The object goes to the index the window answered, and an item the window refused
            // gets none. A null object needs no message, as the data of a new item is zero.
            if (item.object && at >= 0)
                SendMessageW(window, m_.setItemData, WPARAM(at), reinterpret_cast<LPARAM>(item.object));
        }
        pending_.clear();
        // Handed to the caller instead of being set here, because list and combo boxes select with
        // different messages.
        const int selected = selected_;
        selected_ = -1;
        return selected;
    }

private:
    TCustomListControl* control_;
    TCustomListControl::ItemMessages m_;
    struct PendingItem {
        AnsiString text;
        TObject* object;
    };
    // Filled while the control has no window. GiveToWindow empties it, and from then on the window
    // holds the items.
    std::vector<PendingItem> pending_;
    int selected_ = -1;

    // The limit is one past the highest index allowed: the count for an existing item, count + 1
    // for an insert.
    static void CheckIndex(int index, int limit)
    {
        if (index < 0 || index >= limit)
            throw EStringListError(AnsiString().sprintf("List index out of bounds (%d)", index));
    }
};

// ---------------------------------------------------------------------------------------------
// TCustomListControl

TCustomListControl::TCustomListControl(TComponent* owner, const ItemMessages& messages)
    : TWinControl(owner), Items(new TListControlStrings(this, messages)), Canvas(new TCanvas()),
      items_(Items), canvas_(Canvas)
{
    Color = clWindow;
}

TCustomListControl::~TCustomListControl() = default;

int TCustomListControl::PendingSelection() const
{
    // The cast holds because the constructor puts a TListControlStrings into Items.
    return static_cast<const TListControlStrings*>(Items)->PendingSelection();
}

// True means the index was kept and the caller is done; with a window the answer is false and the
// caller has to send its own message.
bool TCustomListControl::KeepSelection(int index)
{
    if (HandleAllocated())
        return false;
    static_cast<TListControlStrings*>(Items)->SetPendingSelection(index);
    return true;
}

void TCustomListControl::HandleCreated()
{
    TWinControl::HandleCreated();
    // The items go in before the selection is set, since the window cannot select an item it does
    // not have yet.
    const int selected = static_cast<TListControlStrings*>(Items)->GiveToWindow();
    if (selected >= 0)
        SetItemIndex(selected);
}

// Answers the two owner-draw requests, for an item's height and for its drawing, and leaves the
// rest to the base. A Result of TRUE tells the system that the request was handled.
void TCustomListControl::ReflectedMessage(TMessage& message)
{
    if (message.Msg == CN_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
        int height = ItemHeight;
        // A combo box's edit field (item -1) and the items of a fixed height take ItemHeight.
        if (VariableItemHeights() && measure->itemID != UINT(-1))
            MeasureItem(int(measure->itemID), height);
        // Brings ItemHeight, or what MeasureItem made of it, into the range taken here: 0 becomes
        // 1 and 300 becomes 255.
        measure->itemHeight = UINT(std::clamp(height, 1, 255));
        message.Result = TRUE;
        return;
    }
    if (message.Msg == CN_DRAWITEM) {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
        TOwnerDrawState state;
        if (draw->itemState & ODS_SELECTED)
            state << odSelected;
        if (draw->itemState & ODS_FOCUS)
            state << odFocused;
        controls_private::PaintOnCanvas(Canvas, draw->hDC, this, [&] {
            // The highlight colours are chosen before DrawItem, so that a handler and the default
            // drawing both start from them.
            if (state.Contains(odSelected)) {
                Canvas->Brush->Color = clHighlight;
                Canvas->Font->Color = clHighlightText;
            }
            const TRect rect = draw->rcItem;
            // An empty list with the focus draws no item, only the focus rectangle.
            if (int(draw->itemID) >= 0)
                DrawItem(int(draw->itemID), rect, state);
            else
                Canvas->FillRect(rect);
            // Drawn after the item, whose background would otherwise cover it.
            if (state.Contains(odFocused))
                DrawFocusRect(draw->hDC, &draw->rcItem);
        });
        message.Result = TRUE;
        return;
    }
    TWinControl::ReflectedMessage(message);
}

// A handler takes over the whole drawing, background included. The default fills the row with the
// brush chosen by the caller and starts the text 2 pixels in; an index past the items leaves just
// the background.
void TCustomListControl::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    Canvas->FillRect(Rect);
    if (Index < Items->Count)
        Canvas->TextOutA(Rect.left + 2, Rect.top, Items->Get(Index));
}

void TCustomListControl::MeasureItem(int Index, int& Height)
{
    controls_private::Fire(OnMeasureItem, this, Index, Height);
}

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
    // LBS_HASSTRINGS makes an owner-drawn list keep its texts, which Items reads back. LBS_NOTIFY
    // makes the box tell its parent of selections, and LBS_NOINTEGRALHEIGHT keeps the height given
    // instead of cutting it to whole rows.
    params.Style |= WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
    if (MultiSelect)
        params.Style |= LBS_EXTENDEDSEL;
    if (Sorted)
        params.Style |= LBS_SORT;
    if (Style == lbOwnerDrawFixed)
        params.Style |= LBS_OWNERDRAWFIXED;
    else if (Style == lbOwnerDrawVariable)
        params.Style |= LBS_OWNERDRAWVARIABLE;
}

void TCustomListBox::HandleCreated()
{
    // Given before the base puts the items in. Index 0 stands for the whole list in the fixed
    // style; a variable list asks for the height of each item through the measure message instead.
    if (Style == lbOwnerDrawFixed)
        SendMessageW(GetHandle(), LB_SETITEMHEIGHT, 0, std::clamp(ItemHeight, 1, 255));
    TCustomListControl::HandleCreated();
}

// Gives the item's place in client coordinates, or a default rectangle when the index has no item
// or the request fails.
TRect TCustomListBox::ItemRect(int index)
{
    RECT r{};
    // The system answers some indexes outside the items too.
    if (index < 0 || index >= Items->Count)
        return TRect();
    if (SendMessageW(GetHandle(), LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
        return TRect();
    return r;
}

int TCustomListBox::GetItemIndex()
{
    if (!HandleAllocated()) {
        // As the window would answer: the focus item of a list of several selected items is 0 until
        // it is set.
        const int kept = PendingSelection();
        return kept < 0 && MultiSelect ? 0 : kept;
    }
    HWND window = GetHandle();
    // Read from the window and not from MultiSelect, because the message has to suit the window as
    // it was made.
    bool multi = GetWindowLongPtrW(window, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    // In a list box of several selected items the item index is the one with the focus rectangle.
    LRESULT index = SendMessageW(window, multi ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? -1 : int(index);
}

void TCustomListBox::SetItemIndex(const int& index)
{
    if (KeepSelection(index))
        return;
    HWND window = GetHandle();
    bool multi = GetWindowLongPtrW(window, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    // With several selected items allowed, only the focus rectangle moves and the selected items
    // stay as they are. Otherwise the item is selected, and -1 clears the selection.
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

TCustomComboBox::~TCustomComboBox()
{
    // The field's keys must not reach an object that is going.
    ReleaseEditKeys();
}

void TCustomComboBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.WinClassName = L"COMBOBOX";
    params.SystemClass = true;
    params.Style |= WS_TABSTOP | WS_VSCROLL;
    // Only csDropDown gets an edit field. The other two styles show the picked item without one,
    // so EditWindow gives null for them and the key and text settings have nothing to act on.
    switch (Style) {
    case csDropDown:
        params.Style |= CBS_DROPDOWN | CBS_AUTOHSCROLL;
        break;
    case csDropDownList:
        params.Style |= CBS_DROPDOWNLIST;
        break;
    case csOwnerDrawFixed:
        // The items keep their texts: Items reads them back.
        params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
        break;
    }
    if (Sorted)
        params.Style |= CBS_SORT;
}

void TCustomComboBox::HandleCreated()
{
    // The measure message of an owner-drawn box comes while its window is being made, before the
    // window is known as ours: the heights are given once it is.
    if (Style == csOwnerDrawFixed) {
        // Index -1 is the field that shows the selection and 0 the rows of the list; the system
        // keeps the two heights apart.
        SendMessageW(GetHandle(), CB_SETITEMHEIGHT, WPARAM(-1), ItemHeight);
        SendMessageW(GetHandle(), CB_SETITEMHEIGHT, 0, ItemHeight);
    }
    TCustomListControl::HandleCreated();
    PushEditSettings();
    TakeEditKeys();
}

namespace {

// The combo box whose key events an edit field's keys fire, and the field's own procedure (kept while
// ours is in its chain, should another procedure have been put on top of ours).
const wchar_t* EditOwnerProp()
{
    return L"QlvnComboOfEdit";
}

const wchar_t* EditProcProp()
{
    return L"QlvnComboEditProc";
}

} // namespace

// Puts EditProcedure in front of the edit field's own procedure, so that keys typed into the field
// fire the combo box's key events. Releasing first drops a field taken earlier, as when the window
// has been made again.
void TCustomComboBox::TakeEditKeys()
{
    ReleaseEditKeys();
    const HWND edit = EditWindow();
    if (!edit)
        return;
    // A property still there means that our procedure is in the field's chain below another one.
    // Hooking again would store that upper procedure as the previous one, and the two would call
    // each other without end.
    if (!GetPropW(edit, EditProcProp())) {
        const LONG_PTR previous = GetWindowLongPtrW(edit, GWLP_WNDPROC);
        // Stored before the procedure is switched, since EditProcedure looks it up from its first
        // message on.
        SetPropW(edit, EditProcProp(), reinterpret_cast<HANDLE>(previous));
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProcedure));
    }
    SetPropW(edit, EditOwnerProp(), this);
    keyedEdit_ = edit;
}

void TCustomComboBox::ReleaseEditKeys() noexcept
{
    const HWND edit = keyedEdit_;
    // Cleared first, so that a second call, such as the destructor's after the field has gone,
    // finds nothing to do.
    keyedEdit_ = nullptr;
    if (!edit || !IsWindow(edit))
        return;
    // This cuts the field off from the object: EditProcedure then finds no box and passes the keys
    // on, even if it has to stay in the chain.
    RemovePropW(edit, EditOwnerProp());
    // The field's procedure goes back only while ours is the window's: one put on top of ours since
    // then still calls ours, which passes everything on.
    if (GetWindowLongPtrW(edit, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&EditProcedure)) {
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetPropW(edit, EditProcProp())));
        RemovePropW(edit, EditProcProp());
    }
}

LRESULT CALLBACK TCustomComboBox::EditProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Read before anything else: the handling of WM_NCDESTROY below removes the property, yet that
    // message must still reach the field's own procedure.
    const auto procedure = reinterpret_cast<WNDPROC>(GetPropW(window, EditProcProp()));
    TMessage message{msg, wParam, lParam, 0};
    const bool goesOn = platform::GuardEntry("TCustomComboBox::EditProcedure", true, [&] {
        auto* box = static_cast<TCustomComboBox*>(GetPropW(window, EditOwnerProp()));
        // A false from KeyEvents ends the message here with the result 0. Without a box the key
        // goes on to the field.
        if (controls_private::IsKeyEventMessage(msg))
            return !box || box->KeyEvents(message);
        if (msg == WM_NCDESTROY) {
            if (box)
                box->ReleaseEditKeys();
            RemovePropW(window, EditOwnerProp());
            RemovePropW(window, EditProcProp());
        }
        return true;
    });
    if (!goesOn)
        return 0;
    // The parameters come from message, which KeyEvents was given, and not from the arguments, so
    // that a key changed there reaches the field changed.
    return platform::GuardEntry("TCustomComboBox::EditProcedure", LRESULT(0), [&] {
        return procedure ? CallWindowProcW(procedure, window, msg, message.WParam, message.LParam)
                         : DefWindowProcW(window, msg, message.WParam, message.LParam);
    });
}

void TCustomComboBox::ReflectedMessage(TMessage& message)
{
    // Notifications of the box arrive as CN_COMMAND with their code in the high word. A pick and
    // an edit lead to Change, an opening list to OnDropDown; other codes go to the base.
    if (message.Msg != CN_COMMAND) {
        TCustomListControl::ReflectedMessage(message);
        return;
    }
    message.Result = 0;
    switch (HIWORD(message.WParam)) {
    case CBN_SELCHANGE: {
        // The system puts the picked item's text into the edit field only after telling of the pick:
        // the handlers see it already.
        const int index = GetItemIndex();
        if (Style == csDropDown && index >= 0) {
            // Should setting the text make the field report an edit, the flag holds that back, so
            // that one pick calls Change once. The flag is down again before the Change() below.
            showingPick_ = true;
            controls_private::AtExit done([this] { showingPick_ = false; });
            SetText(Items->Get(index));
        }
        Change();
        break;
    }
    case CBN_EDITCHANGE:
        if (!showingPick_)
            Change();
        break;
    case CBN_DROPDOWN:
        // The handler runs first, so a DropDownCount set there already counts for this opening.
        controls_private::Fire(OnDropDown, this);
        FitDropDown();
        break;
    default:
        TCustomListControl::ReflectedMessage(message);
        break;
    }
}

void TCustomComboBox::Change()
{
    controls_private::Fire(OnChange, this);
}

void TCustomComboBox::FitDropDown()
{
    // The system drops the list as far as the window's height reaches (and no further than its
    // items go): the height is made to hold DropDownCount items.
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(Handle, &info))
        return;
    const LRESULT itemHeight = SendMessageW(Handle, CB_GETITEMHEIGHT, 0, 0);
    if (itemHeight <= 0)
        return;
    const int closed = int(info.rcItem.bottom + info.rcItem.top); // the edit field and its frame
    const int rows = std::max(DropDownCount, 1);
    // Reckoned in 64 bits and capped, so that a huge DropDownCount cannot overflow. With rcItem
    // from 3 to 18 the closed part is 21, and 8 rows of 16 give 21 + 128 + 2 = 151. A count below
    // 1 is taken as one row.
    const int height = int(std::min<int64_t>(closed + int64_t(rows) * itemHeight + 2, 32767));
    RECT r;
    GetWindowRect(Handle, &r);
    // Only the height changes: the width is the present one, and the flags keep the place, the
    // window order and the activation.
    SetWindowPos(Handle, nullptr, 0, 0, r.right - r.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

bool TCustomComboBox::GetDroppedDown()
{
    return HandleAllocated() && SendMessageW(Handle, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(const bool& value)
{
    SendMessageW(Handle, CB_SHOWDROPDOWN, value, 0);
}

// Null without a window or without an edit field. For the styles that have none the system names
// the combo box itself as the item window, and treating that as the field would hook and restyle
// the wrong window.
HWND TCustomComboBox::EditWindow()
{
    if (!HandleAllocated())
        return nullptr;
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(Handle, &info) || info.hwndItem == Handle)
        return nullptr;
    return info.hwndItem;
}

void TCustomComboBox::PushEditSettings()
{
    if (!HandleAllocated())
        return;
    // A limit of 0 makes the system use its own largest length, so 0 stands for no limit.
    SendMessageW(Handle, CB_LIMITTEXT, WPARAM(maxLength_), 0);
    if (HWND edit = EditWindow()) {
        // Both case bits are cleared first, so that going from upper to lower case does not leave
        // the two set together. They act on what is typed from now on; text already there keeps
        // its case.
        LONG_PTR style = GetWindowLongPtrW(edit, GWL_STYLE) & ~LONG_PTR(ES_UPPERCASE | ES_LOWERCASE);
        if (charCase_ == ecUpperCase)
            style |= ES_UPPERCASE;
        else if (charCase_ == ecLowerCase)
            style |= ES_LOWERCASE;
        SetWindowLongPtrW(edit, GWL_STYLE, style);
    }
}

void TCustomComboBox::SetMaxLength(const int& value)
{
    // A negative length becomes 0. The field is kept even without a window, as HandleCreated
    // pushes the settings again.
    maxLength_ = std::max(value, 0);
    PushEditSettings();
}

void TCustomComboBox::SetCharCase(const TEditCharCase& value)
{
    charCase_ = value;
    PushEditSettings();
}

int TCustomComboBox::GetSelStart()
{
    DWORD start = 0;
    if (HandleAllocated())
        SendMessageW(Handle, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), 0);
    return int(start);
}

// The end is the position after the last selected character, so start 2 and end 5 give 3. Without
// a window both stay 0.
int TCustomComboBox::GetSelLength()
{
    DWORD start = 0, end = 0;
    if (HandleAllocated())
        SendMessageW(Handle, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return int(end - start);
}

void TCustomComboBox::SetSelStart(const int& value)
{
    // As in an edit field: the selection shrinks to the caret at the new start.
    SendMessageW(Handle, CB_SETEDITSEL, 0, MAKELPARAM(value, value));
}

void TCustomComboBox::SetSelLength(const int& value)
{
    // The start stays and the end moves: from start 3, a length of 4 selects from 3 to 7. A
    // negative length counts as 0 and leaves just the caret.
    const int start = GetSelStart();
    SendMessageW(Handle, CB_SETEDITSEL, 0, MAKELPARAM(start, start + std::max(value, 0)));
}

int TCustomComboBox::GetItemIndex()
{
    if (!HandleAllocated())
        return PendingSelection();
    LRESULT index = SendMessageW(GetHandle(), CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -1 : int(index);
}

void TCustomComboBox::SetItemIndex(const int& index)
{
    if (KeepSelection(index))
        return;
    // An index of -1 clears the selection and the text of the edit field. The system sends no
    // CBN_SELCHANGE for this message, so a selection made by the program does not come back as a
    // pick.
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
    // Width and height change places below, so a bar of 121 by 17 becomes one of 17 by 121.
    kind_ = kind;
    // The long side goes with the kind; a component stream gives the bounds of the kind itself.
    if (!ComponentState.Contains(csLoading))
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
    // A new window knows nothing of the range, page and position kept in the fields, so they are
    // sent once it exists.
    PushParams();
}

void TScrollBar::SetParams(int min, int max, int position, int pageSize)
{
    // The range is put in order first, because clamp needs a lower bound not above the upper one:
    // min 10 with max 5 becomes 10 to 10, and the position 10. A negative page becomes 0.
    max = std::max(max, min);
    position = std::clamp(position, min, max);
    pageSize = std::max(pageSize, 0);
    // Compared before the field is overwritten. Change comes last, so that its handler sees the
    // new values, and it is left out when only the range or the page differs.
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
    // All three go in one call: sent apart, a new position could be cut to the window's old range.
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
    const UINT code = LOWORD(message.WParam);
    // Codes beyond the system's last one are dropped, so that the cast to TScrollCode below gets a
    // known code.
    if (code > SB_ENDSCROLL)
        return;
    // The last position the box can take shows the last PageSize positions.
    const int last = std::max(min_, int(std::max<int64_t>(min_, int64_t(max_) - std::max(pageSize_ - 1, 0))));
    // With a range of 0 to 100 and a page of 10, last is 91, where the box covers 91 to 100; with
    // a page of 0 it is 100. Paging still has to move then, so its step is at least 1.
    const int page = std::max(pageSize_, 1);
    // Held in 64 bits, so that a step from either end of the int range cannot overflow before the
    // clamp.
    int64_t position = position_;
    switch (code) {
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
        // Asked from the window because the message itself carries just 16 bits of the position.
        si.fMask = SIF_TRACKPOS;
        if (!GetScrollInfo(Handle, SB_CTL, &si))
            return;
        position = si.nTrackPos;
        break;
    }
    default: // SB_ENDSCROLL: the position stays
        break;
    }
    // The system's codes are the class library's scroll codes, in the same order.
    int scrollPos = int(std::clamp<int64_t>(position, min_, last));
    // The handler hears of the scroll before the position is set, and also when it stays the same,
    // as at the ends or for SB_ENDSCROLL.
    controls_private::Fire(OnScroll, this, TScrollCode(code), scrollPos);
    SetPosition(scrollPos);
}

void TScrollBar::Change()
{
    controls_private::Fire(OnChange, this);
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 65, 17);
    // The font can be changed without going through a setter of the label, so the font reports it
    // and the label is measured and painted again.
    GetFont()->OnChange = [this] { Changed(); };
}

// For changes that can alter the size of the text. Setters that alter only its look or place
// inside the label call Invalidate alone.
void TLabel::Changed()
{
    AdjustBounds();
    Invalidate();
}

void TLabel::SetCaption(const AnsiString& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    Changed();
}

void TLabel::SetTransparent(const bool& value)
{
    if (value == transparent_)
        return;
    transparent_ = value;
    Invalidate();
}

void TLabel::SetAutoSize(const bool& value)
{
    if (value == autoSize_)
        return;
    autoSize_ = value;
    // Switching it on fits the label at once; switching it off leaves the bounds as they are,
    // since AdjustBounds then returns early.
    Changed();
}

void TLabel::SetAlignment(const TAlignment& value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    Invalidate();
}

void TLabel::SetLayout(const TTextLayout& value)
{
    if (value == layout_)
        return;
    layout_ = value;
    Invalidate();
}

void TLabel::SetWordWrap(const bool& value)
{
    if (value == wordWrap_)
        return;
    wordWrap_ = value;
    Changed();
}

// Shared by AdjustBounds and Paint, so that the text is measured with the same line breaks and
// tabs it is drawn with. DT_NOPREFIX shows an ampersand as it stands.
UINT TLabel::TextFormat() const
{
    UINT format = DT_EXPANDTABS | DT_NOPREFIX | (wordWrap_ ? DT_WORDBREAK : 0);
    if (alignment_ == taCenter)
        format |= DT_CENTER;
    else if (alignment_ == taRightJustify)
        format |= DT_RIGHT;
    return format;
}

void TLabel::AdjustBounds()
{
    if (!autoSize_)
        return;
    // No text still takes one line.
    const std::wstring text = caption_.IsEmpty() ? std::wstring(L" ") : WideText(caption_);
    // With word wrap the width is given and the height is measured. Without it the width starts at
    // 0 and DT_CALCRECT widens it to the longest line.
    RECT r{0, 0, wordWrap_ ? GetWidth() : 0, 0};
    // Measured on a memory context of the screen's kind: the same metrics as on the screen, without
    // asking the system for the screen's own context.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetFont()->Handle);
    DrawTextW(dc, text.c_str(), int(text.size()), &r, TextFormat() | DT_CALCRECT);
    // The old font goes back before the context is deleted, so that the label's font is not left
    // selected in it.
    SelectObject(dc, old);
    DeleteDC(dc);
    const int width = wordWrap_ ? GetWidth() : int(r.right);
    // Right-justified text keeps its right edge: at left 100, a width going from 65 to 40 moves
    // the label to left 125.
    const int left = alignment_ == taRightJustify ? GetLeft() + GetWidth() - width : GetLeft();
    SetBounds(left, GetTop(), width, int(r.bottom));
}

void TLabel::Paint()
{
    const TRect client(0, 0, GetWidth(), GetHeight());
    if (!transparent_)
        Canvas->FillRect(client);
    if (caption_.IsEmpty())
        return;
    const std::wstring text = WideText(caption_);
    // Cleared only after the fill above, which needs the brush; the letters are then drawn without
    // a background of their own.
    Canvas->Brush->Style = bsClear;
    Canvas->TextWidth(AnsiString()); // puts the font and its colour into the device context
    HDC dc = Canvas->Handle;
    RECT r = client;
    if (layout_ != tlTop) {
        RECT measured = client;
        DrawTextW(dc, text.c_str(), int(text.size()), &measured, TextFormat() | DT_CALCRECT);
        // In a height of 50, text 16 high leaves a room of 34: centred text starts at 17, bottom
        // text at 34. Text taller than the label makes the room negative and starts above the top
        // edge.
        const int room = client.Height() - int(measured.bottom - measured.top);
        r.top += layout_ == tlCenter ? room / 2 : room;
    }
    DrawTextW(dc, text.c_str(), int(text.size()), &r, TextFormat());
}

// ---------------------------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TComponent* owner) : TWinControl(owner)
{
    Color = clWindow;
    SetBounds(0, 0, 121, 21);
}

void TEdit::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    SystemWindow(params, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, AnsiString());
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TEdit::HandleCreated()
{
    TWinControl::HandleCreated();
    // The fields hold what was set before there was a window. A limit of 0 again means the
    // system's largest length.
    SendMessageW(Handle, EM_SETLIMITTEXT, WPARAM(maxLength_), 0);
    SendMessageW(Handle, EM_SETREADONLY, readOnly_, 0);
}

void TEdit::SetMaxLength(const int& value)
{
    maxLength_ = std::max(value, 0);
    if (HandleAllocated())
        SendMessageW(Handle, EM_SETLIMITTEXT, WPARAM(maxLength_), 0);
}

void TEdit::SetReadOnly(const bool& value)
{
    readOnly_ = value;
    if (HandleAllocated())
        SendMessageW(Handle, EM_SETREADONLY, readOnly_, 0);
}

void TEdit::ReflectedMessage(TMessage& message)
{
    // The system sends EN_CHANGE for text set by the program as well as for typed text, so Change
    // runs for both.
    if (message.Msg == CN_COMMAND && HIWORD(message.WParam) == EN_CHANGE) {
        Change();
        message.Result = 0;
        return;
    }
    TWinControl::ReflectedMessage(message);
}

void TEdit::Change()
{
    controls_private::Fire(OnChange, this);
}

// ---------------------------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 97, 17);
}

void TCheckBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    SystemWindow(params, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, caption_);
}

void TCheckBox::HandleCreated()
{
    TWinControl::HandleCreated();
    SendMessageW(Handle, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::SetCaption(const AnsiString& value)
{
    // Kept in the field as well, because CreateParams takes the caption from there when the window
    // is made.
    caption_ = value;
    if (HandleAllocated())
        SetText(value);
}

// While there is a window its state counts, and it is copied into checked_, so that the last state
// read is still known when there is none.
bool TCheckBox::GetChecked()
{
    if (HandleAllocated())
        checked_ = SendMessageW(Handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return checked_;
}

void TCheckBox::SetChecked(const bool& value)
{
    // GetChecked first brings checked_ up to date with the window, so the comparison is with what
    // the box shows now.
    if (value == GetChecked())
        return;
    checked_ = value;
    if (HandleAllocated())
        SendMessageW(Handle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    // BM_SETCHECK brings no BN_CLICKED, so the click of a change made by the program is fired from
    // here.
    Toggled();
}

// Opens Click for this one call. A change by the program and a click by the user both come through
// here, while a bare call of Click does nothing.
void TCheckBox::Toggled()
{
    toggled_ = true;
    controls_private::AtExit done([this] { toggled_ = false; });
    Click();
}

void TCheckBox::Click()
{
    // A release of the mouse on the box is told by the system's BN_CLICKED, as is the space key.
    if (toggled_)
        TWinControl::Click();
}

void TCheckBox::ReflectedMessage(TMessage& message)
{
    if (message.Msg == CN_COMMAND && HIWORD(message.WParam) == BN_CLICKED) {
        // The system has checked or cleared the box already.
        GetChecked();
        Toggled();
        message.Result = 0;
        return;
    }
    TWinControl::ReflectedMessage(message);
}

// ---------------------------------------------------------------------------------------------
// TRadioGroup

// One radio button of a group: tells the group of its click.
class TRadioGroupButton : public TWinControl {
public:
    TRadioGroupButton(TRadioGroup* group, const AnsiString& caption) : TWinControl(group), group_(group)
    {
        caption_ = caption;
    }

protected:
    void CreateParams(TCreateParams& params) override
    {
        TWinControl::CreateParams(params);
        // Not the automatic kind: a click leaves the marks alone, and the group sets them in
        // ShowChecks once it has the new index.
        SystemWindow(params, L"BUTTON", BS_RADIOBUTTON, caption_);
    }
    void ReflectedMessage(TMessage& message) override
    {
        if (message.Msg == CN_COMMAND && HIWORD(message.WParam) == BN_CLICKED) {
            group_->ButtonClicked(this);
            message.Result = 0;
            return;
        }
        TWinControl::ReflectedMessage(message);
    }

private:
    TRadioGroup* group_;
    AnsiString caption_;
};

// The items of a radio group: a list whose every change makes the group's buttons again.
class TRadioGroupItems : public TStringList {
public:
    explicit TRadioGroupItems(TRadioGroup* group) : group_(group) {}

    void Put(int index, const AnsiString& value) override
    {
        // The list is changed first in this and the following methods, because MakeButtons reads
        // the items anew.
        TStringList::Put(index, value);
        group_->MakeButtons();
    }
    void Insert(int index, const AnsiString& value) override
    {
        TStringList::Insert(index, value);
        group_->MakeButtons();
    }
    int Add(const AnsiString& value) override
    {
        const int index = TStringList::Add(value);
        group_->MakeButtons();
        return index;
    }
    void Delete(int index) override
    {
        TStringList::Delete(index);
        group_->MakeButtons();
    }
    void Clear() override
    {
        TStringList::Clear();
        group_->MakeButtons();
    }

private:
    TRadioGroup* group_;
};

TRadioGroup::TRadioGroup(TComponent* owner)
    : TWinControl(owner), Items(new TRadioGroupItems(this)), items_(Items)
{
    SetBounds(0, 0, 185, 105);
}

TRadioGroup::~TRadioGroup()
{
    // The buttons go with the window, before the items they show.
    DestroyHandle();
}

void TRadioGroup::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    SystemWindow(params, L"BUTTON", BS_GROUPBOX, caption_);
}

void TRadioGroup::SetCaption(const AnsiString& value)
{
    caption_ = value;
    if (HandleAllocated())
        SetText(value);
}

void TRadioGroup::SetColumns(const int& value)
{
    columns_ = std::max(value, 1);
    Realign();
}

// Deletes the old buttons and makes one for each item in the items' order, so that a button's
// place in buttons_ is its item index. ShowChecks and ButtonClicked count on that.
void TRadioGroup::MakeButtons()
{
    for (TRadioGroupButton* button : buttons_)
        delete button;
    buttons_.clear();
    const int count = Items->Count;
    for (int i = 0; i < count; ++i) {
        auto* button = new TRadioGroupButton(this, Items->Get(i));
        buttons_.push_back(button);
        button->Parent = this;
    }
    // An index that has lost its item is dropped without a click: with item 2 of three chosen,
    // deleting one leaves a count of 2 and gives -1.
    if (itemIndex_ >= count)
        itemIndex_ = -1;
    Realign();
    ShowChecks();
}

void TRadioGroup::HandleCreated()
{
    TWinControl::HandleCreated();
    ShowChecks();
}

// Marks or clears the buttons that have windows from itemIndex_, which is the group's record of
// the choice; -1 clears them all.
void TRadioGroup::ShowChecks()
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->HandleAllocated())
            SendMessageW(buttons_[i]->Handle, BM_SETCHECK, int(i) == itemIndex_ ? BST_CHECKED : BST_UNCHECKED,
                         0);
}

void TRadioGroup::AlignControls(TRect& rect)
{
    TWinControl::AlignControls(rect);
    if (buttons_.empty())
        return;
    // Below the caption's line, the rows share the height and the columns the width.
    const int top = std::abs(int(GetFont()->Height)) + 4;
    // Rounded up: 7 buttons in 3 columns need (7 + 2) / 3 = 3 rows. With at least one button there
    // is at least one row to divide the height by, and SetColumns lets no value below 1 into
    // columns_.
    const int rows = (int(buttons_.size()) + columns_ - 1) / columns_;
    // A group too small for its margins gives buttons of size 0, not a negative one.
    const int width = std::max((GetWidth() - 16) / columns_, 0);
    const int height = std::max((GetHeight() - top - 4) / rows, 0);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // The buttons run down the columns: with 3 rows, button 4 lands in column 1, row 1.
        const int column = int(i) / rows, row = int(i) % rows;
        buttons_[i]->SetBounds(8 + column * width, top + row * height, width, height);
    }
}

void TRadioGroup::SetItemIndex(const int& value)
{
    // Checked against the buttons, so the items have to be there before one is chosen; an index
    // without a button clears the choice. Choosing the same index again fires no click.
    const int index = value >= 0 && value < int(buttons_.size()) ? value : -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    ShowChecks();
    Click();
}

void TRadioGroup::ButtonClicked(TRadioGroupButton* button)
{
    auto it = std::find(buttons_.begin(), buttons_.end(), button);
    if (it != buttons_.end())
        SetItemIndex(int(it - buttons_.begin()));
}

// ---------------------------------------------------------------------------------------------
// TRadioButton

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // Not the automatic kind: the system's would clear buttons of other objects in the same group.
    SystemWindow(params, L"BUTTON", WS_TABSTOP | BS_RADIOBUTTON, caption_);
}

void TRadioButton::HandleCreated()
{
    TWinControl::HandleCreated();
    SendMessageW(Handle, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetCaption(const AnsiString& value)
{
    caption_ = value;
    if (HandleAllocated())
        SetText(value);
}

void TRadioButton::SetChecked(const bool& value)
{
    // A click on a button already checked ends here, so it fires no event.
    if (value == checked_)
        return;
    checked_ = value;
    if (HandleAllocated())
        SendMessageW(Handle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    // Unchecking fires no click and leaves the siblings alone, which also ends the calls made on
    // them below.
    if (!value)
        return;
    if (TWinControl* parent = GetParent()) {
        for (int i = 0; i < parent->GetControlCount(); ++i) {
            // The buttons that exclude each other are those directly on the same parent; other
            // kinds of control give null here and are passed over.
            auto* other = dynamic_cast<TRadioButton*>(parent->GetControl(i));
            if (other && other != this)
                other->SetChecked(false);
        }
    }
    checking_ = true;
    controls_private::AtExit done([this] { checking_ = false; });
    Click();
}

// Lets a click through only while SetChecked is switching the button on, so that one press of the
// mouse is not told a second time.
void TRadioButton::Click()
{
    if (checking_)
        TWinControl::Click();
}

void TRadioButton::ReflectedMessage(TMessage& message)
{
    if (message.Msg == CN_COMMAND && HIWORD(message.WParam) == BN_CLICKED) {
        SetChecked(true);
        message.Result = 0;
        return;
    }
    TWinControl::ReflectedMessage(message);
}

// ---------------------------------------------------------------------------------------------
// TGroupBox

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::SetCaption(const AnsiString& value)
{
    caption_ = value;
    Invalidate();
}

void TGroupBox::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = Color;
    TRect all = ClientRect;
    Canvas->FillRect(all);
    const int textHeight = Canvas->TextHeight(AnsiString("0"));
    // The top edge runs through the middle of the caption's line: with a text height of 13 it lies
    // at 6.
    RECT frame{0, textHeight / 2, Width, Height};
    DrawEdge(Canvas->Handle, &frame, EDGE_ETCHED, BF_RECT);
    if (caption_.IsEmpty())
        return;
    // The caption interrupts the top edge, on the control's colour.
    Canvas->Brush->Style = bsSolid;
    Canvas->TextOutA(8, 0, caption_);
}

void TGroupBox::AlignControls(TRect& rect)
{
    // Without a window to measure on, 13 is taken as the height of the caption's line. With that
    // height, a rectangle from 0, 0 to 185, 105 leaves 2, 15 to 183, 103 for the controls inside.
    const int textHeight = HandleAllocated() ? Canvas->TextHeight(AnsiString("0")) : 13;
    rect.top += textHeight;
    InflateRect(&rect, -2, -2);
    TCustomControl::AlignControls(rect);
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 75, 25);
}

void TButton::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    SystemWindow(params, L"BUTTON", WS_TABSTOP | (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), caption_);
}

void TButton::SetCaption(const AnsiString& value)
{
    caption_ = value;
    if (HandleAllocated())
        SetText(value);
}

void TButton::SetDefault(const bool& value)
{
    if (value == default_)
        return;
    default_ = value;
    // Without a window the field is enough, as CreateParams picks the style from it. TRUE makes
    // the button redraw at once.
    if (HandleAllocated())
        SendMessageW(Handle, BM_SETSTYLE, default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click()
{
    // The base's own click of a press and release: the system tells the same click with BN_CLICKED.
    if (inMouseMessage_ && !notified_)
        return;
    // The form hears of the result before OnClick, which may free the button.
    if (modalResult_ != mrNone) {
        // Climbs to the outermost parent, since the button may sit on controls nested inside the
        // form.
        TWinControl* form = GetParent();
        while (form && form->GetParent())
            form = form->GetParent();
        if (form && form->HandleAllocated())
            SendMessageW(form->Handle, CM_MODALRESULT, WPARAM(modalResult_), 0);
    }
    TWinControl::Click();
}

// A release of the mouse can reach Click both from the base's mouse handling and from BN_CLICKED.
// The flag marks the time in which the base's call is passed over; a Click called by the program
// outside it goes through.
void TButton::MouseMessage(TMessage& message)
{
    // The former value is put back, not false, because a handler may cause another mouse message
    // inside this one.
    const bool outer = inMouseMessage_;
    inMouseMessage_ = true;
    controls_private::AtExit done([this, outer] { inMouseMessage_ = outer; });
    TWinControl::MouseMessage(message);
}

void TButton::ReflectedMessage(TMessage& message)
{
    if (message.Msg == CN_COMMAND && HIWORD(message.WParam) == BN_CLICKED) {
        const bool outer = notified_;
        // Set around Click so that the notification passes the test there even when it arrives in
        // the middle of a mouse message.
        notified_ = true;
        controls_private::AtExit done([this, outer] { notified_ = outer; });
        Click();
        message.Result = 0;
        return;
    }
    TWinControl::ReflectedMessage(message);
}
