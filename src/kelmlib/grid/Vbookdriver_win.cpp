// A workbook on Windows draws through the GDI driver and finds named images in the module and on disk.
#include "kelmlib/display/Vcldriver_win.h"
#include "kelmlib/display/Vimagesource_win.h"
#include "kelmlib/grid/Vbook.h"

vDisplayDriver<TCanvas>* NewBookDriver()
{
    return new VCLDisplayDriver;
}

vCustomNamedImageSource<TCanvas>* NewBookImageSource()
{
    return new vNamedImageSource;
}
