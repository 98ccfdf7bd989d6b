// ReadSettingsText in all three modes on outside text: the whole settings file, the one-application
// text a dialog's process receives, and the merge of a text a dialog hands back. Settings texts come
// from files and from other processes, so nothing may crash or throw; what was read must write out
// as a text that reads back to the same model, and the one-application text must fit its area.
//
// The first byte picks the mode, so that each run parses only what its mode needs.
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

vFoldDialog* FirstDialog(vDKCore& core)
{
    for (FOBJLIST<vFoldApplication>::Node* a = core.applications.Head; a; a = a->Next)
        if (a->Item->dialogs.Head)
            return a->Item->dialogs.Head->Item;
    return nullptr;
}

// Whole file: once written, the model reads back completely to the same text.
void WholeFile(const AnsiString& text)
{
    vDKCore core;
    ReadSettingsText(core, text, nullptr);
    AnsiString written = GetSettingsText(core, nullptr);
    vDKCore again;
    Check(ReadSettingsText(again, written, nullptr));
    Check(GetSettingsText(again, nullptr) == written);
}

// The road of a dialog: the launcher's one-application text fits the area and gives the dialog's
// process exactly one application with that dialog; the dialog's text comes back and is merged.
void OneApplication(const AnsiString& text)
{
    vDKCore launcher;
    ReadSettingsText(launcher, text, nullptr);
    vFoldDialog* record = FirstDialog(launcher);
    if (!record)
        return;
    AnsiString pushed = GetSettingsText(launcher, record);
    Check(pushed.Length() < AppSettingsTextSize);
    vDKCore dialog;
    ReadSettingsText(dialog, pushed, nullptr);
    if (pushed.IsEmpty())
        return;
    Check(dialog.applications.Count == 1);
    Check(dialog.applications.Head->Item->dialogs.Count == 1);
    vFoldDialog* local = dialog.applications.Head->Item->dialogs.Head->Item;
    local->recentFiles.AddItem(WideString(u"C:\\new.txt"));
    dialog.rcf.AddItem(WideString(u"C:\\new.txt"));
    AnsiString back = GetSettingsText(dialog, local);
    Check(back.Length() < AppSettingsTextSize);
    ReadSettingsText(launcher, back, record, &pushed);
    Check(record->recentFiles.IndexOf(WideString(u"c:\\NEW.txt")) == 0);
}

// Merge of outside text: the launcher's model from the first half, the dialog's answer from the
// second, against the text that was pushed, against an arbitrary one, and without any.
void Merge(const AnsiString& first, const AnsiString& second)
{
    vDKCore launcher;
    ReadSettingsText(launcher, first, nullptr);
    vFoldApplication stranger(&launcher);
    vFoldDialog strangerDialog(&stranger);
    vFoldDialog* record = FirstDialog(launcher);
    vFoldDialog* filter = record ? record : &strangerDialog;
    AnsiString pushed = GetSettingsText(launcher, filter);
    ReadSettingsText(launcher, second, filter, &pushed);
    ReadSettingsText(launcher, first, filter, &second);
    ReadSettingsText(launcher, second, filter);
    if ((record = FirstDialog(launcher)) != nullptr)
        Check(GetSettingsText(launcher, record).Length() < AppSettingsTextSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto* chars = reinterpret_cast<const char*>(data) + 1;
    const auto n = int(size - 1);
    switch (data[0] % 3) {
    case 0:
        WholeFile(AnsiString(chars, n));
        break;
    case 1:
        OneApplication(AnsiString(chars, n));
        break;
    default:
        Merge(AnsiString(chars, n / 2), AnsiString(chars + n / 2, n - n / 2));
        break;
    }
    return 0;
}
