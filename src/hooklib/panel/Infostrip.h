// The information strip under an attached dialog: the path of the item the user is on, its size and
// date, a small preview of bitmap, JPEG and icon files, and a menu that copies the folder or the path.
// Dragging the strip moves the dialog and the panel with it. Also the panel's two clipboard helpers.
#pragma once

#include "hooklib/panel/Companions.h"
#include "kelmlib/components/Imager_win.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/Menus.h"
#include "classlib/win/StdCtrls.h"

#include <cstdint>
#include <memory>

class TfrmA;

class TfrmInfoPanel : public TCompanionForm {
public:
    explicit TfrmInfoPanel(TComponent* owner);
    ~TfrmInfoPanel() override;

    const char* ClassName() const override { return "TfrmInfoPanel"; }

    TImager* pnlPrev;
    TImage* imgPrev;
    TImager* pnlB;
    TImager* imgB;
    TLabel* lbCurPath;
    TLabel* lbSz;
    TPopupMenu* popmOnPath;
    TMenuItem* miCopypath1;
    TMenuItem* miNamePathtoclipboard;

    uintptr_t dialogWindow = 0; // set when the panel is prepared for its dialog
    TfrmA* panel = nullptr;     // set when the companions are made
    WideString shownFolder;     // a file's folder; a folder's or network path's path; empty: nothing
    WideString shownPath;       // the full path shown

    void FormDestroy(TObject* Sender);
    void popmOnPathPopup(TObject* Sender);
    void miCopypath1Click(TObject* Sender);
    void miNamePathtoclipboardClick(TObject* Sender);

protected:
    void WndProc(TMessage& message) override;
    void HandleCreated() override;

private:
    struct Mover;
    std::unique_ptr<Mover> mover_;
    bool activationWentNowhere_ = false; // of the WM_ACTIVATE being handled
};

// The item's path, its size and date (a folder's label, "Network" for a network path) and, for a
// bitmap, JPEG or icon file, its preview.
void ShowPathInfo(TfrmInfoPanel* strip, const WideString& path);
// A text in place of a path, without size or preview.
void ShowPlainText(TfrmInfoPanel* strip, const WideString& text);
// Shows or hides the preview frame and cuts the strip to its visible controls.
void ShowPreview(TfrmInfoPanel* strip, bool show);

// The text on the clipboard as Unicode text; nothing for an empty text or a clipboard that cannot be
// opened.
void CopyWideTextToClipboard(const WideString& text);
// The clipboard's Unicode text, or its 8-bit text converted; empty when it has neither or cannot be
// opened.
WideString GetClipboardWideText();
