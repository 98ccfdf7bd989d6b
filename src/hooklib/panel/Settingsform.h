// The launcher's settings window (TfrmSettings): the work mode (normal: every program gets the panel
// but those of the black list; safe: only those of the white list), the list of the mode, edited by
// dragging a target image onto a running program's window and by deleting entries, and the title
// masks and options of the Open and Save dialogs. It lives in the launcher's process, on its
// user-interface thread, and works directly on the launcher's settings object: every change goes
// straight in, raises the launcher's settings-changed flag for the idle save, and a list change
// clears the allowed-application cache of the shared block.
//
// Made on the first request without an owner and kept until the launcher stops; each request shows it
// modally, closing only hides it, and a later request shows it as it was left.
#pragma once

#include "classlib/core/WideString.h"
#include "classlib/win/Buttons.h"
#include "classlib/win/ComCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/StdCtrls.h"
#include "kelmlib/components/Imager_win.h"
#include "kelmlib/components/Vstringgrid_win.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class TfrmSettings : public TForm {
public:
    explicit TfrmSettings(TComponent* owner);

    const char* ClassName() const override { return "TfrmSettings"; }

    TPageControl* pcMain = nullptr;
    // "Work mode".
    TTabSheet* tsMain = nullptr;
    TRadioButton* rgExcludeMode = nullptr;
    TRadioButton* rgInclMode = nullptr;
    TLabel* lbModeDescr = nullptr;
    TImager* imgDrop = nullptr;
    TLabel* lbT = nullptr;
    TLabel* lbFoundApp = nullptr;
    TVStringGrid* sgExclList = nullptr;
    TSpeedButton* btnDelApp = nullptr;
    TSpeedButton* sbOk = nullptr;
    // "Other".
    TTabSheet* tsOther = nullptr;
    TLabel* lbDialWillBe = nullptr;
    TLabel* lbOpTM = nullptr;
    TEdit* edOpenTextStrings = nullptr;
    TLabel* lbSaveTM = nullptr;
    TEdit* edSaveTextStrings = nullptr;
    TLabel* lbDoNotClo = nullptr;
    TCheckBox* cbDNCMO = nullptr;
    TCheckBox* cbDNCMS = nullptr;
    TLabel* lbHoldDown = nullptr;

    // 1 from the press on the drag image to its release.
    uint8_t dragging = 0;
    // The window under the pointer at the drag's last move.
    HWND windowUnderMouse = nullptr;

    // Either radio button: the mode, the texts of the mode and of every control, and the list.
    void rgExcludeModeClick(TObject* Sender);
    // The drag of imgDrop: the press takes the drag cursor, each move names the program under the
    // pointer, the release over another program's window adds it to the list of the mode.
    void imgDropMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void imgDropMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void imgDropMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Removes the selected rows' programs from the list after the user's consent.
    void btnDelAppClick(TObject* Sender);
    // The list's keys: Delete runs btnDelAppClick and goes no further.
    void sgExclListKeyPress(TObject* Sender, WORD& Key, TShiftState Shift);
    void sbOkClick(TObject* Sender);
    // Safe mode with an empty white list keeps the window open, with a warning.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // Either check box.
    void cbDNCMOClick(TObject* Sender);
    void edOpenTextStringsChange(TObject* Sender);
    void edSaveTextStringsChange(TObject* Sender);

    // The move's work for one window: the program that owns it, shown in lbFoundApp unless it is the
    // launcher's own (or the window is gone).
    void PointAt(HWND window);
    // One row per entry of the active list (one empty row for an empty list).
    void FillList();
    // The program the drag points at; empty when none (lbFoundApp shows "..." then).
    const WideString& FoundApp() const { return foundApp_; }
    // The launcher is stopping: the window hides; true when it may be deleted now, false while a
    // message box of one of its handlers is open (the handler returns into it) or its modal loop runs
    // (the call that showed it deletes it once the loop has ended).
    bool Stop();

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // WM_CLOSE asks FormCloseQuery and hides the window; it is never destroyed by a close.
    void WndProc(TMessage& message) override;

private:
    HCURSOR savedCursor_ = nullptr;
    WideString foundApp_;
    // The entry names of the rows as the list was last filled: a dialog handing its settings back
    // may replace the list's entries while the window shows them.
    std::vector<WideString> rows_;
    int openBoxes_ = 0;
    bool stopped_ = false;

    // The message boxes of the handlers; false when the launcher stopped while the box was open
    // (the handler then touches nothing more: the settings object may be gone).
    bool AskYesNo(const AnsiString& question);
    bool Warn(const AnsiString& text);
    void BuildControls();
    void BindHandlers();
    void LoadFromSettings();
    void ShowFoundApp(const WideString& exe);
};

// The launcher's settings window; null until the first request.
TfrmSettings* SettingsWindow();
// The launcher's settings window, made on the first call and kept (hidden until shown).
TfrmSettings* MakeSettingsWindow();
