// The panel's places drop-down (a group's places as a list that opens beside the group bar) and its
// item menu (rename, delete, open a bookmark outside, change a group's image). They are made with the
// panel and go with the dialog's record; both hand their events to the group bar's handlers
// (Groupbar.h), which serve the panel's own group bar too.
#pragma once

#include "kelmlib/components/Imager_win.h"
#include "kelmlib/components/Vstringgrid_win.h"

#include "classlib/win/Buttons.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/StdCtrls.h"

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
    bool stayOpen = false; // the drop-down stays open when the user presses elsewhere
    // The drop-down's own item menu, owned by the panel and freed with the drop-down; made when it is
    // first asked for (DropDownItemMenu), null until then.
    TfrmMenu* itemMenu = nullptr;

    void sgMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void sgMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void sgMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void sgKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormDeactivate(TObject* Sender);

protected:
    // UM_SHUTDOWN hides the drop-down.
    void WndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
};

// Sizes, places and shows (or hides) the drop-down: x negative opens it to the left of -x; the
// height ends at limit. A group of one place, or none, shows no drop-down.
void ShowPlacesList(TfrmPlaces* places, int32_t x, int32_t y, bool show, int32_t limit);
// The grid's rows, 0 when it holds only the empty row.
int32_t PlacesRowCount(TfrmPlaces* places);
// One row, without a bookmark.
bool HasOnlyEmptyRow(TfrmPlaces* places);
// The mouse cursor in the grid's client coordinates, and whether it lies on the grid (edges
// included).
bool IsCursorInPlacesGrid(TfrmPlaces* places, TPoint& point);

class TfrmMenu : public TCompanionForm {
public:
    explicit TfrmMenu(TComponent* owner);

    const char* ClassName() const override { return "TfrmMenu"; }

    TPanel* pnl1;
    TLabel* lbEdName;
    TLabel* lbOp;
    TLabel* lbDel;
    TSpeedButton* sbClose;
    // The group images to choose from: item 0 stands for no image, item k for image k - 1.
    TComboBox* cbImages;

    TfrmA* panel = nullptr;
    TVStringGrid* targetGrid = nullptr; // the grid the menu was opened for

    // Selects the image item.
    void SelectImage(int32_t item);
    // The items of the image choice: "None", then one per library image.
    void ResetImageRows(int32_t count);

    void lbEdNameClick(TObject* Sender);
    void lbOpClick(TObject* Sender);
    void lbDelClick(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void cbImagesDrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
    void cbImagesChange(TObject* Sender);
};

void SetMenuOwnerPanel(TfrmMenu* menu, TfrmA* panel);
// The drop-down's item menu, made (owned by its panel, without the image choice) when first asked for;
// null for a drop-down without a panel.
TfrmMenu* DropDownItemMenu(TfrmPlaces* places);
// Opens the menu for the grid, 5 pixels right of and below the cursor.
void ShowItemMenu(TfrmMenu* menu, TVStringGrid* grid);
