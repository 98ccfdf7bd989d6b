/*
 * Turns one dialog record into its OFDLG text block and back; writer and reader must use the same
 * keys and list prefixes, or a value is lost on the next read.
 */
#include "hooklib/Folddialog.h"

#include "hooklib/Attach.h"

#include "kelmlib/base/Mime6.h"

vFoldDialog::vFoldDialog(vFoldApplication* ownerApp) : owner(ownerApp)
{
    listType = ViewModeFromApp;
    sortType = ViewModeFromApp;
    restoreLastFolderType = 1;
}

vFoldDialog::~vFoldDialog()
{
    // Done in the destructor body, while the record passed along still has all its members.
    if (panel || infoPanel || places)
        DestroyCompanionForms(*this);
}

void vFoldDialog::ReadFoldFrom(StructTXTReader& block)
{
    Name = RecordNameOf(block);
    dialogIdStr = kl(DecodeMIMEStr(block.values.GetValue("dialogIdStr")));
    vFoldSettings::ReadFoldFrom(block);
    recentFolders.ReadFrom(block, "fld", true);
    recentFiles.ReadFrom(block, "fil", true);
    sizes.ReadFrom(block, "fd");
}

AnsiString vFoldDialog::GetFoldAsText()
{
    AnsiString id = dialogIdStr.ToAnsiString();
    AnsiString text = "OFDLG {\n";
    // Encoding keeps a quote in the title from ending the value early; the reader skips the copy
    // after the slashes.
    text += "dialogIdStr='" + EncodeMIMEStr(id) + "';//" + CommentCopy(id) + "\n";
    text += vFoldSettings::GetFoldAsText() + "\n";
    text += sizes.GetAsText("fd") + "\n";
    text += recentFolders.GetAsText("fld", true) + "\n";
    text += recentFiles.GetAsText("fil", true) + "\n";
    text += ";} " + Name + ";\n";
    return text;
}
