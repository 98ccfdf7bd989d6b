// The class library's list box and combo box over the system's LISTBOX and COMBOBOX windows (their
// items live in the window itself: Items reads and writes it through the control's messages), the
// scroll bar over the system's SCROLLBAR window, the edit box and the check box over the system's
// EDIT and BUTTON windows, the push button, the group of radio buttons, and the label, which has no
// window.
#pragma once

#include "classlib/win/Controls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Menus.h"

#include <functional>
#include <memory>
#include <vector>

// The items of a list or combo box: each a text with an object of the program's beside it (none
// until one is given), which the list keeps and never owns.
class TListControlItems : public TStrings {
public:
    // An index outside 0..Count-1 raises EStringListError.
    virtual TObject* GetItemObject(int index) const = 0;
    virtual void PutItemObject(int index, TObject* object) = 0;
    // Appends the text with its object; answers the item's index.
    int AddObject(const AnsiString& text, TObject* object);

    // Objects[i]: the object of one item, read and written.
    class TObjectRef {
    public:
        TObjectRef(TListControlItems* owner, int index) : owner_(owner), index_(index) {}
        operator TObject*() const { return owner_->GetItemObject(index_); }
        TObjectRef& operator=(TObject* object)
        {
            owner_->PutItemObject(index_, object);
            return *this;
        }

    private:
        TListControlItems* owner_;
        int index_;
    };
    class TObjectsIndexer {
    public:
        explicit TObjectsIndexer(TListControlItems* owner) : owner_(owner) {}
        TObjectsIndexer(const TObjectsIndexer&) = delete;
        TObjectRef operator[](int index) const { return TObjectRef(owner_, index); }

    private:
        TListControlItems* owner_;
    };
    TObjectsIndexer Objects{this};
};

// State holds odSelected for the highlighted item and odFocused for the focused one.
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State)>;
// Height comes with the control's ItemHeight; the handler gives the item's own.
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

// The common part of list and combo boxes: the items, the selected item's index and the drawing of
// owner-drawn items.
class TCustomListControl : public TWinControl {
public:
    ~TCustomListControl() override;

    const char* ClassName() const override { return "TCustomListControl"; }

    // -1 when no item is selected.
    virtual int GetItemIndex() = 0;
    virtual void SetItemIndex(const int& index) = 0;
    TProperty<TCustomListControl, int, &TCustomListControl::GetItemIndex, &TCustomListControl::SetItemIndex>
        ItemIndex{this};

    // Kept by the object until the window is made, then read from and written to the window.
    TListControlItems* const Items;
    // The items kept in alphabetical order (letters of either case): Add puts an item in its place.
    // Takes effect when the window is made; false to start with.
    bool Sorted = false;

    // The height of owner-drawn items (each item's own height starts from it); takes effect when the
    // window is made; 16 to start with.
    int ItemHeight = 16;
    // Draws an owner-drawn item while it is being drawn, with the control's Font and a brush of its
    // Color (clHighlightText on clHighlight for a selected item).
    TCanvas* const Canvas;
    // Draws the owner-drawn items in place of the control's own drawing.
    TDrawItemEvent OnDrawItem;
    // Gives each item of a list box of lbOwnerDrawVariable its height.
    TMeasureItemEvent OnMeasureItem;

    // The messages of the window class that Items sends.
    struct ItemMessages {
        UINT getCount, getText, getTextLen, addString, insertString, deleteString, resetContent, getItemData,
            setItemData;
        LRESULT error;
    };

protected:
    TCustomListControl(TComponent* owner, const ItemMessages& messages);
    // The items and the selection kept while there was no window go into it.
    void HandleCreated() override;
    // Without a window: the selection kept for it, and keeping one (true when kept).
    int PendingSelection() const;
    bool KeepSelection(int index);
    // CN_DRAWITEM and CN_MEASUREITEM.
    void ReflectedMessage(TMessage& message) override;
    // Fires OnDrawItem; without one, fills the rectangle and writes the item's text in it.
    virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
    // Fires OnMeasureItem; asked only when VariableItemHeights.
    virtual void MeasureItem(int Index, int& Height);
    virtual bool VariableItemHeights() const { return false; }

private:
    std::unique_ptr<TListControlItems> items_;
    std::unique_ptr<TCanvas> canvas_;
};

// How a list box shows its items: itself, or as items OnDrawItem draws, all ItemHeight pixels high
// or each as high as OnMeasureItem says.
enum TListBoxStyle : uint8_t { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

class TCustomListBox : public TCustomListControl {
public:
    explicit TCustomListBox(TComponent* owner);

    const char* ClassName() const override { return "TCustomListBox"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    // Takes effect when the window is made: a list box with several selected items, whose
    // ItemIndex is then the item with the focus rectangle.
    bool MultiSelect = false;
    // Takes effect when the window is made; lbStandard to start with.
    TListBoxStyle Style = lbStandard;

    int GetItemIndex() override;
    void SetItemIndex(const int& index) override;
    // Where the item stands in the client area (the window is made for it); an empty rectangle for an
    // index outside the items.
    TRect ItemRect(int index);

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    bool VariableItemHeights() const override { return Style == lbOwnerDrawVariable; }
};

class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
    const char* ClassName() const override { return "TListBox"; }
};

// How a combo box shows its items: with an edit field, as a list only, or as a list whose items
// OnDrawItem draws, all ItemHeight pixels high.
enum TComboBoxStyle : uint8_t { csDropDown, csDropDownList, csOwnerDrawFixed };
// How the letters typed into an edit field are kept.
enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };

class TCustomComboBox : public TCustomListControl {
public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    const char* ClassName() const override { return "TCustomComboBox"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    int GetItemIndex() override;
    void SetItemIndex(const int& index) override;

    // The text in the combo box's edit field.
    TProperty<TWinControl, AnsiString, &TWinControl::GetText, &TWinControl::SetText> Text{this};

    // Takes effect when the window is made; csDropDown to start with.
    TComboBoxStyle Style = csDropDown;
    // The list drops down with room for this many items (fewer when there are fewer); 8 to start with.
    int DropDownCount = 8;
    // Whether the list is dropped down; setting it drops the list or closes it.
    bool GetDroppedDown();
    void SetDroppedDown(const bool& value);
    TProperty<TCustomComboBox, bool, &TCustomComboBox::GetDroppedDown, &TCustomComboBox::SetDroppedDown>
        DroppedDown{this};
    // The most characters the user may type into the edit field; 0 (no limit of ours) to start with.
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(const int& value);
    TProperty<TCustomComboBox, int, &TCustomComboBox::GetMaxLength, &TCustomComboBox::SetMaxLength> MaxLength{
        this};
    // The selected part of the edit field's text: where it starts and how long it is (0 without a
    // window).
    int GetSelStart();
    void SetSelStart(const int& value);
    int GetSelLength();
    void SetSelLength(const int& value);
    TProperty<TCustomComboBox, int, &TCustomComboBox::GetSelStart, &TCustomComboBox::SetSelStart> SelStart{
        this};
    TProperty<TCustomComboBox, int, &TCustomComboBox::GetSelLength, &TCustomComboBox::SetSelLength> SelLength{
        this};
    // The letters the user types become capitals or small letters; ecNormal to start with.
    TEditCharCase GetCharCase() const { return charCase_; }
    void SetCharCase(const TEditCharCase& value);
    TProperty<TCustomComboBox, TEditCharCase, &TCustomComboBox::GetCharCase, &TCustomComboBox::SetCharCase>
        CharCase{this};

    // The user picked another item or changed the text in the edit field.
    TNotifyEvent OnChange;
    // The list is about to drop down.
    TNotifyEvent OnDropDown;

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // CN_COMMAND: CBN_SELCHANGE and CBN_EDITCHANGE call Change, CBN_DROPDOWN fires OnDropDown.
    void ReflectedMessage(TMessage& message) override;
    // Fires OnChange.
    virtual void Change();

private:
    int maxLength_ = 0;
    TEditCharCase charCase_ = ecNormal;
    bool showingPick_ = false; // the picked item's text goes into the edit field
    // The edit field's window while its keys pass through the box's key events.
    HWND keyedEdit_ = nullptr;

    HWND EditWindow();
    void PushEditSettings();
    void FitDropDown();
    // The keys typed into the edit field fire the box's OnKeyDown, OnKeyUp and OnKeyPress (the system
    // sends them to the field, a window of its own inside the box); until the field goes or the box.
    void TakeEditKeys();
    void ReleaseEditKeys() noexcept;
    static LRESULT CALLBACK EditProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
};

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
    const char* ClassName() const override { return "TComboBox"; }
};

enum TScrollBarKind : uint8_t { sbHorizontal, sbVertical };
// What the user did to a scroll bar: an arrow, a page area, the box set down at a position or dragged
// (scTrack), the ends, or the end of a scroll.
enum TScrollCode : uint8_t {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};
// ScrollPos is the position the scroll will leave; the handler may change it.
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

// A scroll bar of its own (not a window's): a position between Min and Max that the user moves with
// the arrows, the page areas and the box, which is PageSize positions long (0: the system's size).
// Min 0, Max 100, Position 0, PageSize 0 to start with.
class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* owner);

    const char* ClassName() const override { return "TScrollBar"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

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
    // Every user scroll, before the position changes.
    TScrollEvent OnScroll;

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

// Where a label's text stands from top to bottom.
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };

// A text its parent paints, in the control's Font (its colour too). Ampersands are shown as they are.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);

    const char* ClassName() const override { return "TLabel"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(const bool& value);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(const bool& value);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(const TAlignment& value);
    TTextLayout GetLayout() const { return layout_; }
    void SetLayout(const TTextLayout& value);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(const bool& value);

    TProperty<TLabel, AnsiString, &TLabel::GetCaption, &TLabel::SetCaption> Caption{this};
    // Without a background of its own the parent shows around the letters; false to start with
    // (the background in Color).
    TProperty<TLabel, bool, &TLabel::GetTransparent, &TLabel::SetTransparent> Transparent{this};
    // The label takes the size of its text (with WordWrap only the height, one line at least, also for
    // no text); a right-aligned one keeps its right edge. True to start with.
    TProperty<TLabel, bool, &TLabel::GetAutoSize, &TLabel::SetAutoSize> AutoSize{this};
    // taLeftJustify to start with.
    TProperty<TLabel, TAlignment, &TLabel::GetAlignment, &TLabel::SetAlignment> Alignment{this};
    // tlTop to start with.
    TProperty<TLabel, TTextLayout, &TLabel::GetLayout, &TLabel::SetLayout> Layout{this};
    // Lines broken between words to fit the width; false to start with.
    TProperty<TLabel, bool, &TLabel::GetWordWrap, &TLabel::SetWordWrap> WordWrap{this};

protected:
    void Paint() override;

private:
    AnsiString caption_;
    bool transparent_ = false;
    bool autoSize_ = true;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;

    UINT TextFormat() const;
    void Changed();
    void AdjustBounds();
};

// A line of text the user edits: the system's EDIT window, white with a sunken edge.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);

    const char* ClassName() const override { return "TEdit"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    // In the library's code page; GetTextW and SetTextW keep every character.
    TProperty<TWinControl, AnsiString, &TWinControl::GetText, &TWinControl::SetText> Text{this};
    // The most characters the user may type; 0 (no limit of ours) to start with.
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(const int& value);
    TProperty<TEdit, int, &TEdit::GetMaxLength, &TEdit::SetMaxLength> MaxLength{this};
    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(const bool& value);
    TProperty<TEdit, bool, &TEdit::GetReadOnly, &TEdit::SetReadOnly> ReadOnly{this};

    // Every change of the text, the user's and the program's.
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // CN_COMMAND: EN_CHANGE.
    void ReflectedMessage(TMessage& message) override;
    // A text set before the window exists is a change too.
    void TextKept() override { Change(); }
    // Fires OnChange.
    virtual void Change();

private:
    int maxLength_ = 0;
    bool readOnly_ = false;
};

// A box with a caption that the user checks and clears: the system's BUTTON window.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);

    const char* ClassName() const override { return "TCheckBox"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    TProperty<TCheckBox, AnsiString, &TCheckBox::GetCaption, &TCheckBox::SetCaption> Caption{this};
    // Every change, the user's click and the program's, fires OnClick.
    bool GetChecked();
    void SetChecked(const bool& value);
    TProperty<TCheckBox, bool, &TCheckBox::GetChecked, &TCheckBox::SetChecked> Checked{this};

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // CN_COMMAND: BN_CLICKED.
    void ReflectedMessage(TMessage& message) override;
    // Fires OnClick for a change of the state only.
    void Click() override;

private:
    AnsiString caption_;
    bool checked_ = false;
    bool toggled_ = false;

    void Toggled();
};

// A radio button on its own: checking it clears the other radio buttons of the same parent. The
// user's click checks it; OnClick fires when it becomes checked (by the user or the program).
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner);

    const char* ClassName() const override { return "TRadioButton"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    TProperty<TRadioButton, AnsiString, &TRadioButton::GetCaption, &TRadioButton::SetCaption> Caption{this};
    bool GetChecked() const { return checked_; }
    void SetChecked(const bool& value);
    TProperty<TRadioButton, bool, &TRadioButton::GetChecked, &TRadioButton::SetChecked> Checked{this};

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // CN_COMMAND: BN_CLICKED.
    void ReflectedMessage(TMessage& message) override;
    // Fires OnClick when the button becomes checked only.
    void Click() override;

private:
    AnsiString caption_;
    bool checked_ = false;
    bool checking_ = false;
};

// A frame with a caption in its top edge that holds other controls.
class TGroupBox : public TCustomControl {
public:
    explicit TGroupBox(TComponent* owner);

    const char* ClassName() const override { return "TGroupBox"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    TProperty<TGroupBox, AnsiString, &TGroupBox::GetCaption, &TGroupBox::SetCaption> Caption{this};

protected:
    void Paint() override;
    // Aligned controls share the room inside the frame, below the caption.
    void AlignControls(TRect& rect) override;

private:
    AnsiString caption_;
};

class TRadioGroupButton;

// A group box with one radio button for each of its Items, in Columns; the one checked is ItemIndex.
class TRadioGroup : public TWinControl {
public:
    explicit TRadioGroup(TComponent* owner);
    ~TRadioGroup() override;

    const char* ClassName() const override { return "TRadioGroup"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    TProperty<TRadioGroup, AnsiString, &TRadioGroup::GetCaption, &TRadioGroup::SetCaption> Caption{this};
    // The captions of the buttons: every change of the list makes them again.
    TStrings* const Items;
    // -1 (none) to start with; a value outside the items is -1. Every change, the user's click and
    // the program's, fires OnClick.
    int GetItemIndex() const { return itemIndex_; }
    void SetItemIndex(const int& value);
    TProperty<TRadioGroup, int, &TRadioGroup::GetItemIndex, &TRadioGroup::SetItemIndex> ItemIndex{this};
    // The buttons go down the columns, as many in each as the first needs; 1 to start with, never
    // below 1.
    int GetColumns() const { return columns_; }
    void SetColumns(const int& value);
    TProperty<TRadioGroup, int, &TRadioGroup::GetColumns, &TRadioGroup::SetColumns> Columns{this};

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // Places the buttons in the room below the caption.
    void AlignControls(TRect& rect) override;

private:
    friend class TRadioGroupButton;
    friend class TRadioGroupItems;
    std::unique_ptr<TStrings> items_;
    AnsiString caption_;
    int itemIndex_ = -1;
    int columns_ = 1;
    std::vector<TRadioGroupButton*> buttons_;

    void MakeButtons();
    void ShowChecks();
    void ButtonClicked(TRadioGroupButton* button);
};

// The result a modal form ends with: none yet (the form stays), or the button the user chose.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;
constexpr TModalResult mrAll = mrNo + 1;
constexpr TModalResult mrNoToAll = mrAll + 1;
constexpr TModalResult mrYesToAll = mrNoToAll + 1;

// Sent by a push button with a ModalResult, when clicked, to the window of the form it stands on
// (its topmost parent): wParam the result. A form in a modal loop ends it with that result; other
// windows leave the message alone.
constexpr UINT CM_MODALRESULT = CM_BASE + 0x40;

// A push button: the system's BUTTON window. A click, the user's or Click's, fires OnClick.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    const char* ClassName() const override { return "TButton"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    TProperty<TButton, AnsiString, &TButton::GetCaption, &TButton::SetCaption> Caption{this};
    // The button the form's Enter key chooses, drawn with a heavier frame; false to start with.
    bool GetDefault() const { return default_; }
    void SetDefault(const bool& value);
    TProperty<TButton, bool, &TButton::GetDefault, &TButton::SetDefault> Default{this};
    // The button the form's Escape key chooses; false to start with.
    bool GetCancel() const { return cancel_; }
    void SetCancel(const bool& value) { cancel_ = value; }
    TProperty<TButton, bool, &TButton::GetCancel, &TButton::SetCancel> Cancel{this};
    // A click on a button with a result (not mrNone) in a modal form ends the form with it; mrNone to
    // start with.
    TModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(const TModalResult& value) { modalResult_ = value; }
    TProperty<TButton, TModalResult, &TButton::GetModalResult, &TButton::SetModalResult> ModalResult{this};

    // As if the user had clicked the button.
    void Click() override;

protected:
    void CreateParams(TCreateParams& params) override;
    // CN_COMMAND: BN_CLICKED.
    void ReflectedMessage(TMessage& message) override;
    // A click of the mouse is told by the system's BN_CLICKED, not by the base's press and release.
    void MouseMessage(TMessage& message) override;

private:
    AnsiString caption_;
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
    bool inMouseMessage_ = false;
    bool notified_ = false;
};
