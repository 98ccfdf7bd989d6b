// The launcher's about window (TfrmAbout): the product's logo, the version, a notice line and a link
// that opens the maker's web site through the shell. It lives in the launcher's process; made on the
// first request without an owner, kept until the launcher stops, shown modally on each request and
// only hidden by its button.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/win/Buttons.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/StdCtrls.h"
#include "kelmlib/components/Imager_win.h"
#include "platform/Seam.h"

#include <windows.h>

#include <cstdint>

// The maker's web address as the link shows it, without a scheme.
constexpr char makerSiteAddress[] = "www.quillvane.example";
constexpr char aboutVersionText[] = "Ver 1.6";

class TfrmAbout : public TForm {
public:
    explicit TfrmAbout(TComponent* owner);

    const char* ClassName() const override { return "TfrmAbout"; }

    TPanel* Panel1 = nullptr; // the white band at the top
    TImager* imgMain = nullptr;
    TLabel* lbVer = nullptr;
    TLabel* Label1 = nullptr; // the notice line
    TLabel* lbSite = nullptr;
    TPanel* Panel2 = nullptr; // the band at the bottom
    TSpeedButton* sbClose = nullptr;

    // Hides the window.
    void sbCloseClick(TObject* Sender);
    // The link and the logo: the site's address through the shell, or Explorer with it where the
    // shell has nothing for web addresses.
    void lbSiteClick(TObject* Sender);

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // WM_CLOSE hides the window.
    void WndProc(TMessage& message) override;
};

// The launcher's about window; null until the first request.
TfrmAbout* AboutWindow();
// The launcher's about window, made on the first call and kept (hidden until shown).
TfrmAbout* MakeAboutWindow();

// How the about window has the shell open an address; tests put their own in through AboutShellSeam.
class AboutShell {
public:
    virtual ~AboutShell() = default;
    // ShellExecuteA (owner, "open", file, parameters, no folder, SW_SHOWNORMAL); its answer.
    virtual intptr_t OpenWithShell(HWND owner, const char* file, const char* parameters);
};
extern platform::Seam<AboutShell> AboutShellSeam;

// The launcher's windows show pictures of the program folder's "glyphs": the picture (magenta where
// it is transparent) into the box; a file that cannot be read leaves the box empty.
void LoadLauncherPicture(TImager* box, const char* leaf);
// Gives a launcher's form its client size and puts it in the middle of the screen. Called again once
// the window exists, when the frame it really has is known.
void PlaceLauncherForm(TForm* form, int clientWidth, int clientHeight);
// A form of the launcher made visible and brought in front of the other windows.
void BringLauncherWindowForward(TForm* form);
// Shows a form of the launcher modally, in front: the launcher's window (hidden, so the form's loop
// would pass it over) is disabled with the thread's other windows while the form shows, and since the
// launcher's own loop does not run meanwhile, the library's idle work (the save of changed settings,
// the sweep of the slots of dead dialogs) runs in the form's loop. Returns when the form closes, hides
// or loses its window.
void ShowLauncherFormModal(TForm* form);
// The launcher is stopping while code of one of its windows is on the stack (a modal loop, a message
// box): the launcher frees the library once the stop returns, and that code still has to return into
// it. The library then stays loaded until the process ends.
void KeepLibraryLoaded();
