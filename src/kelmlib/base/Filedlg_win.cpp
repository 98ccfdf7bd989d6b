/*
 * Each call builds a dialog of the wanted kind, runs it and returns its file name, keeping nothing
 * between calls.
 */
#include "kelmlib/base/Filedlg_win.h"

#include "classlib/win/Dialogs.h"

#include <memory>

AnsiString FileDlg(bool open, const AnsiString& title, const AnsiString& defaultExt, const AnsiString& filter,
                   const AnsiString& initialDir)
{
    // Holds either kind, so the settings below are written once and serve both.
    std::unique_ptr<TOpenDialog> dialog;
    if (open) {
        dialog = std::make_unique<TOpenDialog>(nullptr);
    } else {
        dialog = std::make_unique<TSaveDialog>(nullptr);
        dialog->Options << ofOverwritePrompt;
    }
    dialog->Title = title;
    dialog->DefaultExt = defaultExt;
    dialog->Filter = filter;
    dialog->InitialDir = initialDir;
    return dialog->Execute() ? dialog->FileName : AnsiString();
}
