// The class library's list box and combo box over the system's LISTBOX and COMBOBOX windows (their
// items live in the window itself: Items reads and writes it through the control's messages), and
// the scroll bar over the system's SCROLLBAR window.
#pragma once

#include "classlib/win/Controls.h"

#include <memory>

// The common part of list and combo boxes: the items and the selected item's index.
class TCustomListControl : public TWinControl {
public:
    ~TCustomListControl() override;

    const char* ClassName() const override { return "TCustomListControl"; }

    // -1 when no item is selected.
    virtual int GetItemIndex() = 0;
    virtual void SetItemIndex(const int& index) = 0;
    TProperty<TCustomListControl, int, &TCustomListControl::GetItemIndex, &TCustomListControl::SetItemIndex>
        ItemIndex{this};

    TStrings* const Items;

    // The messages of the window class that Items sends.
    struct ItemMessages {
        UINT getCount, getText, getTextLen, insertString, deleteString, resetContent;
        LRESULT error;
    };

protected:
    TCustomListControl(TComponent* owner, const ItemMessages& messages);

private:
    std::unique_ptr<TStrings> items_;
};

class TCustomListBox : public TCustomListControl {
public:
    explicit TCustomListBox(TComponent* owner);

    const char* ClassName() const override { return "TCustomListBox"; }

    // Takes effect when the window is made: a list box with several selected items, whose
    // ItemIndex is then the item with the focus rectangle.
    bool MultiSelect = false;

    int GetItemIndex() override;
    void SetItemIndex(const int& index) override;

protected:
    void CreateParams(TCreateParams& params) override;
};

class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
    const char* ClassName() const override { return "TListBox"; }
};

class TCustomComboBox : public TCustomListControl {
public:
    explicit TCustomComboBox(TComponent* owner);

    const char* ClassName() const override { return "TCustomComboBox"; }

    int GetItemIndex() override;
    void SetItemIndex(const int& index) override;

    // The text in the combo box's edit field.
    TProperty<TWinControl, AnsiString, &TWinControl::GetText, &TWinControl::SetText> Text{this};

protected:
    void CreateParams(TCreateParams& params) override;
};

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
    const char* ClassName() const override { return "TComboBox"; }
};

enum TScrollBarKind : uint8_t { sbHorizontal, sbVertical };

// A scroll bar of its own (not a window's): a position between Min and Max that the user moves with
// the arrows, the page areas and the box, which is PageSize positions long (0: the system's size).
// Min 0, Max 100, Position 0, PageSize 0 to start with.
class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* owner);

    const char* ClassName() const override { return "TScrollBar"; }

    // Takes effect when the window is made.
    TScrollBarKind GetKind() const { return kind_; }
    void SetKind(const TScrollBarKind& kind);
    TProperty<TScrollBar, TScrollBarKind, &TScrollBar::GetKind, &TScrollBar::SetKind> Kind{this};

    // A Max below Min is taken as Min; Position is kept between them. Every change of Position,
    // the user's and the program's, fires OnChange.
    int GetMin() const { return min_; }
    void SetMin(const int& value) { SetParams(value, max_, position_, pageSize_); }
    int GetMax() const { return max_; }
    void SetMax(const int& value) { SetParams(min_, value, position_, pageSize_); }
    int GetPosition() const { return position_; }
    void SetPosition(const int& value) { SetParams(min_, max_, value, pageSize_); }
    int GetPageSize() const { return pageSize_; }
    void SetPageSize(const int& value) { SetParams(min_, max_, position_, value); }
    TProperty<TScrollBar, int, &TScrollBar::GetMin, &TScrollBar::SetMin> Min{this};
    TProperty<TScrollBar, int, &TScrollBar::GetMax, &TScrollBar::SetMax> Max{this};
    TProperty<TScrollBar, int, &TScrollBar::GetPosition, &TScrollBar::SetPosition> Position{this};
    TProperty<TScrollBar, int, &TScrollBar::GetPageSize, &TScrollBar::SetPageSize> PageSize{this};
    void SetParams(int min, int max, int position, int pageSize);

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // CN_HSCROLL and CN_VSCROLL: the user moved the box.
    void ReflectedMessage(TMessage& message) override;
    // Fires OnChange.
    virtual void Change();

private:
    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int pageSize_ = 0;

    void PushParams();
};
