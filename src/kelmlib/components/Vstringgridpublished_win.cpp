// The string grid's published properties, and its place on the palette.
#include "kelmlib/components/Vstringgrid_win.h"

#include "classlib/win/Published.h"

// The table the grid publishes, built on the first call and the same object on each later one.
// Properties given as lambda pairs read and write the field directly, while those given as a
// getter and setter pass through the setter, so whatever that setter does also happens when the
// value comes from a form. A value equal to its Default is left out of the stream: an
// InsertionLinePos of -2 differs from -1 and is written. The quoted text is the published name and
// may differ from the accessor's, as mouseHotInsertDrawCellX does from GetHotInsertCellX.
const TPublishedTable& TVStringGrid::ClassPublished()
{
    using G = TVStringGrid;
    using P = TPublish<G>;
    // Forms store the insertion point and both colours explicitly: the defaults the stream leaves out
    // are -1 and black, not the constructor's -2, white and silver.
    static const TPublishedProp props[] = {
        P::Ref<&G::GetExtScrollBarHorz>("ExtScrollBarHorz"),
        P::Ref<&G::GetExtScrollBarVert>("ExtScrollBarVert"),
        P::Ref<&G::GetWallPaper>("WallPaper"),
        P::Bool<[](G& g) { return g.AutoResizeColumns; }, [](G& g, bool v) { g.AutoResizeColumns = v; }>(
            "AutoResizeColumns")
            .Default(false),
        P::Int<[](G& g) { return g.ClientCol; }, [](G& g, int v) { g.ClientCol = v; }>("ClientCol")
            .Default(-1),
        P::Bool<&G::GetSkipShowText, &G::SetSkipShowText>("SkipShowText").Default(false),
        P::Bool<[](G& g) { return g.AllowClipboard; }, [](G& g, bool v) { g.AllowClipboard = v; }>(
            "AllowClipboard")
            .Default(true),
        P::Ref<&G::GetStateImages>("StateImages"),
        P::Int<&G::GetStateCol, &G::SetStateCol>("StateCol").Default(-1),
        P::Int<&G::GetFocusDrawingCol, &G::SetFocusDrawingCol>("FocusDrawingCol").Default(-1),
        P::Int<[](G& g) { return g.HotInsertImageIndex; }, [](G& g, int v) { g.HotInsertImageIndex = v; }>(
            "HotInsertImageIndex")
            .Default(-1),
        P::Int<&G::GetHotInsertCellX, &G::SetHotInsertCellX>("mouseHotInsertDrawCellX").Default(-1),
        P::Int<&G::GetHotInsertCellY, &G::SetHotInsertCellY>("mouseHotInsertDrawCellY").Default(-1),
        P::Int<&G::GetInsertionLinePos, &G::SetInsertionLinePos>("InsertionLinePos").Default(-1),
        P::Ref<&G::GetCellBkImage>("CellBkImage"),
        P::Ref<&G::GetCellBkImageSel>("CellBkImageSel"),
        P::Int<&G::GetDarkenCoef, &G::SetDarkenCoef>("DarkenCoef").Default(0),
        P::Int<&G::GetSelectionColorCoef, &G::SetSelectionColorCoef>("SelectionColorCoef").Default(0),
        P::Bool<&G::GetCacheCellDraw, &G::SetCacheCellDraw>("CacheCellDraw").Default(false),
        P::Bool<&G::GetTransparentText, &G::SetTransparentText>("TransparentText").Default(false),
        P::Int<&G::GetOutCellColor, &G::SetOutCellColor>("OutCellColor").Idents(ColorIdents()).Default(0),
        P::Int<&G::GetLineColor, &G::SetLineColor>("LineColor").Idents(ColorIdents()).Default(0),
    };
    // The base class comes in as a function, so its table need not exist before this line runs.
    // The props array is static like the table, so it lives as long as the table built on it.
    static const TPublishedTable table{"TVStringGrid", &TStringGrid::ClassPublished, props};
    return table;
}

void Vstringgrid::Register()
{
    // The class is named by text, spelled as in the table above; the compiler does not check that
    // the two agree.
    RegisterComponents("Kelm", {"TVStringGrid"});
}
