#include "hooklib/panel/Panellists.h"

#include "hooklib/panel/Panelform.h"

void BindListHandlers(TfrmA*) {}

void SetListFont(TCanvas*, bool, bool) {}
bool IsFileBookmark(vOneDir*)
{
    return false;
}
vOneDir* RowItem(TStringGrid*, int32_t)
{
    return nullptr;
}

void ListDrawCell(TfrmA*, TObject*, int, int, const TRect&, TGridDrawState) {}
void ListKeyDown(TfrmA*, TObject*, WORD&, TShiftState) {}
void ListDblClick(TfrmA*, TObject*) {}
void RecentFilesDblClick(TfrmA*, TObject*) {}
void ListMouseDown(TfrmA*, TObject*, TMouseButton, TShiftState, int, int) {}
void ListMouseMove(TfrmA*, TObject*, TShiftState, int, int) {}
void ListSelectionChanged(TfrmA*, TObject*, bool) {}
void DeleteSelectedRows(TfrmA*, TVStringGrid*) {}

void OpenPathWithShell(TfrmA*, const WideString&, bool, bool) {}
void SetPopupTargetToActivePage(TfrmA*) {}
void RefreshSelectionInfo(TfrmA*) {}
void ShowPlacesDropDown(TfrmA*, bool) {}
bool IsPlacesDropDownLong(TfrmA*)
{
    return false;
}

WideString TfrmA::GetItemPath(vOneDir*, bool)
{
    return WideString();
}
