// TVGrid's published properties (placeholder bodies).
#include "kelmlib/grid/Vgrid_win.h"

bool TVGrid::GetLeftNumerate() const
{
    return bool();
}

bool TVGrid::GetTopNumerate() const
{
    return bool();
}

bool TVGrid::GetNeedHGrid() const
{
    return bool();
}

bool TVGrid::GetNeedVGrid() const
{
    return bool();
}

int TVGrid::GetXPos() const
{
    return int();
}

int TVGrid::GetYPos() const
{
    return int();
}

int TVGrid::GetYPosOfMarkedLine() const
{
    return int();
}

int TVGrid::GetColCount() const
{
    return int();
}

int TVGrid::GetRowCount() const
{
    return int();
}

int TVGrid::GetDefaultCellH() const
{
    return int();
}

int TVGrid::GetDefaultCellW() const
{
    return int();
}

bool TVGrid::GetLineSelect() const
{
    return bool();
}

bool TVGrid::GetAutoResizeLastColumn() const
{
    return bool();
}

bool TVGrid::GetAllowSelect() const
{
    return bool();
}

bool TVGrid::GetAllowMultiSelect() const
{
    return bool();
}

bool TVGrid::GetAllowVertMoving() const
{
    return bool();
}

bool TVGrid::GetAllowHorzMoving() const
{
    return bool();
}

bool TVGrid::GetAllowFixedLProect() const
{
    return bool();
}

bool TVGrid::GetAllowFixedTProect() const
{
    return bool();
}

bool TVGrid::GetAllowFixedCLProect() const
{
    return bool();
}

bool TVGrid::GetAllowFixedCTProect() const
{
    return bool();
}

bool TVGrid::GetAllowFixedSelect() const
{
    return bool();
}

bool TVGrid::GetAllowEdit() const
{
    return bool();
}

bool TVGrid::GetAllowMoveSelectionWithMouseDown() const
{
    return bool();
}

bool TVGrid::GetAllowF2Edit() const
{
    return bool();
}

bool TVGrid::GetAllowKeybClipboard() const
{
    return bool();
}

bool TVGrid::GetAllowColSizing() const
{
    return bool();
}

bool TVGrid::GetAllowRowSizing() const
{
    return bool();
}

bool TVGrid::GetNotifyClpPasteCell() const
{
    return bool();
}

bool TVGrid::GetAllowVSort() const
{
    return bool();
}

bool TVGrid::GetAllowParser() const
{
    return bool();
}

int TVGrid::GetLeftCol() const
{
    return int();
}

int TVGrid::GetTopRow() const
{
    return int();
}

int TVGrid::GetFixedCols() const
{
    return int();
}

int TVGrid::GetFixedRows() const
{
    return int();
}

TFont* TVGrid::GetFontOfFixNormal() const
{
    return fontOfFixNormal;
}

TFont* TVGrid::GetFontOfFixBold() const
{
    return fontOfFixBold;
}

TFont* TVGrid::GetFontOfFixInvBold() const
{
    return fontOfFixInvBold;
}

TFont* TVGrid::GetFontOfDefault() const
{
    return fontOfDefault;
}

TFont* TVGrid::GetFontOfSelected() const
{
    return fontOfSelected;
}

TFont* TVGrid::GetFontOfSelectedFocused() const
{
    return fontOfSelectedFocused;
}

TColor TVGrid::GetColorOfSelection() const
{
    return TColor();
}

TColor TVGrid::GetColorOfFocus() const
{
    return TColor();
}

TColor TVGrid::GetColorOfOutBk() const
{
    return TColor();
}

TColor TVGrid::GetColorOfBk() const
{
    return TColor();
}

TColor TVGrid::GetColorOfVGrid() const
{
    return TColor();
}

TColor TVGrid::GetColorOfHGrid() const
{
    return TColor();
}

TPopupMenu* TVGrid::GetPopupedMenu() const
{
    return nullptr;
}

TScrollBar* TVGrid::GetScrollBarHorz() const
{
    return nullptr;
}

TScrollBar* TVGrid::GetScrollBarVert() const
{
    return nullptr;
}

void TVGrid::SetLeftNumerate(const bool&) {}

void TVGrid::SetTopNumerate(const bool&) {}

void TVGrid::SetNeedHGrid(const bool&) {}

void TVGrid::SetNeedVGrid(const bool&) {}

void TVGrid::SetXPos(const int&) {}

void TVGrid::SetYPos(const int&) {}

void TVGrid::SetYPosOfMarkedLine(const int&) {}

void TVGrid::SetColCount(const int&) {}

void TVGrid::SetRowCount(const int&) {}

void TVGrid::SetDefaultCellH(const int&) {}

void TVGrid::SetDefaultCellW(const int&) {}

void TVGrid::SetLineSelect(const bool&) {}

void TVGrid::SetAutoResizeLastColumn(const bool&) {}

void TVGrid::SetAllowSelect(const bool&) {}

void TVGrid::SetAllowMultiSelect(const bool&) {}

void TVGrid::SetAllowVertMoving(const bool&) {}

void TVGrid::SetAllowHorzMoving(const bool&) {}

void TVGrid::SetAllowFixedLProect(const bool&) {}

void TVGrid::SetAllowFixedTProect(const bool&) {}

void TVGrid::SetAllowFixedCLProect(const bool&) {}

void TVGrid::SetAllowFixedCTProect(const bool&) {}

void TVGrid::SetAllowFixedSelect(const bool&) {}

void TVGrid::SetAllowEdit(const bool&) {}

void TVGrid::SetAllowMoveSelectionWithMouseDown(const bool&) {}

void TVGrid::SetAllowF2Edit(const bool&) {}

void TVGrid::SetAllowKeybClipboard(const bool&) {}

void TVGrid::SetAllowColSizing(const bool&) {}

void TVGrid::SetAllowRowSizing(const bool&) {}

void TVGrid::SetNotifyClpPasteCell(const bool&) {}

void TVGrid::SetAllowVSort(const bool&) {}

void TVGrid::SetAllowParser(const bool&) {}

void TVGrid::SetLeftCol(const int&) {}

void TVGrid::SetTopRow(const int&) {}

void TVGrid::SetFixedCols(const int&) {}

void TVGrid::SetFixedRows(const int&) {}

void TVGrid::SetFontOfFixNormal(TFont* const&) {}

void TVGrid::SetFontOfFixBold(TFont* const&) {}

void TVGrid::SetFontOfFixInvBold(TFont* const&) {}

void TVGrid::SetFontOfDefault(TFont* const&) {}

void TVGrid::SetFontOfSelected(TFont* const&) {}

void TVGrid::SetFontOfSelectedFocused(TFont* const&) {}

void TVGrid::SetColorOfSelection(const TColor&) {}

void TVGrid::SetColorOfFocus(const TColor&) {}

void TVGrid::SetColorOfOutBk(const TColor&) {}

void TVGrid::SetColorOfBk(const TColor&) {}

void TVGrid::SetColorOfVGrid(const TColor&) {}

void TVGrid::SetColorOfHGrid(const TColor&) {}

void TVGrid::SetPopupedMenu(TPopupMenu* const&) {}

void TVGrid::SetScrollBarHorz(TScrollBar* const&) {}

void TVGrid::SetScrollBarVert(TScrollBar* const&) {}
