// How a sheet tells its host: coded and text notifications, and the paint bracket on the host's window.
#include "kelmlib/base/Vsourcer.h"
#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vgrid.h"

#include "platform/Gdi.h"

// Coded notifications pass their arguments through the host's shared IntArgs slots, and an answer
// may come back in the same slots, so it has to be read before the next call fills them. Without a
// host they return true, which callers take as allowed. The paint bracket asks for the window this
// way.
bool vCellEngine::Notify(VCELLNOTIFY code)
{
    if (!InformedObject)
        return true;
    return InformedObject->SendCommandArg(code, this);
}

bool vCellEngine::NotifyCell(VCELLNOTIFY code, int32_t col, int32_t row, int32_t x, int32_t y)
{
    if (!InformedObject)
        return true;
    InformedObject->IntArgs[0] = col;
    InformedObject->IntArgs[1] = row;
    // The point comes in the host's coordinates and is converted here, so an already converted one
    // must not be passed.
    InformedObject->IntArgs[2] = int32_t(int64_t(x) - XOffset);
    InformedObject->IntArgs[3] = int32_t(int64_t(y) - YOffset);
    return InformedObject->SendCommandArg(code, this);
}

void vCellEngine::InformEvent(const kl& event)
{
    if (!InformedObject)
        return;
    AnsiString path;
    if (book)
        path = book->Name + "::";
    path += Name;
    AnsiString rowName;
    const int32_t row = CursorPos.y;
    if (row >= 0 && row < rowNames.count)
        rowName = rowNames.ItemAt(row);
    InformedObject->SendCommand(AnsiString(event.count > 0 ? event.data : ""), path, rowName, nullptr);
}

void* vCellEngine::AskWindow()
{
    if (!InformedObject)
        return nullptr;
    // Cleared first, so a host that does not answer yields null.
    InformedObject->IntArgs[0] = 0;
    InformedObject->SendCommandArg(VCN_GETWINDOW, nullptr);
    // Window handles fit 32 bits and widen with their sign, as the system widens them.
    return reinterpret_cast<void*>(intptr_t(InformedObject->IntArgs[0]));
}

vGridPaintBracket::vGridPaintBracket(vCellEngine& sheet)
{
    if (!sheet.InformedObject || !sheet.Driver)
        return;
    void* window = sheet.AskWindow();
    if (!window || !platform::GdiSeam.Current().IsWindowHandle(window))
        return;
    sheet.Driver->BeginPaint(true, window);
    // Set only after the opening call, so the destructor closes just a bracket that was opened, on
    // the same driver.
    driver_ = sheet.Driver;
}

vGridPaintBracket::~vGridPaintBracket()
{
    if (driver_)
        driver_->BeginPaint(false, nullptr);
}
