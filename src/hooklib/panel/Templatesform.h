// The launcher's editor of the dialog detection templates (TfrmDialogTemplates): the user drags a
// target picture onto a running dialog to capture it as a new template, adjusts its name, masks,
// type, child-window rules and file-name box classes, and adds it to the template library; library
// templates are loaded into the editor, overwritten or deleted, and the extra Office titles edited.
//
// The window lives in the launcher's process on its user-interface thread and works on the
// launcher's own settings object. It is made on the first request and kept until the launcher stops;
// closing it hides it and saves the templates, and the launcher's stop saves what is still unsaved.
// The saves run on the launcher's save worker, never on the launcher's thread, which runs the
// desktop's low-level hooks; their outcomes come back at the launcher's next idle call.
// What needs no window is decided in hooklib/Templateedit.h.
#pragma once

#include "hooklib/Saveworker.h"
#include "hooklib/Templateedit.h"

#include "kelmlib/components/Vstringgrid_win.h"

#include "classlib/win/Buttons.h"
#include "classlib/win/ComCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/Menus.h"
#include "classlib/win/StdCtrls.h"

#include "platform/Seam.h"

#include <windows.h>

#include <cstdint>
#include <memory>

class vDKCore;

// A picture the user presses and drags out of the window onto another program's window: a sight,
// painted by its parent. The pointer over it is the hand.
class vDragPicture : public TGraphicControl {
public:
    explicit vDragPicture(TComponent* owner);

    const char* ClassName() const override { return "vDragPicture"; }

protected:
    void Paint() override;
};

class TfrmDialogTemplates : public TForm {
public:
    explicit TfrmDialogTemplates(TComponent* owner);
    ~TfrmDialogTemplates() override;

    const char* ClassName() const override { return "TfrmDialogTemplates"; }

    vDragPicture* imgDrop;
    TLabel* lbApp;
    TLabel* lbDlgTitle;
    TPageControl* pcMain;
    TTabSheet* tsMain;
    TGroupBox* gbL;
    TListBox* lbAvailPresets;
    TLabel* lbLoadNote;
    TSpeedButton* btnDelPreset;
    TGroupBox* gbTemplate;
    TLabel* lbPresetName;
    TEdit* edPresetName;
    TSpeedButton* btnAddPreset;
    TLabel* lbTitleMask;
    TEdit* edTitleMask;
    TLabel* lbAppName;
    TEdit* edAppName;
    TLabel* lbDialogType;
    TComboBox* cbDialogType;
    TPageControl* pcA;
    TTabSheet* tsObjsInside;
    TVStringGrid* sgClassObjList;
    TPopupMenu* popmOnClasses;
    TMenuItem* miDeleteitem;
    TLabel* lbObjectsWarning;
    TTabSheet* tsControls;
    TLabel* lbDragNote;
    vDragPicture* omgFNameBox;
    TLabel* lbFileNameBox;
    TEdit* edFileNameEdObj;
    TLabel* lbFileNameEdObj;
    TTabSheet* tsAdd;
    TLabel* lbOfficeTitles;
    TEdit* edAdditionalOffDetect;
    TSpeedButton* sbApply;

    // The handlers, bound to the controls by the constructor.
    void FormClose();
    void FormDestroy();
    void imgDropMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void imgDropMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void imgDropMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void btnAddPresetClick(TObject* Sender);
    void btnDelPresetClick(TObject* Sender);
    void lbAvailPresetsDblClick(TObject* Sender);
    void miDeleteitemClick(TObject* Sender);
    void sbApplyClick(TObject* Sender);
    void cbDialogTypeChange(TObject* Sender);

    // The library's names in list order, the selected one selected again; the extra Office titles.
    void RefreshLibraryList();
    // The template into the editor's fields (toEditor) or the fields into the template.
    void ExchangeEditor(vDialogDetectorSet& detector, bool toEditor);
    // The template's rules into the rules grid (toGrid) or the grid's rows into the rules.
    void ExchangeRulesGrid(vDialogDetectorSet& detector, bool toGrid);
    // A window the user dropped the sight on: a window a template already recognises is named in
    // lbApp; any other becomes the work template and is shown. A window that is gone does nothing.
    void CaptureWindow(HWND window);
    void ResetLabels();

    // The templates read again from the template file and the list refreshed. A file that exists
    // and could not be read is remembered: nothing is saved over it.
    void ReloadTemplates();
    // What closing does: the templates and titles handed to the launcher's save worker, to be written
    // to the template file; the outcome comes back through SaveEnded. False, with nothing handed
    // over, after a failed load of the file.
    bool SaveTemplates();
    // The outcome of a save SaveTemplates began: the edits it held are saved, or the user is told why
    // they could not be (with the launcher's last notices once it stops).
    void SaveEnded(const vSaveOutcome& outcome);
    // Library or title changes not yet in the file: made since the last save that ended well.
    bool HasUnsavedChanges() const { return edits_.Changed(); }
    bool LoadFailed() const { return loadFailed_; }
    // The template that captures take.
    vDialogDetectorSet& WorkTemplate() { return *workTemplate_; }
    // The launcher stops: what is open or unsaved is handed to be saved as closing does, and the
    // window hidden.
    // False while one of the editor's message boxes is open: its handler is still to return into the
    // form, which must then be left standing; the answer that comes back changes nothing.
    bool Stop();

protected:
    // A single border, the system menu and the minimise box only, always on top.
    void CreateParams(TCreateParams& params) override;
    // Closing hides the window after FormClose: it is kept for the next opening.
    void WndProc(TMessage& message) override;

private:
    std::unique_ptr<vDialogDetectorSet> workTemplate_;
    HWND target_ = nullptr;           // the window under the pointer during a drag
    uint8_t dragging_ = 0;            // 1 while a picture is being dragged
    TControl* dragSource_ = nullptr;  // the picture being dragged
    TCursor savedCursor_ = crDefault; // the picture's pointer before the drag
    vSavedChanges edits_;             // library and title changes, and which of them are in the file
    uint64_t lastSave_ = 0;           // the count of changes the last save handed over holds
    bool loadFailed_ = false;
    int openBoxes_ = 0;    // message boxes of the editor open now
    bool stopped_ = false; // the launcher stopped (Stop)

    void BuildControls();
    // The launcher's settings object, null without the launcher's block.
    static vDKCore* Core();
    // The window under the pointer, checked to exist.
    static HWND WindowUnderPointer();
    // Tells the user: a warning box, or once the launcher stops, one of its last notices.
    void Tell(const AnsiString& text);
    // Shows the drag cursor now (the window holds the mouse capture, so the system asks for none).
    void ShowPictureCursor(TControl* picture, TCursor cursor);
};

// The editor's questions and warnings: the system's message boxes, owned by the foreground window.
// Tests put their own answers in through TemplateMessagesSeam.
class SystemTemplateMessages : public TemplateMessages {
public:
    bool AskYesNo(const AnsiString& text, const AnsiString& caption) override;
    void Warn(const AnsiString& text, const AnsiString& caption) override;
};
extern platform::Seam<TemplateMessages> TemplateMessagesSeam;

// The warning when a close cannot save the changes: the template file could not be read.
constexpr char templatesNotSavedWarning[] =
    "The template file could not be read: the changes are not saved over it.";

// The launcher's editor window; null until the first request made it.
TfrmDialogTemplates* DialogTemplatesWindow();
