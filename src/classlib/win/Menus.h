// Pop-up menus whose items the program may draw itself (owner-drawn). The menu is built from its
// items each time it is shown, so captions and visibility can change freely in between.
#pragma once

#include "classlib/win/Controls.h"
#include "classlib/win/Graphics.h"

#include <functional>
#include <memory>
#include <vector>

class TMenuItem {
public:
    AnsiString Name;
    AnsiString Caption; // "-" makes a separator
    bool Visible = true;
    std::function<void()> OnClick;
    // Owner-drawn menus only: both replace the menu's own measuring and drawing of this item.
    std::function<void(TCanvas& canvas, int& width, int& height)> OnMeasureItem;
    std::function<void(TCanvas& canvas, const TRect& rect, bool selected)> OnAdvancedDrawItem;

    bool IsSeparator() const { return Caption == AnsiString("-"); }
};

class TPopupMenu {
public:
    TPopupMenu() = default;
    TPopupMenu(const TPopupMenu&) = delete;
    TPopupMenu& operator=(const TPopupMenu&) = delete;
    ~TPopupMenu();

    bool OwnerDraw = false;

    // Adds an item at the end; the menu owns it.
    TMenuItem* Add(const AnsiString& name, const AnsiString& caption);

    // Shows the menu at screen point (x, y), owned by the window, and runs the chosen item's OnClick.
    void Popup(HWND owner, int x, int y);

    // The owner window's WM_MEASUREITEM and WM_DRAWITEM for this menu's items; true when handled.
    bool HandleMessage(TMessage& message);

private:
    std::vector<std::unique_ptr<TMenuItem>> items_;
    HMENU shown_ = nullptr;
    TMenuItem* ItemOf(ULONG_PTR data) const;
};
