// The class library's list box and combo box over the system's LISTBOX and COMBOBOX windows. Their
// items live in the window itself: Items reads and writes it through the control's messages.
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
