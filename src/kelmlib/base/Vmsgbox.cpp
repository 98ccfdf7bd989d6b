/*
 * Composes stop, warning, question and file-system boxes from a text, a caption and flags, and
 * reduces the pressed button to a simple answer where one is wanted. The boxes meet in
 * ShowMessageBox, which calls the installed function or, when that is empty, SystemMessageBox.
 * CloseDoc builds on ConfirmSave to decide whether a document may go.
 */
#include "kelmlib/base/Vmsgbox.h"

#include "classlib/core/FileSys.h"
#include "platform/Codepage.h"
#include "platform/Fsys2.h"

#include <utility>

namespace {

MessageBoxFunc& InstalledFunc()
{
    // Built on the first call, so a function can be installed even while other globals are still
    // being constructed.
    static MessageBoxFunc f;
    return f;
}

AnsiString OrDefault(const AnsiString& caption, const char* fallback)
{
    return caption.IsEmpty() ? AnsiString(fallback) : caption;
}

bool Present(const AnsiString& path)
{
    uint32_t attributes = platform::PathAttributes(platform::AnsiToWide(path.str()));
    // Zero attributes count as absent too. A plain file at the path counts as present, so
    // SvDirExists then creates nothing.
    return attributes != platform::attrUnreadable && attributes != 0;
}

} // namespace

MessageBoxFunc SetMessageBoxFunc(MessageBoxFunc f)
{
    // Moving out leaves the stored function in an unspecified state, so the assignment after it is
    // needed even when f is empty.
    MessageBoxFunc previous = std::move(InstalledFunc());
    InstalledFunc() = std::move(f);
    return previous;
}

int ShowMessageBox(const AnsiString& text, const AnsiString& caption, int flags)
{
    // A copy: the function may put another in its place while it runs, which would destroy it and
    // what it holds under its own call.
    const MessageBoxFunc f = InstalledFunc();
    return f ? f(text, caption, flags) : SystemMessageBox(text, caption, flags);
}

void StopMessage(const AnsiString& text, AnsiString caption)
{
    ShowMessageBox(text, OrDefault(caption, "Stop"), mbOk | mbIconHand);
}

void WarnMessage(const AnsiString& text, AnsiString caption)
{
    ShowMessageBox(text, OrDefault(caption, "Warning"), mbOk | mbIconExclamation);
}

void MBox(const AnsiString& text, const char* caption)
{
    StopMessage(text, AnsiString(caption));
}

bool AskYesNo(const AnsiString& text, AnsiString caption)
{
    return ShowMessageBox(text, OrDefault(caption, "Stop"), mbYesNo | mbIconQuestion) == idYes;
}

bool AskYesNoCancel(const AnsiString& text, bool& cancelled, AnsiString caption)
{
    int answer = ShowMessageBox(text, OrDefault(caption, "Stop"), mbYesNoCancel | mbIconQuestion);
    // A box that could not be shown (0) asked nobody: it counts as cancelled, not as No.
    cancelled = answer == idCancel || answer == 0;
    return answer == idYes;
}

bool AskYesNoRed(const AnsiString& text, AnsiString caption)
{
    return ShowMessageBox(text, OrDefault(caption, "Stop"), mbYesNo | mbIconHand) == idYes;
}

bool AskYesNoWarn(const AnsiString& text, AnsiString caption)
{
    return ShowMessageBox(text, OrDefault(caption, "Stop"), mbYesNo | mbIconExclamation) == idYes;
}

int ConfirmSave(const AnsiString& text)
{
    return ShowMessageBox(text, AnsiString(), mbYesNoCancel | mbIconQuestion);
}

int NotRealized()
{
    return ShowMessageBox("Эта функция еще не реализована", "Сообщение", mbOk | mbIconAsterisk);
}

void SvDirExists(AnsiString& path, int32_t ask)
{
    if (Present(path))
        return;
    // Preset to OK, so with ask other than 1 the folder is made without a question.
    int answer = idOk;
    if (ask == 1)
        answer = ShowMessageBox("Папка " + path + " отсутствует, создать?", "Message",
                                mbOkCancel | mbIconQuestion);
    if (answer == idOk && !platform::MakeFolder(platform::AnsiToWide(path.str())))
        ShowMessageBox("Ошибка создания " + path, "Error", mbOk | mbIconHand);
}

bool SvFileExists(const AnsiString& path)
{
    if (!FileExists(path))
        return true;
    // Cancel and an answer of 0 both refuse the overwrite.
    return ShowMessageBox("Файл " + path + " уже существует , перезаписать?", "Message",
                          mbOkCancel | mbIconQuestion) == idOk;
}

bool TSaveDocControl::CloseDoc()
{
    // Even a saved document stays open when CloseResult is false.
    if (Saved)
        return CloseResult;
    switch (ConfirmSave(Question)) {
    case idCancel:
    case 0: // no box could be shown: keep the document open rather than lose its changes
        return false;
    case idYes:
        // Without OnSave, Saved stays false, so Yes keeps the document open just as a failed save
        // does.
        if (OnSave)
            Saved = OnSave();
        return Saved ? CloseResult : false;
    // No leaves Saved false, so a later call asks again.
    default:
        return CloseResult;
    }
}
