/*
 * Fills an OPENFILENAMEW from a dialog's properties, shows the system's open or save dialog and,
 * once the user confirms, writes the choice back. Both Execute methods lead to Run, whose argument
 * picks the system function to call. The wide strings there are locals of Run because the
 * structure holds bare pointers into them until that call returns.
 */
#include "classlib/win/Dialogs.h"

#include "classlib/win/Forms.h"
#include "platform/Codepage.h"

#include <commdlg.h>

#include <vector>

namespace {

// "a|b|c" as the dialog wants it: "a\0b\0c\0\0".
std::wstring FilterText(const AnsiString& filter)
{
    std::wstring w = WideText(filter);
    // An empty filter stays empty, without the closing zeros, so that Run passes null for it.
    if (w.empty())
        return w;
    for (wchar_t& c : w)
        if (c == L'|')
            c = 0;
    w.push_back(0);
    w.push_back(0);
    return w;
}

} // namespace

bool TOpenDialog::Execute()
{
    return Run(false);
}

bool TSaveDialog::Execute()
{
    return Run(true);
}

bool TOpenDialog::Run(bool save)
{
    // Long enough for any path the system takes.
    std::vector<wchar_t> file(32768, 0);
    std::wstring name = WideText(FileName);
    // A name that does not fit together with its terminator is left out, and the dialog starts
    // with an empty name.
    if (name.size() < file.size())
        std::copy(name.begin(), name.end(), file.begin());
    std::wstring filter = FilterText(Filter);
    std::wstring title = WideText(Title);
    std::wstring defaultExt = WideText(DefaultExt);
    std::wstring initialDir = WideText(InitialDir);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = Application->DialogOwner();
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = DWORD(FilterIndex);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
    ofn.Flags = OFN_EXPLORER;
    const struct {
        TOpenOption option;
        DWORD flag;
    } flags[] = {
        {ofReadOnly, OFN_READONLY},           {ofOverwritePrompt, OFN_OVERWRITEPROMPT},
        {ofHideReadOnly, OFN_HIDEREADONLY},   {ofNoChangeDir, OFN_NOCHANGEDIR},
        {ofPathMustExist, OFN_PATHMUSTEXIST}, {ofFileMustExist, OFN_FILEMUSTEXIST},
        {ofCreatePrompt, OFN_CREATEPROMPT},   {ofEnableSizing, OFN_ENABLESIZING},
    };
    for (const auto& f : flags)
        if (Options.Contains(f.option))
            ofn.Flags |= f.flag;

    BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    // Cancelling and failing both end here, with FileName and FilterIndex as they were.
    if (!ok)
        return false;
    file.back() = 0;
    FileName = AnsiString(platform::WideToAnsi(reinterpret_cast<const char16_t*>(file.data())));
    FilterIndex = int(ofn.nFilterIndex);
    return true;
}
