// qlvn.exe: the tray launcher. It keeps one instance, has the hook library set itself up, installs
// the four global hooks and passes its messages, idle moments and menu commands to the library.
#include "launcher/Launcher.h"
#include "launcher/Winhooklibrary_win.h"

#include "classlib/win/Appl.h"
#include "classlib/win/Dialogs.h"
#include "classlib/win/Menus.h"
#include "platform/Entryguard.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

TProgramApplication program;

const UINT commandMessage = 0xC173;
const UINT trayCallbackMessage = WM_USER + 1;
// The first, shortest form of NOTIFYICONDATAA: every shell version takes it.
const DWORD trayIconRecordSize = 88;

UINT reloadHotKeyMessage = 0;
UINT terminateMessage = 0;
UINT minimizeMessage = 0;

// UTF-16, so that its Russian half reads right whatever the user's code page.
const wchar_t alreadyRunningText[] =
    L"The program is already runned.\n"
    L"Your file open/save dialogs with additional toolbar now.\n"
    L"Program icon located in the system tray (where clock). If you do not see this icon, please, restart "
    L"your computer.\n"
    L"\n"
    L"Программа уже запущена.\n"
    L"Ваши диалоги открытия/сохранения файлов уже с дополнительной панелью.\n"
    L"Иконка программы расположена в области уведомлений (там где часы). Если Вы не видите эту иконку, "
    L"пожалуйста перезагрузите компьютер.";

const char makerWebAddress[] = "www.quillvane.example";

void ShowMessage(const AnsiString& text)
{
    Application->MessageBoxA(text.c_str(), program.Title.c_str(), MB_OK);
}

int CALLBACK BrowseFolderCallback(HWND window, UINT msg, LPARAM lParam, LPARAM data)
{
    platform::GuardEntry("BrowseFolderCallback", [&] {
        if (msg == BFFM_INITIALIZED && data) {
            SendMessageA(window, BFFM_SETSELECTIONA, 1, data);
        } else if (msg == BFFM_SELCHANGED) {
            char path[MAX_PATH] = {};
            if (SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path))
                SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, LPARAM(path));
        }
    });
    return 0;
}

AnsiString ProgramFolder()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return AnsiString();
    if (char* slash = std::strrchr(path, '\\'))
        slash[1] = 0;
    return AnsiString(path);
}

AnsiString BrowseForFolder(const AnsiString& title, AnsiString initialFolder, BFFCALLBACK callback,
                           bool editBox)
{
    if (initialFolder.IsEmpty())
        initialFolder = ProgramFolder();
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info = {};
    info.hwndOwner = program.GetHandle();
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_STATUSTEXT | (editBox ? BIF_EDITBOX : 0);
    info.lpfn = callback ? callback : BrowseFolderCallback;
    info.lParam = LPARAM(initialFolder.c_str());
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    if (!list)
        return AnsiString();
    char path[MAX_PATH] = {};
    const bool found = SHGetPathFromIDListA(list, path);
    CoTaskMemFree(list);
    return found ? AnsiString(path) : AnsiString();
}

} // namespace

// The launcher's form: its window is never shown; it receives the library's requests and owns the menu.
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);
    ~TForm1() override;

    const char* ClassName() const override { return "TForm1"; }

    // Closing the form stops the launcher, then ends the program. Only the first close (or the
    // form's destruction) stops: one asked for while the stop runs does nothing.
    void Close();
    void AppIdle();
    void Update() { UpdateTrayIcon(); }
    // Re-reads the application icon into the notification icon.
    void UpdateTrayIcon();

protected:
    void WndProc(TMessage& message) override;

private:
    std::unique_ptr<HookLibrary> library_;
    std::unique_ptr<LauncherCore> core_;
    TPopupMenu* popmMain = nullptr;
    TMenuItem* miTestOpenSave = nullptr;
    TMenuItem* miTestBrDir = nullptr;
    TMenuItem* miSettings = nullptr;
    TMenuItem* miDialogTemplates = nullptr;
    TMenuItem* miAbout = nullptr;
    TMenuItem* miTutorial = nullptr;
    TMenuItem* miHelp = nullptr;
    TMenuItem* miTellafriend1 = nullptr;
    TMenuItem* miDEBUGMODE = nullptr;
    TMenuItem* miExit = nullptr;
    TOpenDialog OpenDialog1{nullptr};
    TSaveDialog SaveDialog1{nullptr};

    NOTIFYICONDATAA iconRecord_ = {};
    AnsiString tip_;
    POINT trayPress_ = {};
    bool popupPending_ = false;
    TProgramApplication::THook appHook_;

    static uint32_t __cdecl SetupCallback1(uint32_t) { return 0; }
    static uint32_t __cdecl SetupCallback2(uint32_t) { return 0; }
    static uint32_t __cdecl SetupCallback3() { return 0; }

    // The launcher's own handling of a message after the library has seen it; true when handled.
    bool HandleMessage(TMessage& message);
    bool AppHook(TMessage& message);
    void OnCommandMessage(WPARAM wParam, LPARAM lParam);
    void TrayMouseDown();
    void Stop(bool endProgram);
    void RestoreApplication();
    void HideApplication();

    void miTestOpenSaveClick();
    void miTestBrDirClick();
    void miTellafriend1Click();
    void miTestOpenSaveMeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height);
    void miTestOpenSaveAdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect,
                                        TOwnerDrawState State);
};

TForm1::TForm1(TComponent* owner) : TForm(owner)
{
    // First: setting the caption makes the window, whose messages go to the library's side at once.
    library_ = MakeWindowsHookLibrary();
    core_ = std::make_unique<LauncherCore>(*library_);

    Caption = "Form1";
    // The menu is the form's, as its items are; shown over the form's window, whose base draws the
    // owner-drawn items through their own events.
    popmMain = new TPopupMenu(this);
    popmMain->OwnerDraw = true;
    popmMain->PopupComponent = this;
    auto add = [this](const char* name, const char* caption) {
        auto* item = new TMenuItem(this);
        item->Name = name;
        item->Caption = caption;
        popmMain->Items->Add(item);
        return item;
    };
    miTestOpenSave = add("miTestOpenSave", "Test Open/Save");
    miTestBrDir = add("miTestBrDir", "Test Browse Dir");
    // Shown and hidden with the test items above it: the menu never begins with a separator.
    TMenuItem* afterTests = add("", "-");
    miSettings = add("miSettings", "Settings");
    miDialogTemplates = add("miDialogTemplates", "Dialog templates...");
    add("", "-");
    miAbout = add("miAbout", "About Quillvane...");
    add("", "-");
    miTutorial = add("miTutorial", "Tutorial...");
    miHelp = add("miHelp", "Help");
    add("", "-");
    miTellafriend1 = add("miTellafriend1", "Tell a friend...");
    miDEBUGMODE = add("miDEBUGMODE", "DEBUG MODE");
    miDEBUGMODE->Visible = false;
    add("", "-");
    miExit = add("miExit", "Exit");

    auto command = [this](LauncherCommand c) { return [this, c](TObject*) { core_->RunCommand(c); }; };
    miSettings->OnClick = command(commandSettings);
    miDialogTemplates->OnClick = command(commandDialogTemplates);
    miAbout->OnClick = command(commandAbout);
    miTutorial->OnClick = command(commandTutorial);
    miHelp->OnClick = command(commandHelp);
    miTellafriend1->OnClick = [this](TObject*) { miTellafriend1Click(); };
    miExit->OnClick = [this](TObject*) { Close(); };
    miTestOpenSave->OnClick = [this](TObject*) { miTestOpenSaveClick(); };
    miTestBrDir->OnClick = [this](TObject*) { miTestBrDirClick(); };
    miDEBUGMODE->OnClick = [this](TObject*) {
        miTestOpenSaveClick();
        miTestBrDirClick();
    };
    auto measure = [this](TObject* sender, TCanvas* canvas, int& width, int& height) {
        miTestOpenSaveMeasureItem(sender, canvas, width, height);
    };
    miTestOpenSave->OnMeasureItem = measure;
    miDEBUGMODE->OnMeasureItem = measure;
    miTestOpenSave->OnAdvancedDrawItem = [this](TObject* sender, TCanvas* canvas, const TRect& rect,
                                                TOwnerDrawState state) {
        miTestOpenSaveAdvancedDrawItem(sender, canvas, rect, state);
    };
    SaveDialog1.DefaultExt = "ext";

    miTestOpenSave->Visible = false;
    miTestBrDir->Visible = false;
    afterTests->Visible = false;

    reloadHotKeyMessage = RegisterWindowMessageA("QLReloadHotKeyMessage");
    terminateMessage = RegisterWindowMessageA("QLTerminateMessage");
    minimizeMessage = RegisterWindowMessageA("QLMinimizeMessage");

    program.OnIdle = [this] { AppIdle(); };

    SetupCallbacks callbacks;
    const uint32_t self = uint32_t(uintptr_t(this));
    callbacks.code[0] = uint32_t(uintptr_t(&SetupCallback1));
    callbacks.code[1] = uint32_t(uintptr_t(&SetupCallback2));
    callbacks.code[2] = uint32_t(uintptr_t(&SetupCallback3));
    callbacks.object[0] = callbacks.object[1] = callbacks.object[2] = self;
    core_->Start(uintptr_t(HWND(Handle)), callbacks);

    tip_ = core_->TipText();
    miSettings->Caption = core_->Text(2);
    miAbout->Caption = core_->Text(3);
    miTutorial->Caption = core_->Text(4);
    miHelp->Caption = core_->Text(5);
    miTellafriend1->Caption = core_->Text(7);
    miExit->Caption = core_->Text(8);
    miDialogTemplates->Caption = core_->Text(9);

    iconRecord_.cbSize = trayIconRecordSize;
    iconRecord_.hWnd = program.GetHandle();
    iconRecord_.uID = 0;
    iconRecord_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    iconRecord_.uCallbackMessage = trayCallbackMessage;
    iconRecord_.hIcon = program.Icon();
    std::strncpy(iconRecord_.szTip, tip_.c_str(), 63);
    iconRecord_.szTip[63] = 0;
    Shell_NotifyIconA(NIM_ADD, &iconRecord_);

    appHook_ = [this](TMessage& message) { return AppHook(message); };
    program.HookMainWindow(&appHook_);
    PostMessageA(program.GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

TForm1::~TForm1()
{
    Stop(false);
}

void TForm1::Stop(bool endProgram)
{
    // The library's stop detaches every dialog it serves, and their requests to hand their settings
    // back arrive at this window while it waits: they reach the library until its stop returns. Its
    // notices show then, and the program ends once the user has answered them.
    core_->Stop(
        uintptr_t(HWND(Handle)),
        [this] {
            program.UnhookMainWindow(&appHook_);
            Shell_NotifyIconA(NIM_DELETE, &iconRecord_);
        },
        endProgram ? std::function<void()>([] { program.Terminate(); }) : std::function<void()>());
}

void TForm1::Close()
{
    Stop(true);
}

void TForm1::UpdateTrayIcon()
{
    iconRecord_.hIcon = program.Icon();
    Shell_NotifyIconA(NIM_MODIFY, &iconRecord_);
}

void TForm1::RestoreApplication()
{
    program.Restore();
    ShowWindow(program.GetHandle(), SW_RESTORE);
    SetForegroundWindow(program.GetHandle());
}

void TForm1::HideApplication()
{
    program.Minimize();
    ShowWindow(program.GetHandle(), SW_HIDE);
}

bool TForm1::AppHook(TMessage& message)
{
    if (message.Msg == WM_SYSCOMMAND && (message.WParam & 0xFFF0) == SC_MINIMIZE) {
        RestoreApplication();
        HideApplication();
        message.Result = 0;
        return true;
    }
    if (message.Msg == WM_SYSCOMMAND && (message.WParam & 0xFFF0) == SC_RESTORE) {
        RestoreApplication();
        message.Result = 0;
        return true;
    }
    // The tray callbacks arrive here, since the icon belongs to the application window. Only the
    // launcher's own handling: the form's default processing is not meant for another window's messages.
    if (!core_->ShutDown())
        core_->ForwardMessage(message.Msg, uint32_t(message.WParam), uint32_t(message.LParam));
    HandleMessage(message);
    return false;
}

void TForm1::WndProc(TMessage& message)
{
    if (!core_->ShutDown())
        core_->ForwardMessage(message.Msg, uint32_t(message.WParam), uint32_t(message.LParam));
    const bool handled = HandleMessage(message);
    TForm::WndProc(message);
    if (handled && message.Msg == WM_QUERYENDSESSION)
        message.Result = 1;
}

bool TForm1::HandleMessage(TMessage& message)
{
    if (terminateMessage && message.Msg == terminateMessage) {
        Close();
        return true;
    }
    switch (message.Msg) {
    case commandMessage:
        OnCommandMessage(message.WParam, message.LParam);
        return true;
    case WM_QUERYENDSESSION:
        message.Result = 1;
        return true;
    case WM_ENDSESSION:
        // Only a session that really ends; the process may be gone once this returns.
        if (message.WParam)
            Close();
        return true;
    case trayCallbackMessage:
        if (message.LParam == WM_LBUTTONDOWN || message.LParam == WM_RBUTTONDOWN)
            TrayMouseDown();
        return true;
    default:
        return false;
    }
}

void TForm1::OnCommandMessage(WPARAM wParam, LPARAM)
{
    if (wParam == 13)
        miDEBUGMODE->Visible = true;
}

void TForm1::TrayMouseDown()
{
    GetCursorPos(&trayPress_);
    popupPending_ = true;
}

void TForm1::AppIdle()
{
    if (core_->Stopping())
        return;
    if (popupPending_) {
        popupPending_ = false;
        HWND window = Handle;
        // In front, so that the menu closes when the user clicks elsewhere.
        SetForegroundWindow(window);
        popmMain->Popup(trayPress_.x, trayPress_.y - 16);
    }
    core_->Idle();
}

void TForm1::miTellafriend1Click()
{
    const AnsiString link = AnsiString("mailto:enter friend e-mail here?Subject=Quillvane : "
                                       "Open-Save%20dialogs%20enhancement%20(") +
                            makerWebAddress + ")&body=Hello ! %0d%0d" + "http://" + makerWebAddress +
                            "%0d.%0d%0d";
    ShellExecuteA(Handle, "open", link.c_str(), nullptr, nullptr, SW_HIDE);
}

void TForm1::miTestOpenSaveClick()
{
    if (!OpenDialog1.Execute())
        OpenDialog1.FileName = AnsiString();
    ShowMessage(OpenDialog1.FileName);
    if (!SaveDialog1.Execute())
        SaveDialog1.FileName = AnsiString();
    ShowMessage(SaveDialog1.FileName);
}

void TForm1::miTestBrDirClick()
{
    ShowMessage(BrowseForFolder("Caption", "c:\\", nullptr, false));
}

void TForm1::miTestOpenSaveMeasureItem(TObject*, TCanvas* ACanvas, int& Width, int& Height)
{
    TFontStyles style = ACanvas->Font->Style;
    style << fsBold;
    ACanvas->Font->Style = style;
    Width = ACanvas->TextWidth(miTestOpenSave->Caption) + 10;
    Height = ACanvas->TextHeight(miTestOpenSave->Caption);
}

void TForm1::miTestOpenSaveAdvancedDrawItem(TObject*, TCanvas* ACanvas, const TRect& ARect,
                                            TOwnerDrawState State)
{
    const bool selected = State.Contains(odSelected);
    ACanvas->Font->Color = selected ? TColor(0xFFFFFF) : TColor(0);
    for (int i = 0; i < ARect.Width(); ++i) {
        ACanvas->Pen->Color = TColor(selected ? i * 65536 : 16777215 - i * 65536);
        ACanvas->MoveTo(ARect.left + i, ARect.top);
        ACanvas->LineTo(ARect.left + i, ARect.bottom);
    }
    TFontStyles style = ACanvas->Font->Style;
    style << fsBold;
    ACanvas->Font->Style = style;
    ACanvas->Brush->Style = bsClear;
    IntersectClipRect(ACanvas->Handle, ARect.left, ARect.top, ARect.right, ARect.bottom);
    ACanvas->TextOutA(ARect.left + 5, ARect.top, miTestOpenSave->Caption);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const bool secondCopy = platform::GuardEntry("WinMain", false, [] {
        // One call decides: whoever creates the mutex first is the instance; nothing to race between.
        HANDLE mutex = CreateMutexA(nullptr, TRUE, "qlvSingleInstance");
        if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(mutex);
            // Posted: a hung window elsewhere must not hold up the second copy.
            PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("qlvSingleInstanceMessage"), 0, 0);
            program.Title = "Quillvane";
            MessageBoxW(nullptr, alreadyRunningText, L"Quillvane", MB_OK | MB_TASKMODAL);
            return true;
        }
        program.Title = "Quillvane";
        program.ShowMainForm = false;
        try {
            TForm1 form(nullptr);
            program.Run(&form);
            Application->MainForm = nullptr;
        } catch (...) {
            program.ShowException();
            // Shown to the user, and counted like any exception an entry caught.
            platform::ReportEntryCatch("WinMain", "the launcher's run ended with an exception");
        }
        if (mutex) {
            ReleaseMutex(mutex);
            CloseHandle(mutex);
        }
        return false;
    });
    if (secondCopy)
        return 0;
    // Anything an entry guard caught, here or in the library, makes the run fail.
    return LauncherExitCode();
}
