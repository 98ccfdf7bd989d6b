#include "hooklib/panel/Companions.h"

#include "hooklib/Shareddata.h"

#include <algorithm>

void SetPanelFormLook(TForm* form)
{
    form->BorderStyle = bsNone;
    form->Font->Name = "MS Sans Serif";
    form->Font->Height = -11;
}

void TCompanionForm::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    params.ExStyle = exStyle_;
}

void TCompanionForm::HandleCreated()
{
    TForm::HandleCreated();
    const ULONG_PTR style = GetClassLongPtrW(Handle, GCL_STYLE);
    if (!(style & CS_DROPSHADOW))
        SetClassLongPtrW(Handle, GCL_STYLE, style | CS_DROPSHADOW);
}

TVStringGrid* NewPanelGrid(TWinControl* parent, TComponent* owner, TAlign align)
{
    auto* grid = new TVStringGrid(owner);
    grid->ColCount = 1;
    grid->RowCount = 1;
    grid->FixedCols = 0;
    grid->FixedRows = 0;
    grid->DefaultRowHeight = 18;
    grid->Options = TGridOptions{goRowSelect};
    grid->Align = align;
    grid->Parent = parent;
    return grid;
}

// Never activated: the dialog keeps the focus while the drop-down is open.
TfrmPlaces::TfrmPlaces(TComponent* owner) : TCompanionForm(owner, WS_EX_NOACTIVATE)
{
    SetPanelFormLook(this);
    SetBounds(0, 0, 180, 240);
    imgBk = new TImager(this);
    imgBk->Align = alClient;
    imgBk->Tag = 2;
    imgBk->ImagerShowMode = tismTile;
    imgBk->BreakLineType = ibltNone;
    imgBk->Parent = this;
    sg = NewPanelGrid(imgBk, this, alClient);
    sg->ScrollBars = ssVertical;
    sg->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { sgMouseMove(s, sh, x, y); };
}

TfrmPlaces::~TfrmPlaces()
{
    DoDestroy();
}

void TfrmPlaces::sgMouseMove(TObject*, TShiftState, int X, int Y)
{
    int col = 0, row = 0;
    sg->MouseToCell(X, Y, col, row);
    if (row >= 0 && row < sg->RowCount && row != sg->Row)
        sg->Row = row;
}

void TfrmPlaces::WndProc(TMessage& message)
{
    if (message.Msg == UM_SHUTDOWN) {
        Visible = false;
        return;
    }
    TForm::WndProc(message);
}

TfrmMenu::TfrmMenu(TComponent* owner) : TForm(owner)
{
    SetPanelFormLook(this);
    SetBounds(0, 0, 160, 200);
    pnl1 = new TImager(this);
    pnl1->ImagerShowMode = tismManualPos;
    pnl1->SetBounds(0, 0, 160, 200);
    pnl1->Tag = 2;
    pnl1->Parent = this;
    cbImages = NewPanelGrid(pnl1, this, alNone);
    cbImages->SetBounds(4, 4, 152, 120);
}

void TfrmMenu::SelectImage(int32_t row)
{
    if (row >= 0 && row < cbImages->RowCount)
        cbImages->Row = row;
}

void TfrmMenu::ResetImageRows(int32_t count)
{
    cbImages->RowCount = std::max<int32_t>(1, count);
    for (int32_t i = 0; i < cbImages->RowCount; ++i)
        cbImages->SetCell(0, i, AnsiString());
}
