// The sheet's model: construction, the parallel arrays kept in step, index tables, configuration.
#include "kelmlib/base/Objequ.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

CELLDETECT::~CELLDETECT()
{
    ClearRectLists();
}

void CELLDETECT::ClearRectLists()
{
    for (int32_t i = 0; i < rectLists.count; ++i)
        delete rectLists.data[i];
    rectLists.SetSize(0);
}

vCellEngine::vCellEngine()
{
    ownConfigurator = new vInplaceConfigurator;
    editConfigurator = ownConfigurator;
    RenewGrid();
}

vCellEngine::~vCellEngine()
{
    DeleteInplaceEdit();
    DeleteParser();
    delete ownConfigurator;
    ownConfigurator = nullptr;
}

void vCellEngine::SetGridSize(int32_t, int32_t) {}
void vCellEngine::SetDefaultCellSize(int32_t, int32_t) {}
void vCellEngine::AddRows(int32_t, int32_t, const kl&) {}
void vCellEngine::DeleteRows(int32_t, int32_t) {}
void vCellEngine::AddCols(int32_t, int32_t, const kl&) {}
void vCellEngine::DeleteCols(int32_t, int32_t) {}
void vCellEngine::RecreateIndexTables() {}
void vCellEngine::ApplyITableOrder() {}

int32_t vCellEngine::GetDataX(int32_t column, bool*)
{
    return column;
}

int32_t vCellEngine::GetDataY(int32_t row, bool*)
{
    return row;
}

int32_t vCellEngine::GetDX()
{
    return 0;
}

int32_t vCellEngine::GetDY()
{
    return 0;
}

bool vCellEngine::IsInvalidRegions()
{
    return invalidRegions.count > 0;
}

bool vCellEngine::ProcessCommandKey(uint16_t)
{
    return false;
}

void vCellEngine::SetFocus(bool focus)
{
    Focused = focus;
}

void vCellEngine::SetVisualSize(int32_t width, int32_t height)
{
    VisualWidth = width;
    VisualHeight = height;
}

void vCellEngine::InitVertMovingSystem(bool) {}
void vCellEngine::InitHorzMovingSystem(bool) {}
void vCellEngine::RenewGrid() {}
void vCellEngine::ConfigureFrom(OBJEQU_HOLDER&, bool) {}
void vCellEngine::ShrinkSelectionSizes(ObjArray<vRect<int32_t>>&, int32_t, int32_t) {}
void vCellEngine::CheckSelectionsSize() {}

kl* vCellEngine::StoredText(int32_t, int32_t)
{
    return nullptr;
}
