// TVGrid: the panel component that shows a workbook (its active sheet) in its window. Windows only.
//
// The grid owns one workbook and gives it its informed object (EventInformator), through which every
// sheet notification comes back as one of the grid's events. Window messages become calls of the
// active sheet's input operations, each inside the change cycle (BeforeChanges, the operation,
// CheckChanges): the sheet's pending repaint regions go to the window, the mouse cursor and the bound
// scroll bars follow the sheet, and OnMiscItemChanged reports a moved origin or current cell. Every
// handler holds the workbook's lock (re-entrant) while it works on the workbook.
//
// A second grid can list this grid's sheets (SheetLister): its active sheet becomes a one-row line of
// sheet selectors, and its pop-up page commands act on this grid's workbook. The two grids
// free-notify each other, and destroying either detaches the pair.
//
// The published properties (Vgridprops_win.cpp) read and write the active sheet's settings; without
// an active sheet a getter gives 0 (false) and a setter does nothing.
#pragma once

#include "kelmlib/base/Vshiftstate.h"
#include "kelmlib/base/Vsourcer.h"
#include "kelmlib/grid/Vbook.h"
#include "kelmlib/package/Packstored.h"

#include "classlib/win/Controls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Graphics.h"
#include "classlib/win/Menus.h"
#include "classlib/win/StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

class vCellEngine;
class TVGrid;

// What the change cycle saw move on the active sheet (OnMiscItemChanged).
enum vCellEngineChangeItemKind : uint8_t {
    vciNone = 0,       // never set
    vciFirstCellY = 1, // the first scrolled row shown (TopRow)
    vciFirstCellX = 2, // the first scrolled column shown (LeftCol)
    vciXPos = 3,       // the current cell's column
    vciYPos = 4,       // the current cell's row
};
using vCellEngineChangeItem = vSet<vCellEngineChangeItemKind, vciNone, vciYPos>;

// The grid's own events. Sender is always the grid; sheet is the sheet that notified (null when the
// workbook notified and has no active sheet). cx, cy: the cell; X, Y: the mouse in the sheet's pixels.
using TVGridCellEvent = std::function<void(TObject* Sender, vCellEngine* sheet, int x, int y)>;
using TVGridMouseCellEvent = std::function<void(TObject* Sender, vCellEngine* sheet, TMouseButton Button,
                                                TShiftState Shift, int X, int Y, int cx, int cy)>;
using TVGridKeyCellEvent =
    std::function<void(TObject* Sender, vCellEngine* sheet, WORD& Key, TShiftState Shift)>;
// Clearing allowSizing refuses the sizing (or moving) that is about to begin.
using TVGridSizingBeginEvent =
    std::function<void(TObject* Sender, vCellEngine* sheet, TMouseButton Button, TShiftState Shift,
                       bool isColSizing, bool& allowSizing, int X, int Y, int cx, int cy)>;
using TVGridSizingEndEvent = std::function<void(TObject* Sender, vCellEngine* sheet, TMouseButton Button,
                                                TShiftState Shift, int X, int Y, int cx, int cy)>;
// The handler may change text; clearing allowChange keeps the cell as it was.
using TVGridApplyTextEvent = std::function<void(TObject* Sender, vCellEngine* sheet, AnsiString& text,
                                                bool& allowChange, int cx, int cy)>;
using TVGridSheetEvent = std::function<void(TObject* Sender, vCellEngine* sheet)>;
using TVGridPageChangingEvent = std::function<void(TObject* Sender, vCellEngine* sheet, bool& allow)>;
using TVGridAllowChangeCellEvent =
    std::function<void(TObject* Sender, vCellEngine* sheet, bool& allow, int cx, int cy)>;
using TVGridMouseWheelCellEvent = std::function<void(TObject* Sender, vCellEngine* sheet, TShiftState Shift,
                                                     int WheelDelta, const TPoint& MousePos, bool& Handled)>;
using TVGridMiscItemChangedEvent =
    std::function<void(TObject* Sender, vCellEngine* sheet, vCellEngineChangeItem& item)>;

// The closure a grid gives a pop-up menu item (OnClick): recognisable, so that the grid takes back
// only the handlers it gave.
struct TVGridMenuCommand {
    static constexpr intptr_t firstTag = 100;
    static constexpr intptr_t lastTag = 109;
    TVGrid* grid;
    intptr_t tag;
    void operator()(TObject* sender) const;
};

// The closure a grid gives a bound scroll bar (OnScroll).
struct TVGridScrollCommand {
    TVGrid* grid;
    bool vertical;
    void operator()(TObject* sender, TScrollCode code, int& pos) const;
};

class TVGrid : public TCustomPanel, public vPackageStored {
public:
    // The informed object the grid gives its workbook: sheet notifications become the grid's events.
    class EventInformator : public vVariableValueSourcer {
    public:
        // Set by the grid's constructor, never changed.
        TVGrid* owner = nullptr;

        explicit EventInformator(TVGrid* grid) : owner(grid) {}

        // An empty text for every name.
        AnsiString GetVarValue(const AnsiString& name, bool* found, bool flag) override;
        // The reaction to a sheet's (or the workbook's) notification; the answer the sheet reads.
        bool SendCommandArg(int32_t code, void* sender) override;
        bool GetAnswer(AnsiString& answer) override;
    };

    // --- Data ---
    // The active sheet seen by the last BeforeChanges.
    vCellEngine* snapSheet = nullptr;
    // Bound scroll bars (not owned).
    TScrollBar* scrollBarHorz = nullptr;
    TScrollBar* scrollBarVert = nullptr;
    // The grid that lists this grid's sheets (not owned).
    TVGrid* sheetLister = nullptr;
    // In a lister grid: the grid whose sheets it lists (set by that grid).
    TVGrid* listedGrid = nullptr;

    TVGridCellEvent OnClickCell;
    TVGridCellEvent OnDblClickCell;
    TVGridMouseCellEvent OnMouseUpCell;
    TVGridMouseCellEvent OnMouseDownCell;
    TVGridMouseCellEvent OnMouseMoveCell;
    TVGridKeyCellEvent OnKeyUpCell;
    TVGridKeyCellEvent OnKeyDownCell;
    TVGridSizingBeginEvent OnSizingBegin;
    TVGridSizingEndEvent OnSizingEnd;
    TVGridSizingBeginEvent OnMovingBegin;
    TVGridSizingEndEvent OnMovingEnd;
    TVGridApplyTextEvent OnApplyEditText;
    TVGridApplyTextEvent OnApplyClpText;
    TVGridSheetEvent OnChange;
    TVGridSheetEvent OnPageChange;
    TVGridPageChangingEvent OnPageChanging;
    TVGridAllowChangeCellEvent OnAllowChangeCell;
    TVGridMouseWheelCellEvent OnMouseWheelCell;
    TVGridMiscItemChangedEvent OnMiscItemChanged;
    // Fired as well (inherited): OnClick, OnMouseDown, OnMouseUp, OnMouseMove (from the
    // notifications), OnKeyDown, OnKeyUp and OnResize (from the message handlers). OnEnter and OnExit
    // keep the base's handling; OnKeyPress and OnDblClick are never fired by the grid.

    // Owned fonts behind the six font properties; their presets of the sheet's display driver: 4, 5,
    // 6, 1, 2, 3.
    TFont* fontOfFixNormal = nullptr;
    TFont* fontOfFixBold = nullptr;
    TFont* fontOfFixInvBold = nullptr;
    TFont* fontOfDefault = nullptr;
    TFont* fontOfSelected = nullptr;
    TFont* fontOfSelectedFocused = nullptr;
    // The Cursor found by Loaded; shown while the sheet asks for the normal cursor.
    TCursor defaultCursor = 0;
    // The cross cursor loaded from the library's resource "EXCELCROSS".
    TCursor crossCursor = 0;
    EventInformator informator{this};
    // The active sheet's scroll origin and current cell at the last BeforeChanges.
    int snapFirstCellX = 2147483647;
    int snapFirstCellY = 2147483647;
    int snapXPos = 2147483647;
    int snapYPos = 2147483647;
    // The hosted workbook (owned).
    vBookEngine* book = nullptr;

    // --- Life ---
    explicit TVGrid(TComponent* owner);
    // Detaches a lister pairing, takes back the scroll-bar and menu handlers it gave, then the
    // workbook and the fonts go.
    ~TVGrid() override;

    const char* ClassName() const override { return "TVGrid"; }
    // The published properties (Vgridprops_win.cpp).
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    // Links the workbook to the window (handle, size), the fonts to the driver's presets, the cursor.
    void Loaded() override;
    // The inherited placing; then, with a parent, Loaded again.
    void SetParent(TWinControl* const& parent) override;
    // A removed pop-up menu, scroll bar or sheet lister (or listed grid) is forgotten.
    void Notification(TComponent* component, TOperation operation) override;
    // The workbook, under its write lock; neither frame nor background.
    void Paint() override;
    // The message map; what it does not take goes to the inherited dispatcher.
    void Dispatch(TMessage& message) override;

    // The workbook's state for the component configuration store.
    bool SaveStateTo(FPACK& pack) override;
    bool LoadStateFrom(FPACK& pack) override;

    // Replaces the workbook by a new one with one sheet ("...").
    void CreateBookEngine();
    void DeleteBookEngine();
    void CreateSheet(const AnsiString& name, bool activate);

    // The change cycle around every forwarded input.
    void BeforeChanges();
    void CheckChanges();
    // Cursor from the sheet's cursor kind (0 default, 1 crHSplit, 2 crVSplit, 3 crDrag, 4 crIBeam).
    void CheckCursor();
    // Position, focus and page size of the bound scroll bars from the active sheet.
    void SyncScrollBars();
    // Plays a click (press and release) or a double click into the active sheet, in one cycle.
    void DoMouseClick(int x, int y, vShiftState& shift, bool dbl);

    // The sheet lister (published as SheetLister): null detaches; the grid itself, a grid in this
    // grid's own lister chain (a cycle) and a grid without an active sheet are refused.
    void SetSheetLister(TVGrid* const& lister);
    // The sheet lister is set and is still being read from its form.
    bool IsSheetListerNowLoading() const;

    // Binding of the published PopupedMenu, ScrollBarHorz and ScrollBarVert.
    // The top-level items of the menu tagged 100 to 109 get this grid's command handlers.
    void BindMenuCommands(TPopupMenu* menu);
    // Items whose OnClick is still this grid's handler lose it.
    void UnbindMenuCommands(TPopupMenu* menu);
    // Min 0, Max 1000000, Position 0, OnScroll this grid's handler, free notification.
    void BindScrollBar(TScrollBar* bar, bool vertical);
    // The bar loses this grid's OnScroll (when it still has it) and the free notification.
    void UnbindScrollBar(TScrollBar* bar);

    // --- Message handlers ---
    void WMSize(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    void WMKeyDown(TMessage& message);
    void WMKeyUp(TMessage& message);
    void WMChar(TMessage& message);
    void WMTimer(TMessage& message);
    void WMMouseMove(TMessage& message);
    void WMMouseDown(TMessage& message);
    void WMMouseUp(TMessage& message);
    void WMMouseDblClick(TMessage& message);
    void WMMouseWheel(TMessage& message);
    void WMMouseLeave(TMessage& message);
    void CMWantSpecialKey(TMessage& message);

    // --- Pop-up commands (Tag 100 to 109) ---
    void hDataCopyClick(TObject* sender);       // 100
    void hDataCutClick(TObject* sender);        // 101
    void hDataPasteClick(TObject* sender);      // 102
    void hDataMultiPasteClick(TObject* sender); // 103
    void hDataClearClick(TObject* sender);      // 104
    void hCreatePage(TObject* sender);          // 105
    void hDeletePage(TObject* sender);          // 106
    void hDataCopyFClick(TObject* sender);      // 107
    void hCreatePageCopyClick(TObject* sender); // 108
    void hDataCopyAllClick(TObject* sender);    // 109

    // --- Font change handlers: the font into its preset of the active sheet's driver ---
    void hFontOfFixNormal(TObject* sender);
    void hFontOfFixBold(TObject* sender);
    void hFontOfFixInvBold(TObject* sender);
    void hFontOfDefault(TObject* sender);
    void hFontOfSelected(TObject* sender);
    void hFontOfSelectedFocused(TObject* sender);

    // --- Scroll-bar handlers ---
    void ScrollBarHorzScroll(TObject* sender, TScrollCode code, int& pos);
    void ScrollBarVertScroll(TObject* sender, TScrollCode code, int& pos);

    // --- Published properties (bodies in Vgridprops_win.cpp) ---
    bool GetLeftNumerate() const;
    void SetLeftNumerate(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetLeftNumerate, &TVGrid::SetLeftNumerate> LeftNumerate{this};
    bool GetTopNumerate() const;
    void SetTopNumerate(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetTopNumerate, &TVGrid::SetTopNumerate> TopNumerate{this};
    bool GetNeedHGrid() const;
    void SetNeedHGrid(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetNeedHGrid, &TVGrid::SetNeedHGrid> NeedHGrid{this};
    bool GetNeedVGrid() const;
    void SetNeedVGrid(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetNeedVGrid, &TVGrid::SetNeedVGrid> NeedVGrid{this};
    int GetXPos() const;
    void SetXPos(const int& value);
    TProperty<TVGrid, int, &TVGrid::GetXPos, &TVGrid::SetXPos> XPos{this};
    int GetYPos() const;
    void SetYPos(const int& value);
    TProperty<TVGrid, int, &TVGrid::GetYPos, &TVGrid::SetYPos> YPos{this};
    int GetYPosOfMarkedLine() const;
    void SetYPosOfMarkedLine(const int& value);
    TProperty<TVGrid, int, &TVGrid::GetYPosOfMarkedLine, &TVGrid::SetYPosOfMarkedLine> YPosOfMarkedLine{this};
    int GetColCount() const;
    void SetColCount(const int& value);
    TProperty<TVGrid, int, &TVGrid::GetColCount, &TVGrid::SetColCount> ColCount{this};
    int GetRowCount() const;
    void SetRowCount(const int& value);
    TProperty<TVGrid, int, &TVGrid::GetRowCount, &TVGrid::SetRowCount> RowCount{this};
    int GetDefaultCellH() const;
    void SetDefaultCellH(const int& value);
    TProperty<TVGrid, int, &TVGrid::GetDefaultCellH, &TVGrid::SetDefaultCellH> DefaultCellH{this};
    int GetDefaultCellW() const;
    void SetDefaultCellW(const int& value);
    TProperty<TVGrid, int, &TVGrid::GetDefaultCellW, &TVGrid::SetDefaultCellW> DefaultCellW{this};
    bool GetLineSelect() const;
    void SetLineSelect(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetLineSelect, &TVGrid::SetLineSelect> LineSelect{this};
    bool GetAutoResizeLastColumn() const;
    void SetAutoResizeLastColumn(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAutoResizeLastColumn, &TVGrid::SetAutoResizeLastColumn>
        AutoResizeLastColumn{this};
    bool GetAllowSelect() const;
    void SetAllowSelect(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowSelect, &TVGrid::SetAllowSelect> AllowSelect{this};
    bool GetAllowMultiSelect() const;
    void SetAllowMultiSelect(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowMultiSelect, &TVGrid::SetAllowMultiSelect> AllowMultiSelect{
        this};
    bool GetAllowVertMoving() const;
    void SetAllowVertMoving(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowVertMoving, &TVGrid::SetAllowVertMoving> AllowVertMoving{this};
    bool GetAllowHorzMoving() const;
    void SetAllowHorzMoving(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowHorzMoving, &TVGrid::SetAllowHorzMoving> AllowHorzMoving{this};
    bool GetAllowFixedLProect() const;
    void SetAllowFixedLProect(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowFixedLProect, &TVGrid::SetAllowFixedLProect> AllowFixedLProect{
        this};
    bool GetAllowFixedTProect() const;
    void SetAllowFixedTProect(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowFixedTProect, &TVGrid::SetAllowFixedTProect> AllowFixedTProect{
        this};
    bool GetAllowFixedCLProect() const;
    void SetAllowFixedCLProect(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowFixedCLProect, &TVGrid::SetAllowFixedCLProect>
        AllowFixedCLProect{this};
    bool GetAllowFixedCTProect() const;
    void SetAllowFixedCTProect(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowFixedCTProect, &TVGrid::SetAllowFixedCTProect>
        AllowFixedCTProect{this};
    bool GetAllowFixedSelect() const;
    void SetAllowFixedSelect(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowFixedSelect, &TVGrid::SetAllowFixedSelect> AllowFixedSelect{
        this};
    bool GetAllowEdit() const;
    void SetAllowEdit(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowEdit, &TVGrid::SetAllowEdit> AllowEdit{this};
    bool GetAllowMoveSelectionWithMouseDown() const;
    void SetAllowMoveSelectionWithMouseDown(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowMoveSelectionWithMouseDown,
              &TVGrid::SetAllowMoveSelectionWithMouseDown>
        AllowMoveSelectionWithMouseDown{this};
    bool GetAllowF2Edit() const;
    void SetAllowF2Edit(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowF2Edit, &TVGrid::SetAllowF2Edit> AllowF2Edit{this};
    bool GetAllowKeybClipboard() const;
    void SetAllowKeybClipboard(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowKeybClipboard, &TVGrid::SetAllowKeybClipboard>
        AllowKeybClipboard{this};
    bool GetAllowColSizing() const;
    void SetAllowColSizing(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowColSizing, &TVGrid::SetAllowColSizing> AllowColSizing{this};
    bool GetAllowRowSizing() const;
    void SetAllowRowSizing(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowRowSizing, &TVGrid::SetAllowRowSizing> AllowRowSizing{this};
    bool GetNotifyClpPasteCell() const;
    void SetNotifyClpPasteCell(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetNotifyClpPasteCell, &TVGrid::SetNotifyClpPasteCell>
        NotifyClpPasteCell{this};
    bool GetAllowVSort() const;
    void SetAllowVSort(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowVSort, &TVGrid::SetAllowVSort> AllowVSort{this};
    bool GetAllowParser() const;
    void SetAllowParser(const bool& value);
    TProperty<TVGrid, bool, &TVGrid::GetAllowParser, &TVGrid::SetAllowParser> AllowParser{this};
    int GetLeftCol() const;
    void SetLeftCol(const int& value);
    TProperty<TVGrid, int, &TVGrid::GetLeftCol, &TVGrid::SetLeftCol> LeftCol{this};
    int GetTopRow() const;
    void SetTopRow(const int& value);
    TProperty<TVGrid, int, &TVGrid::GetTopRow, &TVGrid::SetTopRow> TopRow{this};
    int GetFixedCols() const;
    void SetFixedCols(const int& value);
    TProperty<TVGrid, int, &TVGrid::GetFixedCols, &TVGrid::SetFixedCols> FixedCols{this};
    int GetFixedRows() const;
    void SetFixedRows(const int& value);
    TProperty<TVGrid, int, &TVGrid::GetFixedRows, &TVGrid::SetFixedRows> FixedRows{this};

    TFont* GetFontOfFixNormal() const;
    void SetFontOfFixNormal(TFont* const& value);
    TProperty<TVGrid, TFont*, &TVGrid::GetFontOfFixNormal, &TVGrid::SetFontOfFixNormal> FontOfFixNormal{this};
    TFont* GetFontOfFixBold() const;
    void SetFontOfFixBold(TFont* const& value);
    TProperty<TVGrid, TFont*, &TVGrid::GetFontOfFixBold, &TVGrid::SetFontOfFixBold> FontOfFixBold{this};
    TFont* GetFontOfFixInvBold() const;
    void SetFontOfFixInvBold(TFont* const& value);
    TProperty<TVGrid, TFont*, &TVGrid::GetFontOfFixInvBold, &TVGrid::SetFontOfFixInvBold> FontOfFixInvBold{
        this};
    TFont* GetFontOfDefault() const;
    void SetFontOfDefault(TFont* const& value);
    TProperty<TVGrid, TFont*, &TVGrid::GetFontOfDefault, &TVGrid::SetFontOfDefault> FontOfDefault{this};
    TFont* GetFontOfSelected() const;
    void SetFontOfSelected(TFont* const& value);
    TProperty<TVGrid, TFont*, &TVGrid::GetFontOfSelected, &TVGrid::SetFontOfSelected> FontOfSelected{this};
    TFont* GetFontOfSelectedFocused() const;
    void SetFontOfSelectedFocused(TFont* const& value);
    TProperty<TVGrid, TFont*, &TVGrid::GetFontOfSelectedFocused, &TVGrid::SetFontOfSelectedFocused>
        FontOfSelectedFocused{this};

    TColor GetColorOfSelection() const;
    void SetColorOfSelection(const TColor& value);
    TProperty<TVGrid, TColor, &TVGrid::GetColorOfSelection, &TVGrid::SetColorOfSelection> ColorOfSelection{
        this};
    TColor GetColorOfFocus() const;
    void SetColorOfFocus(const TColor& value);
    TProperty<TVGrid, TColor, &TVGrid::GetColorOfFocus, &TVGrid::SetColorOfFocus> ColorOfFocus{this};
    TColor GetColorOfOutBk() const;
    void SetColorOfOutBk(const TColor& value);
    TProperty<TVGrid, TColor, &TVGrid::GetColorOfOutBk, &TVGrid::SetColorOfOutBk> ColorOfOutBk{this};
    TColor GetColorOfBk() const;
    void SetColorOfBk(const TColor& value);
    TProperty<TVGrid, TColor, &TVGrid::GetColorOfBk, &TVGrid::SetColorOfBk> ColorOfBk{this};
    TColor GetColorOfVGrid() const;
    void SetColorOfVGrid(const TColor& value);
    TProperty<TVGrid, TColor, &TVGrid::GetColorOfVGrid, &TVGrid::SetColorOfVGrid> ColorOfVGrid{this};
    TColor GetColorOfHGrid() const;
    void SetColorOfHGrid(const TColor& value);
    TProperty<TVGrid, TColor, &TVGrid::GetColorOfHGrid, &TVGrid::SetColorOfHGrid> ColorOfHGrid{this};

    TPopupMenu* GetPopupedMenu() const;
    void SetPopupedMenu(TPopupMenu* const& menu);
    TProperty<TVGrid, TPopupMenu*, &TVGrid::GetPopupedMenu, &TVGrid::SetPopupedMenu> PopupedMenu{this};
    TScrollBar* GetScrollBarHorz() const;
    void SetScrollBarHorz(TScrollBar* const& bar);
    TProperty<TVGrid, TScrollBar*, &TVGrid::GetScrollBarHorz, &TVGrid::SetScrollBarHorz> ScrollBarHorz{this};
    TScrollBar* GetScrollBarVert() const;
    void SetScrollBarVert(TScrollBar* const& bar);
    TProperty<TVGrid, TScrollBar*, &TVGrid::GetScrollBarVert, &TVGrid::SetScrollBarVert> ScrollBarVert{this};
    TVGrid* GetSheetLister() const { return sheetLister; }
    TProperty<TVGrid, TVGrid*, &TVGrid::GetSheetLister, &TVGrid::SetSheetLister> SheetLister{this};

protected:
    // The grid fires OnMouseMove from its sheet's notifications only: the class library's pointer
    // tracking, which sees the moves too, fires nothing.
    void MouseMove(TShiftState shift, int x, int y) override;

private:
    // The step of the wheel message being forwarded (its notification reports it).
    int wheelDelta_ = 0;
    // Set as the destructor starts: the window's last messages go to the base only.
    bool closing_ = false;

    // The workbook's active sheet; null without a workbook or a sheet.
    vCellEngine* ActiveSheet() const;
    // The focus gained or lost: the sheet told under the write lock, then OnEnter or OnExit.
    void FocusChanged(bool focused);
    // Runs the operation on the active sheet in a change cycle under the workbook's write lock.
    template <class Operation>
    void InChangeCycle(vCellEngine& sheet, const Operation& operation);
    // Each font member with the number of its preset of the sheet's display driver.
    std::array<std::pair<TFont**, int>, 6> FontPresets();
    // A key press or release to the sheet in a change cycle (not while a mouse press is held), then
    // OnKeyDown or OnKeyUp with the key and the sheet's shift state.
    void ForwardKey(TMessage& message, bool down);
    // The copy commands: the selection or the whole sheet, cut, or as stored texts.
    void CopyCommand(bool cut, bool wholeSheet, bool storedTexts);
    // The lister pairing undone from this (listed) grid's side.
    void DetachSheetLister();
    // The font into the preset of the active sheet's driver, then Invalidate.
    void FontChanged(TFont* font, int preset);
    // A handler's scroll: the sheet scrolled by the code, or the edit ended.
    void ScrollBarScroll(bool vertical, TScrollCode code, int& pos);
    // The focus step of the mouse and scroll handlers.
    void TakeFocusForSheet();
    // The focus and page-size steps for one bound bar (with position when setPosition).
    void SyncScrollBar(TScrollBar* bar, bool vertical, bool setPosition);
};

namespace Vgrid {
// Puts TVGrid on the palette page "Kelm".
void Register();
} // namespace Vgrid
