// The panel's side of an attached dialog's messages. The panel forms come with their own units; until
// then the dialog side keeps only the record of the dialog up to date.
#include "hooklib/Attach.h"

#include "hooklib/Folddialog.h"

void SetupForDialog(vFoldDialog& record, uintptr_t window, const AnsiString& templateName, uint8_t kind)
{
    record.window = window;
    record.templateName = kl(templateName);
    record.dialogKind = kind;
}

void DockPanelToDialog(vFoldDialog&, bool) {}

void ArrangeZOrderOnDialogActivate(vFoldDialog&, bool, uintptr_t) {}

void FocusPanelOnMenuSelect(vFoldDialog&) {}

void OnDialogNotifyPosted(vFoldDialog&, uint32_t) {}

void OnDialogNotifySync(vFoldDialog&, uint32_t, const void*) {}

void OnHookMouseMessage(vFoldDialog&, uintptr_t, intptr_t) {}

void SetDialogViewMode(vFoldDialog&, uintptr_t, intptr_t) {}

void DestroyCompanionForms(vFoldDialog& record)
{
    record.panel = nullptr;
    record.infoPanel = nullptr;
    record.places = nullptr;
}

void SaveKeptChangesAtClose(vFoldDialog&, vDKCore&) {}
