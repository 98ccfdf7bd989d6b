// TVGrid (placeholder bodies until the component lands).
#include "kelmlib/grid/Vgrid_win.h"

TVGrid::TVGrid(TComponent* owner) : TCustomPanel(owner)
{
    book = new vBookEngine();
}

TVGrid::~TVGrid()
{
    delete book;
}

bool TVGrid::SaveStateTo(FPACK& pack)
{
    return book && book->SaveTo(pack, true);
}

bool TVGrid::LoadStateFrom(FPACK& pack)
{
    return book && book->LoadFrom(pack, true);
}
