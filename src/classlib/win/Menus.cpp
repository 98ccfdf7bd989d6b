#include "classlib/win/Menus.h"

#include "classlib/win/Published.h"

#include <algorithm>
#include <memory>
#include <type_traits>

// A menu being shown on this thread: its items by command id (id - 1), null once an item is freed.
struct TShownMenu {
    TPopupMenu* menu;
    std::vector<TMenuItem*> items;
    TShownMenu* outer; // a menu shown from within this one's handlers
};

namespace {

thread_local TShownMenu* shownMenus = nullptr;

// The window that owns a menu while it is up, when the caller has none on this thread.
class TMenuOwnerWindow : public TWinControl {
public:
    TMenuOwnerWindow() : TWinControl(nullptr) { Visible = false; }

protected:
    void CreateParams(TCreateParams& params) override
    {
        TWinControl::CreateParams(params);
        params.Style = WS_POPUP;
        params.Width = params.Height = 0;
    }
};

// The window of the control (or of the control's parent, for one without a window), when it is on
// this thread.
HWND WindowOnThisThread(TComponent* component)
{
    auto* control = dynamic_cast<TControl*>(component);
    while (control && !dynamic_cast<TWinControl*>(control))
        control = control->GetParent();
    auto* windowed = static_cast<TWinControl*>(control);
    if (!windowed || !windowed->HandleAllocated())
        return nullptr;
    HWND window = windowed->Handle;
    return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() ? window : nullptr;
}

// Canvases over device contexts they do not own: released when they go.
class TBorrowedCanvas : public TCanvas {
public:
    explicit TBorrowedCanvas(HDC dc) { Handle = dc; }
    ~TBorrowedCanvas() override { Handle = nullptr; }
};

void MeasureItem(TMenuItem* item, MEASUREITEMSTRUCT& measure)
{
    HDC dc = GetDC(nullptr);
    int width = 0, height = 0;
    {
        TBorrowedCanvas canvas(dc);
        if (item->OnMeasureItem) {
            item->OnMeasureItem(item, &canvas, width, height);
        } else {
            if (item->Default)
                canvas.Font->Style = TFontStyles() << fsBold;
            width = canvas.TextWidth(item->Caption) + 2 * GetSystemMetrics(SM_CXMENUCHECK);
            height = canvas.TextHeight(item->Caption) + 4;
        }
    }
    ReleaseDC(nullptr, dc);
    measure.itemWidth = UINT(std::max(width, 0));
    measure.itemHeight = UINT(std::max(height, 0));
}

void DrawItem(TMenuItem* item, const DRAWITEMSTRUCT& draw)
{
    TOwnerDrawState state;
    const std::pair<UINT, TOwnerDrawStateItem> map[] = {{ODS_SELECTED, odSelected}, {ODS_GRAYED, odGrayed},
                                                        {ODS_DISABLED, odDisabled}, {ODS_CHECKED, odChecked},
                                                        {ODS_FOCUS, odFocused},     {ODS_DEFAULT, odDefault}};
    for (const auto& [flag, member] : map)
        if (draw.itemState & flag)
            state << member;
    const bool selected = state.Contains(odSelected);
    const int saved = SaveDC(draw.hDC);
    {
        TBorrowedCanvas canvas(draw.hDC);
        const TRect rect(draw.rcItem);
        if (item->OnAdvancedDrawItem) {
            item->OnAdvancedDrawItem(item, &canvas, rect, state);
        } else if (item->OnDrawItem) {
            item->OnDrawItem(item, &canvas, rect, selected);
        } else {
            canvas.Brush->Color = TColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
            canvas.FillRect(rect);
            const bool disabled = state.Contains(odDisabled) || state.Contains(odGrayed);
            canvas.Font->Color = TColor(GetSysColor(disabled   ? COLOR_GRAYTEXT
                                                    : selected ? COLOR_HIGHLIGHTTEXT
                                                               : COLOR_MENUTEXT));
            if (item->Default)
                canvas.Font->Style = TFontStyles() << fsBold;
            const int check = GetSystemMetrics(SM_CXMENUCHECK);
            if (item->Checked) {
                RECT mark{rect.left, rect.top, rect.left + check, rect.bottom};
                DrawFrameControl(draw.hDC, &mark, DFC_MENU, DFCS_MENUCHECK);
            }
            canvas.Brush->Style = bsClear;
            canvas.TextOutA(rect.left + check, rect.top + 2, item->Caption);
        }
    }
    RestoreDC(draw.hDC, saved);
}

// Appends the visible sub-items of the item to the menu, numbering the commands in ids.
void Build(HMENU menu, TMenuItem* parent, bool ownerDraw, bool literal, std::vector<TMenuItem*>& ids)
{
    for (int i = 0; i < parent->GetCount(); ++i) {
        TMenuItem* item = parent->GetItem(i);
        if (!item->Visible)
            continue;
        if (item->IsLine()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        ids.push_back(item);
        UINT_PTR id = ids.size();
        UINT flags = ownerDraw ? MF_OWNERDRAW : MF_STRING;
        if (item->Checked)
            flags |= MF_CHECKED;
        if (!item->Enabled)
            flags |= MF_GRAYED;
        if (item->GetCount() > 0) {
            HMENU sub = CreatePopupMenu();
            Build(sub, item, ownerDraw, literal, ids);
            flags |= MF_POPUP;
            id = reinterpret_cast<UINT_PTR>(sub);
        }
        // An owner-drawn item carries the item's address: a value handed out here and compared,
        // never read through, when it comes back.
        std::wstring caption = WideText(item->Caption);
        if (literal)
            for (size_t at = caption.find(L'&'); at != std::wstring::npos; at = caption.find(L'&', at + 2))
                caption.insert(at, 1, L'&');
        AppendMenuW(menu, flags, id, ownerDraw ? reinterpret_cast<LPCWSTR>(item) : caption.c_str());
        if (item->Default)
            SetMenuDefaultItem(menu, UINT(GetMenuItemCount(menu) - 1), TRUE);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

const TPublishedTable& TMenuItem::ClassPublished()
{
    using P = TPublish<TMenuItem>;
    static const TPublishedProp props[] = {
        P::Str<[](TMenuItem& m) { return m.Caption; },
               [](TMenuItem& m, const AnsiString& v) { m.Caption = v; }>("Caption")
            .Default(""),
        P::Bool<[](TMenuItem& m) { return m.Checked; }, [](TMenuItem& m, bool v) { m.Checked = v; }>(
            "Checked")
            .Default(false),
        P::Bool<[](TMenuItem& m) { return m.Default; }, [](TMenuItem& m, bool v) { m.Default = v; }>(
            "Default")
            .Default(false),
        P::Bool<[](TMenuItem& m) { return m.Enabled; }, [](TMenuItem& m, bool v) { m.Enabled = v; }>(
            "Enabled")
            .Default(true),
        P::Bool<[](TMenuItem& m) { return m.Visible; }, [](TMenuItem& m, bool v) { m.Visible = v; }>(
            "Visible")
            .Default(true),
    };
    static const TPublishedTable table{"TMenuItem", &TComponent::ClassPublished, props};
    return table;
}

TMenuItem::~TMenuItem()
{
    // A menu on screen forgets the item.
    for (TShownMenu* s = shownMenus; s; s = s->outer)
        std::replace(s->items.begin(), s->items.end(), this, static_cast<TMenuItem*>(nullptr));
    Clear();
    if (parent_)
        parent_->Remove(this);
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(GetCount(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item == this)
        return;
    for (TMenuItem* p = parent_; p; p = p->parent_)
        if (p == item)
            return; // an item cannot sit inside itself
    if (item->parent_)
        item->parent_->Remove(item);
    index = std::clamp(index, 0, GetCount());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item->parent_ = nullptr;
}

void TMenuItem::Clear()
{
    while (!items_.empty())
        delete items_.back(); // leaves the list itself
}

TMenuItem* TMenuItem::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? items_[size_t(index)] : nullptr;
}

int TMenuItem::GetMenuIndex() const
{
    if (!parent_)
        return -1;
    const auto& list = parent_->items_;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

void TMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), Items(new TMenuItem(nullptr)) {}

TPopupMenu::~TPopupMenu()
{
    if (shown_) {
        // Freed by a handler while it is up: the menu closes and Popup comes back to nothing.
        shown_->menu = nullptr;
        EndMenu();
    }
    delete Items;
}

void TPopupMenu::Popup(int x, int y)
{
    if (OnPopup)
        OnPopup(this);
    TShownMenu shown{this, {}, shownMenus};
    // The owner window first: making it may throw, and the menu must not be left behind then.
    std::unique_ptr<TMenuOwnerWindow> ownWindow;
    HWND owner = WindowOnThisThread(PopupComponent);
    if (!owner) {
        ownWindow = std::make_unique<TMenuOwnerWindow>();
        owner = ownWindow->Handle;
    }
    // Destroyed (with its sub-menus) however this call ends.
    std::unique_ptr<std::remove_pointer_t<HMENU>, decltype(&DestroyMenu)> menu(CreatePopupMenu(),
                                                                               &DestroyMenu);
    if (!menu)
        return;
    Build(menu.get(), Items, OwnerDraw, AutoHotkeys == maManual, shown.items);
    shownMenus = &shown;
    shown_ = &shown;
    const UINT chosen = UINT(
        TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr));
    shownMenus = shown.outer;
    menu.reset();
    if (!shown.menu)
        return; // this object is gone
    shown_ = nullptr;
    // The menu closes properly only when the owner gets a message after it.
    if (!ownWindow)
        PostMessageW(owner, WM_NULL, 0, 0);
    ownWindow.reset();
    if (chosen >= 1 && chosen <= shown.items.size() && shown.items[chosen - 1])
        shown.items[chosen - 1]->Click();
}

bool TPopupMenu::OwnerDrawMessage(TMessage& message)
{
    // The record comes from the system (it carries menu records between processes itself); the item
    // data in it is taken only when it is an item of a menu this thread is showing.
    auto shownItem = [](ULONG_PTR data) -> TMenuItem* {
        for (TShownMenu* s = shownMenus; s; s = s->outer)
            for (TMenuItem* item : s->items)
                if (item && reinterpret_cast<ULONG_PTR>(item) == data)
                    return item;
        return nullptr;
    };
    if (message.Msg == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
        if (measure->CtlType != ODT_MENU)
            return false;
        TMenuItem* item = shownItem(measure->itemData);
        if (!item)
            return false;
        MeasureItem(item, *measure);
        message.Result = TRUE;
        return true;
    }
    if (message.Msg == WM_DRAWITEM) {
        auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
        if (draw->CtlType != ODT_MENU)
            return false;
        TMenuItem* item = shownItem(draw->itemData);
        if (!item)
            return false;
        DrawItem(item, *draw);
        message.Result = TRUE;
        return true;
    }
    return false;
}
