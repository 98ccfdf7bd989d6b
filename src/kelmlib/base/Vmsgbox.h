// The library's message boxes: stop and warning boxes, yes/no questions, the save question, the
// file-system questions and the document guard TSaveDocControl.
//
// Every box goes through one function, ShowMessageBox. By default it is shown by the class
// library's application object (on POSIX there is no screen: the box is written to the error stream
// and answered as if it was closed); tests put a capture in its place with SetMessageBoxFunc.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <functional>

// Box flags and answers, with the values of the system's MB_ and ID constants.
enum : int {
    mbOk = 0x00,
    mbOkCancel = 0x01,
    mbYesNoCancel = 0x03,
    mbYesNo = 0x04,
    mbIconHand = 0x10,
    mbIconQuestion = 0x20,
    mbIconExclamation = 0x30,
    mbIconAsterisk = 0x40,
};
enum : int { idOk = 1, idCancel = 2, idYes = 6, idNo = 7 };

// Shows a box: text, caption, flags; answers the identifier of the pressed button.
using MessageBoxFunc = std::function<int(const AnsiString& text, const AnsiString& caption, int flags)>;
// Puts f in place of the function that shows the boxes (an empty f brings back the default) and
// answers the one it replaces.
MessageBoxFunc SetMessageBoxFunc(MessageBoxFunc f);
int ShowMessageBox(const AnsiString& text, const AnsiString& caption, int flags);
// The default: the class library's application object shows the box.
int SystemMessageBox(const AnsiString& text, const AnsiString& caption, int flags);

// An empty caption gives the default one: "Stop" for all but WarnMessage ("Warning").
void StopMessage(const AnsiString& text, AnsiString caption = "");
void WarnMessage(const AnsiString& text, AnsiString caption = "");
// StopMessage with a C-string caption; null or empty gives "Stop".
void MBox(const AnsiString& text, const char* caption = nullptr);
// True when Yes was pressed.
bool AskYesNo(const AnsiString& text, AnsiString caption = "");
// cancelled is set when the box was answered with Cancel (or closed), cleared otherwise.
bool AskYesNoCancel(const AnsiString& text, bool& cancelled, AnsiString caption = "");
// With the stop icon.
bool AskYesNoRed(const AnsiString& text, AnsiString caption = "");
// With the exclamation icon.
bool AskYesNoWarn(const AnsiString& text, AnsiString caption = "");
// Yes/No/Cancel without a caption; answers idYes, idNo or idCancel.
int ConfirmSave(const AnsiString& text);
// The notice that a function is not implemented yet; answers the button.
int NotRealized();

// When nothing exists at path, creates the folder (one level), after asking when ask is 1;
// a failure is reported in a box.
void SvDirExists(AnsiString& path, int32_t ask);
// True when the file may be written: it does not exist, or the user agreed to overwrite it.
bool SvFileExists(const AnsiString& path);

// Asks to save a document before it is closed.
class TSaveDocControl {
public:
    // The document holds no unsaved changes.
    bool Saved = true;
    // What CloseDoc answers when closing may go on.
    bool CloseResult = true;
    // Saves the document; true when it was saved. May be unset.
    std::function<bool()> OnSave;
    AnsiString Question;

    // True when the document may be closed: it is saved, the user chose not to save it, or it was
    // saved on the user's request.
    bool CloseDoc();
};
