// The panel's places drop-down (a group's places as a list that opens beside the group bar) and its
// item menu (rename, delete, change the image of a bookmark). They are made with the panel and go
// with the dialog's record.
#pragma once

#include "kelmlib/components/Imager_win.h"
#include "kelmlib/components/Vstringgrid_win.h"

#include "classlib/win/Forms.h"

#include <cstdint>

class TfrmA;
class TfrmMenu;

// The look the panel's forms share: no frame, the panel's font.
void SetPanelFormLook(TForm* form);
// A form of the panel's beside the dialog: its window has the extended style exStyle (no taskbar
// button) from when it is made, and a drop shadow where the system draws one.
class TCompanionForm : public TForm {
protected:
    TCompanionForm(TComponent* owner, DWORD exStyle) : TForm(owner), exStyle_(exStyle) {}
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;

private:
    DWORD exStyle_;
};

// A list of the panel: one column of 18-pixel rows selected whole, no fixed cells.
TVStringGrid* NewPanelGrid(TWinControl* parent, TComponent* owner, TAlign align);

class TfrmPlaces : public TCompanionForm {
public:
    explicit TfrmPlaces(TComponent* owner);
    ~TfrmPlaces() override;

    const char* ClassName() const override { return "TfrmPlaces"; }

    TImager* imgBk;
    TVStringGrid* sg;

    TfrmA* panel = nullptr;
    TfrmMenu* itemMenu = nullptr; // owned by the panel
    bool stayOpen = false;        // the drop-down stays open when the user presses elsewhere

    void sgMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

protected:
    void WndProc(TMessage& message) override;
};

class TfrmMenu : public TForm {
public:
    explicit TfrmMenu(TComponent* owner);

    const char* ClassName() const override { return "TfrmMenu"; }

    TImager* pnl1;
    // The group images to choose from: row 0 stands for no image, row i for image i - 1.
    TVStringGrid* cbImages;

    TfrmA* panel = nullptr;

    // Selects the image row.
    void SelectImage(int32_t row);
    // The rows of the image choice: one per library image and one for none, all empty.
    void ResetImageRows(int32_t count);
};
