#include "classlib/win/Menus.h"

namespace {

// A canvas over a device context it does not own.
class TBorrowedCanvas : public TCanvas {
public:
    explicit TBorrowedCanvas(HDC dc) { Handle = dc; }
    ~TBorrowedCanvas() override { ReleaseHandle(); }
};

} // namespace

TPopupMenu::~TPopupMenu()
{
    if (shown_)
        DestroyMenu(shown_);
}

TMenuItem* TPopupMenu::Add(const AnsiString& name, const AnsiString& caption)
{
    items_.push_back(std::make_unique<TMenuItem>());
    items_.back()->Name = name;
    items_.back()->Caption = caption;
    return items_.back().get();
}

TMenuItem* TPopupMenu::ItemOf(ULONG_PTR data) const
{
    for (const auto& item : items_)
        if (ULONG_PTR(item.get()) == data)
            return item.get();
    return nullptr;
}

void TPopupMenu::Popup(HWND owner, int x, int y)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    UINT id = 1;
    for (const auto& item : items_) {
        const UINT index = id++;
        if (!item->Visible)
            continue;
        UINT flags = item->IsSeparator() ? MF_SEPARATOR : MF_STRING;
        if (OwnerDraw && !item->IsSeparator())
            flags = MF_OWNERDRAW;
        if (flags == MF_OWNERDRAW)
            AppendMenuA(menu, flags, index, reinterpret_cast<const char*>(item.get()));
        else
            AppendMenuA(menu, flags, index, item->Caption.c_str());
    }
    shown_ = menu;
    const UINT chosen =
        UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr));
    shown_ = nullptr;
    DestroyMenu(menu);
    // The menu closes properly only when the owner gets a message after it.
    PostMessageA(owner, WM_NULL, 0, 0);
    if (chosen >= 1 && chosen <= items_.size() && items_[chosen - 1]->OnClick)
        items_[chosen - 1]->OnClick();
}

bool TPopupMenu::HandleMessage(TMessage& message)
{
    if (message.Msg == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
        if (!measure || measure->CtlType != ODT_MENU)
            return false;
        TMenuItem* item = ItemOf(measure->itemData);
        if (!item)
            return false;
        HDC dc = GetDC(nullptr);
        {
            TBorrowedCanvas canvas(dc);
            int width = 0, height = 0;
            if (item->OnMeasureItem) {
                item->OnMeasureItem(canvas, width, height);
            } else {
                width = canvas.TextWidth(item->Caption) + 2 * GetSystemMetrics(SM_CXMENUCHECK);
                height = canvas.TextHeight(item->Caption) + 4;
            }
            measure->itemWidth = UINT(width > 0 ? width : 0);
            measure->itemHeight = UINT(height > 0 ? height : 0);
        }
        ReleaseDC(nullptr, dc);
        message.Result = TRUE;
        return true;
    }
    if (message.Msg == WM_DRAWITEM) {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
        if (!draw || draw->CtlType != ODT_MENU)
            return false;
        TMenuItem* item = ItemOf(draw->itemData);
        if (!item)
            return false;
        const bool selected = (draw->itemState & ODS_SELECTED) != 0;
        const int saved = SaveDC(draw->hDC);
        {
            TBorrowedCanvas canvas(draw->hDC);
            const TRect rect(draw->rcItem);
            if (item->OnAdvancedDrawItem) {
                item->OnAdvancedDrawItem(canvas, rect, selected);
            } else {
                canvas.Brush->Color = TColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
                canvas.FillRect(rect);
                canvas.Font->Color = TColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
                canvas.Brush->Style = bsClear;
                canvas.TextOut(rect.left + GetSystemMetrics(SM_CXMENUCHECK), rect.top + 2, item->Caption);
            }
        }
        RestoreDC(draw->hDC, saved);
        message.Result = TRUE;
        return true;
    }
    return false;
}
