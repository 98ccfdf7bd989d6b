#include "hooklib/panel/Groupbar.h"

#include "hooklib/panel/Panelform.h"

void BindGroupBarHandlers(TfrmA*) {}

vFoldPlace* GetGroupAt(TfrmA*, bool)
{
    return nullptr;
}

void GroupBarDrawCell(TfrmA*, TObject*, int, int, const TRect&, TGridDrawState) {}
void GroupBarMouseDown(TfrmA*, TObject*, TMouseButton, TShiftState, int, int) {}
void GroupBarMouseMove(TfrmA*, TObject*, TShiftState, int, int) {}
void GroupBarMouseUp(TfrmA*, TObject*, TMouseButton, TShiftState, int, int) {}
void GroupBarMouseLeave(TfrmA*, TObject*) {}
void GroupBarRowChanged(TfrmA*, TObject*) {}
void GroupBarWheel(TfrmA*, bool) {}

AnsiString GroupBarGetEditText(TfrmA*, int, int)
{
    return AnsiString();
}

void GroupBarSetEditText(TfrmA*, int, int, const AnsiString&) {}
void StartRenaming(TfrmA*, TVStringGrid*) {}
void CreateGroup(TfrmA*) {}
void AddGroupFromEditor(TfrmA*, TObject*) {}
void ShowPlaceInEditor(TfrmA*, vFoldPlace*) {}
void AddPlaceFromEditor(TfrmA*) {}
void ApplyPlaceEditor(TfrmA*) {}
void DropFilesOnBookmarks(TfrmA*, TVStringGrid*, bool, const std::vector<WideString>&, POINT) {}
void AddCurrentFolderToBookmarks(TfrmA*, bool) {}
void OpenItemCommand(TfrmA*) {}
void OpenItemInExternalWindow(TfrmA*) {}
void DeleteItemCommand(TfrmA*) {}
void MoveItemCommand(TfrmA*, bool) {}

void TfrmA::SaveBookmarksAfterChange(bool, bool) {}
