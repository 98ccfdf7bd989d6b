// The in-place configurator's defaults and the sheet's side of in-place editing that painting and
// the model use. The default configurator makes a one-line text-edit engine that draws through a
// copy of the sheet's driver, which the editor owns.
#include "kelmlib/edit/Veditengine.h"
#include "kelmlib/grid/Vgrid.h"

#include <cstdint>
#include <memory>

namespace {

// The characters that separate words in a cell's editor (a blank first).
constexpr const char* cellWordDelimiters = " ;:,.?/|{}()[]!=<>^&*\\+~";

// The text editor behind an editor of kind 0, or null when it is another kind of engine.
vEditEngine* TextEditor(vCustomInplaceEditEngine* edit)
{
    return edit && edit->EditType == 0 ? dynamic_cast<vEditEngine*>(edit) : nullptr;
}

int32_t Clamped(int64_t value)
{
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : int32_t(value);
}

} // namespace

vInplaceConfigurator::~vInplaceConfigurator() {}

INPLACEEDITTYPE vInplaceConfigurator::GetInplaceType(int32_t, int32_t, const vRect<int32_t>&, const kl&)
{
    return 0;
}

uint8_t vInplaceConfigurator::GetCursorType(vCellEngine*, int32_t, int32_t)
{
    return 4;
}

// The editor starts one pixel left of the cell rectangle and is one pixel wider, so that its first
// character does not touch the grid line.
vCustomInplaceEditEngine* vInplaceConfigurator::CreateInplaceEdit(INPLACEEDITTYPE type, vCellEngine* sheet,
                                                                  vRect<int32_t>& rect, vPoint<int32_t>, bool,
                                                                  bool)
{
    if (type != 0 || !sheet)
        return nullptr;
    auto edit = std::make_unique<vEditEngine>();
    edit->EditType = 0;
    edit->DeleteCanvas();
    if (sheet->Driver) {
        if (vDisplayDriver<TCanvas>* copy = sheet->Driver->CreateCopy()) {
            copy->AttachedEngine = edit.get();
            edit->Driver = copy;
            edit->OwnsDriver = true;
        }
    }
    edit->LoadDefaultsFromCanvas();
    edit->SetXYOffset(Clamped(int64_t(rect.left) - 1), rect.top);
    edit->SetVisualSize(Clamped(int64_t(rect.right) - rect.left + 1),
                        Clamped(int64_t(rect.bottom) - rect.top));
    edit->SetInformedObject(sheet->InformedObject);
    sheet->inplaceEditExternal = false;
    return edit.release();
}

void vInplaceConfigurator::DeleteInplaceEdit(vCellEngine* sheet)
{
    if (!sheet || !sheet->inplaceEdit || sheet->inplaceEdit->EditType != 0)
        return;
    // An editor the host made stays the host's.
    if (!sheet->inplaceEditExternal)
        delete sheet->inplaceEdit;
    sheet->inplaceEdit = nullptr;
}

bool vInplaceConfigurator::UpdateChanges(vCellEngine*, kl&, int32_t, int32_t)
{
    return true;
}

bool vInplaceConfigurator::ReloadEdit(vCellEngine*, int32_t, int32_t)
{
    return true;
}

// A single-line field scrolled to its start, without colouring, in the sheet's editor colours.
void vInplaceConfigurator::PrepareEdit(vCustomInplaceEditEngine* edit, vCellEngine* sheet, int32_t, int32_t,
                                       const vRect<int32_t>&, const kl&)
{
    vEditEngine* e = TextEditor(edit);
    if (!e)
        return;
    e->TopLine = 0;
    e->XScroll = 0;
    e->PersistentSelection = true;
    e->SelectModifier = false;
    e->SizesValid = false;
    e->ColoringRules.Clear();

    e->TuneType = vepLINE;
    e->IsMultiLine = false;
    if (e->Lines.Count > 1) {
        e->DeleteRange(1, e->Lines.Count - 1, false);
        e->Invalidate();
    }
    e->WordDelimiters = kl(cellWordDelimiters);

    if (e->Driver)
        if (const vBrush* background = e->Driver->BrushAt(2))
            e->Brush = *background;
    if (sheet && sheet->Driver) {
        if (const vFont* font = sheet->Driver->FontAt(1))
            e->Font = *font;
        if (const vBrush* background = sheet->Driver->BrushAt(2))
            e->Font.Paper = background->Color;
    }
}

// The whole text becomes the editor's one line; line breaks in it are not split.
void vInplaceConfigurator::SetEditText(vCustomInplaceEditEngine* edit, vCellEngine*, int32_t, int32_t,
                                       const vRect<int32_t>&, const kl& text)
{
    if (vEditEngine* e = TextEditor(edit))
        e->LoadText(text, false, true, false);
}

void vInplaceConfigurator::PosChanged(vCustomInplaceEditEngine*, vCellEngine*, int32_t, int32_t, int32_t,
                                      int32_t)
{
}

void vInplaceConfigurator::CheckChanges(vCustomInplaceEditEngine*, vCellEngine*, vPoint<int32_t>) {}

// The edited cell is drawn as the editor's background, then the editor over it.
bool vInplaceConfigurator::ShowFromEdit(vCustomInplaceEditEngine* edit, vCellEngine* sheet, int32_t col,
                                        int32_t row, const vRect<int32_t>& rect, const kl&, vCellState* state,
                                        CELLDETECT*)
{
    if (!edit || !sheet || edit->EditType != 0)
        return false;
    if (col != sheet->editCol || row != sheet->editRow)
        return false;
    vCellState none;
    sheet->PreDrawCell(col, row, rect, state ? *state : none);
    if (vEditEngine* e = TextEditor(edit))
        e->PaintEdit();
    else
        edit->DoPaint();
    return true;
}

bool vInplaceConfigurator::RemoveLocalSelections()
{
    return true;
}

bool vInplaceConfigurator::IsLocalSelections()
{
    return true;
}

void vCellEngine::DeleteInplaceEdit()
{
    if (editConfigurator)
        editConfigurator->DeleteInplaceEdit(this);
}

bool vCellEngine::ShowThruEditConfigurator(int32_t col, int32_t row, vRect<int32_t>& rect, vCellState* state,
                                           CELLDETECT* detectRecord)
{
    vCellState own;
    if (!state) {
        GetCellState(col, row, own, -1);
        state = &own;
    }
    WorkRect = rect;
    if (!editConfigurator)
        return false;
    if (col >= fixXCount && row >= fixYCount) {
        if (!needHGrid)
            ++WorkRect.bottom;
        if (!needVGrid)
            ++WorkRect.right;
    }
    if (Driver)
        Driver->RemoveClippings(true);
    const kl* stored = StoredText(col, row);
    if (!editConfigurator->ShowFromEdit(inplaceEdit, this, col, row, WorkRect, stored ? *stored : kl(), state,
                                        detectRecord))
        return false;
    if (Driver)
        Driver->ActivePen = Driver->ActiveBrush = Driver->ActiveFont = -1;
    return true;
}
