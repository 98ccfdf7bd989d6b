/*
 * Builds and runs the launcher's about window, and holds the form helpers it uses to load a
 * picture, centre, come forward and show modally. One form is made on demand and reused: closing
 * hides it, which ends the modal loop, and the next request shows it again. Deletion depends on
 * when the launcher stops: DestroyAboutWindow deletes an idle form itself, but one inside its
 * modal loop is left to ShowAboutWindow, which is still on the stack. The shared pointer
 * aboutWindow tells the two cases apart.
 */
#include "hooklib/panel/Aboutform.h"

#include "hooklib/Dispatch_win.h"
#include "hooklib/Setup.h"

#include "classlib/core/Exception.h"

#include <shellapi.h>

#include <exception>
#include <functional>
#include <utility>

namespace {

// Set by MakeAboutWindow and cleared by DestroyAboutWindow. A form that no longer equals it has
// been given up and belongs to the ShowAboutWindow call that is showing it.
TfrmAbout* aboutWindow = nullptr;

// Colours of the window, as the class library writes them (0x00BBGGRR).
constexpr TColor aboutFormColor = TColor(11517120);
constexpr TColor aboutNoticeColor = TColor(14673126);
constexpr TColor aboutSiteColor = TColor(13489624);

constexpr int aboutClientWidth = 311;
constexpr int aboutClientHeight = 136;

constexpr char aboutNotice[] = "Quick access to folders and files in every file dialog";

AboutShell& SystemAboutShell()
{
    static AboutShell shell;
    return shell;
}

TLabel* NewBandLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                     TAlign align, int height, TColor color)
{
    auto* label = new TLabel(owner);
    label->Name = name;
    label->AutoSize = false;
    label->Alignment = taCenter;
    label->Layout = tlCenter;
    label->Caption = caption;
    label->Color = color;
    label->Font->Name = "Tahoma";
    label->Height = height;
    label->Parent = parent;
    label->Align = align;
    return label;
}

} // namespace

platform::Seam<AboutShell> AboutShellSeam{SystemAboutShell};

intptr_t AboutShell::OpenWithShell(HWND owner, const char* file, const char* parameters)
{
    // The HINSTANCE returned is no real handle, just a number: above 32 means success, anything
    // lower is an error code.
    return reinterpret_cast<intptr_t>(ShellExecuteA(owner, "open", file, parameters, nullptr, SW_SHOWNORMAL));
}

TfrmAbout::TfrmAbout(TComponent* owner) : TForm(owner)
{
    Name = "frmAbout";
    Caption = "About...";
    BorderStyle = bsDialog;
    Color = aboutFormColor;
    PlaceLauncherForm(this, aboutClientWidth, aboutClientHeight);

    Panel1 = new TPanel(this);
    Panel1->Name = "Panel1";
    Panel1->Height = 65;
    Panel1->Color = clWhite;
    Panel1->BevelOuter = bvNone;
    Panel1->BevelInner = bvLowered;
    Panel1->Parent = this;
    Panel1->Align = alTop;
    imgMain = new TImager(this);
    imgMain->Name = "imgMain";
    imgMain->BevelOuter = bvNone;
    imgMain->ImagerShowMode = tismManualPos;
    imgMain->Transparent = true;
    imgMain->BkColor = clWhite;
    imgMain->Cursor = crHandPoint;
    // Centred by hand: (311 - 181) / 2 leaves 65 pixels on either side. The logo ends at 45, the
    // version line runs from 46 to 60, and both fit the band's height of 65.
    imgMain->SetBounds((aboutClientWidth - 181) / 2, 4, 181, 41);
    imgMain->Parent = Panel1;
    LoadLauncherPicture(imgMain, "logo.bmp");
    lbVer = new TLabel(this);
    lbVer->Name = "lbVer";
    lbVer->AutoSize = false;
    lbVer->Alignment = taCenter;
    lbVer->Transparent = true;
    lbVer->Font->Color = clDkGray;
    lbVer->SetBounds((aboutClientWidth - 185) / 2, 46, 185, 14);
    lbVer->Parent = Panel1;

    Label1 = NewBandLabel(this, this, "Label1", aboutNotice, alTop, 22, aboutNoticeColor);
    // Two controls are aligned to the top; 65 is Panel1's height, which puts the notice below it.
    // Change both numbers together.
    Label1->Top = 65;
    Panel2 = new TPanel(this);
    Panel2->Name = "Panel2";
    Panel2->Height = 37;
    Panel2->BevelInner = bvRaised;
    Panel2->BevelOuter = bvLowered;
    Panel2->Parent = this;
    Panel2->Align = alBottom;
    sbClose = new TSpeedButton(this);
    sbClose->Name = "sbClose";
    sbClose->Caption = "OK";
    sbClose->SetBounds(aboutClientWidth - 93 - 6, (37 - 26) / 2, 93, 26);
    sbClose->Parent = Panel2;
    sbClose->Anchors = TAnchors{akTop, akRight};

    // The height of 0 is a placeholder, as alClient takes what the bands leave: 136 - 65 - 22 - 37
    // = 12 pixels.
    lbSite = NewBandLabel(this, this, "lbSite", makerSiteAddress, alClient, 0, aboutSiteColor);
    lbSite->Font->Style = TFontStyles() << fsUnderline;
    lbSite->Font->Color = clBlack;
    lbSite->Cursor = crHandPoint;

    sbClose->OnClick = [this](TObject* s) { sbCloseClick(s); };
    lbSite->OnClick = [this](TObject* s) { lbSiteClick(s); };
    imgMain->OnClick = [this](TObject* s) { lbSiteClick(s); };

    lbVer->Caption = aboutVersionText;
}

void TfrmAbout::HandleCreated()
{
    TForm::HandleCreated();
    PlaceLauncherForm(this, aboutClientWidth, aboutClientHeight);
}

void TfrmAbout::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    // Set at creation, so the window is topmost from the start, and again if its handle is ever
    // recreated.
    params.ExStyle |= WS_EX_TOPMOST;
}

void TfrmAbout::WndProc(TMessage& message)
{
    // Returns before the base class sees the message, so its own close handling never runs and the
    // form survives for the next request.
    if (message.Msg == WM_CLOSE) {
        Hide();
        message.Result = 0;
        return;
    }
    TForm::WndProc(message);
}

void TfrmAbout::sbCloseClick(TObject*)
{
    // Goes through WM_CLOSE so that the button and the title bar's close share one path.
    Perform(WM_CLOSE, 0, 0);
}

void TfrmAbout::lbSiteClick(TObject*)
{
    // Without the scheme the shell would take the caption for a file name. The local keeps the
    // text alive for both calls below.
    const AnsiString url = "http://" + lbSite->Caption;
    AboutShell& shell = AboutShellSeam.Current();
    // 2 (file not found): no handler for web addresses; Explorer takes the address as its argument.
    if (shell.OpenWithShell(Handle, url.c_str(), nullptr) == ERROR_FILE_NOT_FOUND)
        shell.OpenWithShell(Handle, "explorer", url.c_str());
}

TfrmAbout* AboutWindow()
{
    return aboutWindow;
}

TfrmAbout* MakeAboutWindow()
{
    // The form has no owner to delete it, so its lifetime rests on DestroyAboutWindow and
    // ShowAboutWindow alone.
    if (!aboutWindow)
        aboutWindow = new TfrmAbout(nullptr);
    return aboutWindow;
}

void ShowAboutWindow()
{
    // Kept in a local because the modal loop dispatches messages, and DestroyAboutWindow may clear
    // aboutWindow before the loop returns.
    TfrmAbout* form = MakeAboutWindow();
    // A request while it shows (the panel's item, the tray menu) only brings it forward.
    if (form->Visible || form->InModalLoop()) {
        BringLauncherWindowForward(form);
        return;
    }
    ShowLauncherFormModal(form);
    // The launcher stopped while the window showed: the stop left the form to this call.
    if (form != aboutWindow)
        delete form;
}

void DestroyAboutWindow()
{
    // Cleared before anything else, so a repeated call finds null and does nothing, and
    // ShowAboutWindow sees the difference once its loop ends.
    TfrmAbout* form = std::exchange(aboutWindow, nullptr);
    if (form && form->InModalLoop()) {
        // Hidden, the form ends its loop, and the call that showed it deletes it then.
        form->Hide();
        KeepLibraryLoaded();
        return;
    }
    delete form;
}

void LoadLauncherPicture(TImager* box, const char* leaf)
{
    const AnsiString path = LauncherProgramFolder() + "\\glyphs\\" + leaf;
    // Failures of either exception family end here; otherwise a missing picture would abort the
    // constructor of the form that wanted it.
    try {
        box->Picture->LoadFromFile(path);
    } catch (const Exception&) {
    } catch (const std::exception&) {
    }
}

void PlaceLauncherForm(TForm* form, int clientWidth, int clientHeight)
{
    form->ClientWidth = clientWidth;
    form->ClientHeight = clientHeight;
    // The client size must be set first, since it determines the outer Width and Height used here.
    // On a screen 1920 wide, a form 317 wide starts at 801.
    form->SetBounds((GetSystemMetrics(SM_CXSCREEN) - form->Width) / 2,
                    (GetSystemMetrics(SM_CYSCREEN) - form->Height) / 2, form->Width, form->Height);
}

void BringLauncherWindowForward(TForm* form)
{
    form->Show();
    HWND window = form->Handle;
    // Raising a minimised window would leave it an icon, so it is restored first.
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    BringWindowToTop(window);
    SetForegroundWindow(window);
}

void ShowLauncherFormModal(TForm* form)
{
    HWND launcher = reinterpret_cast<HWND>(Launcher().window);
    // The launcher is disabled here only if it is this thread's window and still enabled. If an
    // outer modal call has already disabled it, disable stays false and this call does not enable
    // it too early.
    const bool disable = launcher && IsWindow(launcher) &&
                         GetWindowThreadProcessId(launcher, nullptr) == GetCurrentThreadId() &&
                         IsWindowEnabled(launcher);
    struct Restore {
        HWND launcher;
        bool enable;
        std::function<void()> idle;
        // A destructor, so the idle handler and the launcher's window are restored even if
        // ShowModal throws. Nested calls each put back the handler they found. The window is
        // checked again because it may have gone during the loop.
        ~Restore()
        {
            Application->OnIdle = std::move(idle);
            if (enable && IsWindow(launcher))
                EnableWindow(launcher, TRUE);
        }
    } restore{launcher, disable, std::exchange(Application->OnIdle, [] { CallBackFunction(0, 0, 0, 0); })};
    if (disable)
        EnableWindow(launcher, FALSE);
    BringLauncherWindowForward(form);
    form->ShowModal();
}

void KeepLibraryLoaded()
{
    HMODULE module = nullptr;
    // With the FROM_ADDRESS flag the name argument is an address inside the module, here this
    // function's own. PIN makes later FreeLibrary calls ineffective, so no matching release is
    // needed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&KeepLibraryLoaded), &module);
}
