// TVGrid (placeholder bodies until the component lands).
#include "kelmlib/grid/Vgrid_win.h"

void TVGridMenuCommand::operator()(TObject*) const {}
void TVGridScrollCommand::operator()(TObject*, TScrollCode, int&) const {}

AnsiString TVGrid::EventInformator::GetVarValue(const AnsiString&, bool*, bool)
{
    return AnsiString();
}
bool TVGrid::EventInformator::SendCommandArg(int32_t, void*)
{
    return true;
}
bool TVGrid::EventInformator::GetAnswer(AnsiString&)
{
    return true;
}

TVGrid::TVGrid(TComponent* owner) : TCustomPanel(owner)
{
    book = new vBookEngine();
}

TVGrid::~TVGrid()
{
    delete book;
}

bool TVGrid::SaveStateTo(FPACK& pack)
{
    return book && book->SaveTo(pack, true);
}

bool TVGrid::LoadStateFrom(FPACK& pack)
{
    return book && book->LoadFrom(pack, true);
}

void TVGrid::Loaded()
{
    TCustomPanel::Loaded();
}
void TVGrid::SetParent(TWinControl* const& parent)
{
    TCustomPanel::SetParent(parent);
}
void TVGrid::Notification(TComponent* component, TOperation operation)
{
    TCustomPanel::Notification(component, operation);
}
void TVGrid::Paint() {}
void TVGrid::Dispatch(TMessage& message)
{
    TCustomPanel::Dispatch(message);
}
void TVGrid::CreateBookEngine() {}
void TVGrid::DeleteBookEngine() {}
void TVGrid::CreateSheet(const AnsiString&, bool) {}
void TVGrid::BeforeChanges() {}
void TVGrid::CheckChanges() {}
void TVGrid::CheckCursor() {}
void TVGrid::SyncScrollBars() {}
void TVGrid::DoMouseClick(int, int, vShiftState&, bool) {}
void TVGrid::SetSheetLister(TVGrid* const&) {}
bool TVGrid::IsSheetListerNowLoading() const
{
    return false;
}
void TVGrid::BindMenuCommands(TPopupMenu*) {}
void TVGrid::UnbindMenuCommands(TPopupMenu*) {}
void TVGrid::BindScrollBar(TScrollBar*, bool) {}
void TVGrid::UnbindScrollBar(TScrollBar*) {}
void TVGrid::WMSize(TMessage&) {}
void TVGrid::WMSetFocus(TMessage&) {}
void TVGrid::WMKillFocus(TMessage&) {}
void TVGrid::WMKeyDown(TMessage&) {}
void TVGrid::WMKeyUp(TMessage&) {}
void TVGrid::WMChar(TMessage&) {}
void TVGrid::WMTimer(TMessage&) {}
void TVGrid::WMMouseMove(TMessage&) {}
void TVGrid::WMMouseDown(TMessage&) {}
void TVGrid::WMMouseUp(TMessage&) {}
void TVGrid::WMMouseDblClick(TMessage&) {}
void TVGrid::WMMouseWheel(TMessage&) {}
void TVGrid::WMMouseLeave(TMessage&) {}
void TVGrid::CMWantSpecialKey(TMessage&) {}
void TVGrid::hDataCopyClick(TObject*) {}
void TVGrid::hDataCutClick(TObject*) {}
void TVGrid::hDataPasteClick(TObject*) {}
void TVGrid::hDataMultiPasteClick(TObject*) {}
void TVGrid::hDataClearClick(TObject*) {}
void TVGrid::hCreatePage(TObject*) {}
void TVGrid::hDeletePage(TObject*) {}
void TVGrid::hDataCopyFClick(TObject*) {}
void TVGrid::hCreatePageCopyClick(TObject*) {}
void TVGrid::hDataCopyAllClick(TObject*) {}
void TVGrid::hFontOfFixNormal(TObject*) {}
void TVGrid::hFontOfFixBold(TObject*) {}
void TVGrid::hFontOfFixInvBold(TObject*) {}
void TVGrid::hFontOfDefault(TObject*) {}
void TVGrid::hFontOfSelected(TObject*) {}
void TVGrid::hFontOfSelectedFocused(TObject*) {}
void TVGrid::ScrollBarHorzScroll(TObject*, TScrollCode, int&) {}
void TVGrid::ScrollBarVertScroll(TObject*, TScrollCode, int&) {}
void TVGrid::DetachSheetLister() {}
void TVGrid::FontChanged(TFont*, int) {}
void TVGrid::ScrollBarScroll(bool, TScrollCode, int&) {}
void TVGrid::TakeFocusForSheet() {}
void TVGrid::SyncScrollBar(TScrollBar*, bool, bool) {}
void Vgrid::Register() {}
