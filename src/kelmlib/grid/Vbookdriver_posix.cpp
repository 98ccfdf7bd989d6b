// Where there is no window system a workbook's driver draws nothing and it has no named images; hosts
// and tests give it a driver of their own.
#include "kelmlib/grid/Vbook.h"

vDisplayDriver<TCanvas>* NewBookDriver()
{
    auto* driver = new vDisplayDriver<TCanvas>;
    driver->LoadPresets();
    return driver;
}

vCustomNamedImageSource<TCanvas>* NewBookImageSource()
{
    return nullptr;
}
