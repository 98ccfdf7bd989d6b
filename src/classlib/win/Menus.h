// Pop-up menus whose items the program may draw itself (owner-drawn). Items are components with an
// owner (usually the form) and a place in a menu's tree of items. The menu is built from its items
// each time it is shown, so captions and visibility can change freely in between.
//
// A menu is shown on the calling thread with a window of its own there (or the window of the control
// it pops up for), so that the messages of its owner-drawn items reach the items through the base's
// dispatch: nobody routes menu messages by hand. Only item data of a menu that this thread is showing
// is ever taken for an item.
#pragma once

#include "classlib/win/Controls.h"
#include "classlib/win/Graphics.h"

#include <vector>

enum TOwnerDrawStateItem : uint8_t { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault };
using TOwnerDrawState = TSmallSet<TOwnerDrawStateItem>;

using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
using TMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State)>;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    // Frees its sub-items and leaves the item it is in.
    ~TMenuItem() override;

    const char* ClassName() const override { return "TMenuItem"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    AnsiString Caption; // "-" makes a separator
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
    // Shown in bold; Enter chooses it.
    bool Default = false;

    TNotifyEvent OnClick;
    // Owner-drawn menus only: they replace the menu's own measuring and drawing of the item.
    // OnAdvancedDrawItem goes before OnDrawItem when both are set.
    TMenuMeasureItemEvent OnMeasureItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
    TMenuDrawItemEvent OnDrawItem;

    // The sub-items. An item added elsewhere before leaves its old place first.
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out without freeing it.
    void Remove(TMenuItem* item);
    // Frees every sub-item.
    void Clear();

    int GetCount() const { return int(items_.size()); }
    TProperty<TMenuItem, int, &TMenuItem::GetCount> Count{this};
    // Null for an index outside 0..Count-1.
    TMenuItem* GetItem(int index) const;
    class TItemsIndexer {
    public:
        explicit TItemsIndexer(const TMenuItem* owner) : owner_(owner) {}
        TItemsIndexer(const TItemsIndexer&) = delete;
        TMenuItem* operator[](int index) const { return owner_->GetItem(index); }

    private:
        const TMenuItem* owner_;
    };
    TItemsIndexer Items{this};
    // The item this one is in (the menu's root item for a top-level one), or null.
    TMenuItem* GetParent() const { return parent_; }
    TProperty<TMenuItem, TMenuItem*, &TMenuItem::GetParent> Parent{this};
    int GetMenuIndex() const;
    TProperty<TMenuItem, int, &TMenuItem::GetMenuIndex> MenuIndex{this};

    bool IsLine() const { return Caption == AnsiString("-"); }
    // Fires OnClick.
    virtual void Click();

private:
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

struct TShownMenu;

// How a menu's captions mark hot keys. maAutomatic: an "&" marks the item's hot key (this library
// assigns none of its own). maManual: captions are shown exactly as they stand, an "&" included, and
// no item has a hot key: for captions that are file names and paths.
enum TMenuAutoFlag : uint8_t { maAutomatic, maManual };

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    const char* ClassName() const override { return "TPopupMenu"; }

    // The root of the menu's items: its sub-items are the menu's.
    TMenuItem* const Items;
    bool OwnerDraw = false;
    TMenuAutoFlag AutoHotkeys = maAutomatic;
    // The control the menu was last shown for; a control's PopupMenu sets it.
    TComponent* PopupComponent = nullptr;

    // Runs first when the menu is about to show: it may change the items.
    TNotifyEvent OnPopup;

    // Shows the menu at the screen point and waits for the user; the chosen item's OnClick runs after
    // the menu has closed.
    virtual void Popup(int x, int y);

    // A WM_MEASUREITEM or WM_DRAWITEM of a menu (wParam 0) as one of our windows gets it: measures or
    // draws the item when it belongs to a menu this thread is showing. True when it did.
    static bool OwnerDrawMessage(TMessage& message);

private:
    TShownMenu* shown_ = nullptr; // while Popup runs
};
