// TVGrid: the panel component that shows a workbook (its active sheet) in its window.
#pragma once

#include "kelmlib/grid/Vbook.h"
#include "kelmlib/package/Packstored.h"

#include "classlib/win/ExtCtrls.h"

class TVGrid : public TCustomPanel, public vPackageStored {
public:
    explicit TVGrid(TComponent* owner);
    ~TVGrid() override;

    const char* ClassName() const override { return "TVGrid"; }

    // The workbook's state for the component configuration store.
    bool SaveStateTo(FPACK& pack) override;
    bool LoadStateFrom(FPACK& pack) override;

    // The hosted workbook (owned).
    vBookEngine* book = nullptr;
};
