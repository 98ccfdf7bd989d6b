// The workbook: an ordered list of sheets of which one is active (painted, sized and given input).
// It owns the one display driver its sheets draw through and lends it to the active sheet, hands
// its host's informed object to the sheets, stores them in a file package and can be coupled to a
// second workbook that lists its sheets.
//
// The workbook does not guard itself: its host takes the workbook's lock (a re-entrant
// many-readers/one-writer lock from vClassWithCriticalSection) around what it forwards.
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Vduallist.h"
#include "kelmlib/base/Vmrew.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/display/Vdisplay.h"
#include "kelmlib/grid/Vgrid.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class FPACK;
class vVariableValueSourcer;

// A lock for an object: an owned re-entrant many-readers/one-writer synchronizer with counters.
class vClassWithCriticalSection {
public:
    vMREWSynchronizer* synchronizer;
    int32_t readCount = 0;
    int32_t writeCount = 0;
    uint8_t lockFlags = 0;

    vClassWithCriticalSection();
    vClassWithCriticalSection(const vClassWithCriticalSection&) = delete;
    vClassWithCriticalSection& operator=(const vClassWithCriticalSection&) = delete;
    virtual ~vClassWithCriticalSection();

    void BeginWrite();
    void EndWrite();
    void BeginRead();
    void EndRead();
};

class vBookEngine : public vNamedObject, public vClassWithCriticalSection {
public:
    CANVASCOMMONSET commonSet;
    // Owned; a GDI driver on Windows, a driver that draws nothing elsewhere (tests replace it).
    vDisplayDriver<TCanvas>* driver = nullptr;
    // Bytes 0 and 2 false, 4 true, 5 false, 6 and 7 true; 1 and 3 false.
    uint8_t editSettings[8] = {0, 0, 0, 0, 1, 0, 1, 1};
    // The host's; not owned.
    vVariableValueSourcer* informedObject = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // Owned; null where there are no named images.
    vCustomNamedImageSource<TCanvas>* images = nullptr;
    // The workbook listing this one's sheets; not owned.
    vBookEngine* sheetLister = nullptr;
    // When this is a lister: the workbook whose sheets it lists; not owned.
    vBookEngine* listedBook = nullptr;
    FOBJLIST<vCellEngine> sheets;
    vDualList<vNamedObject> namedObjects;
    vCellEngine* activeSheet = nullptr;
    kl activeName;
    // Why the last sheet name that creating, copying or loading a sheet was given was refused (a
    // name whose sheet could not be stored: vCellEngine::StorableName, and for a copy
    // vCellEngine::StorableUnder); empty when it was taken.
    AnsiString nameRefusal;

    vBookEngine();
    ~vBookEngine() override;

    // The names of the entries the workbook stores itself beside its sheets' (its sheet list, in
    // "sheetsList" and "sheetsNames"): no sheet's entry may take one.
    static bool OwnEntryName(const AnsiString& name);

    // Null, with nameRefusal saying why, for a name no stored sheet can carry.
    vCellEngine* CreateSheet(const AnsiString& name, bool activate, bool quietLister, bool insertAfterActive,
                             bool replaceExisting);
    // Null when nothing could be copied, or when a sheet of the name that stays took the copy in and
    // the host refused some of its cells (the others are taken).
    vCellEngine* CreateSheetCopy(const AnsiString& name, bool activate, bool quietLister,
                                 bool insertAfterActive, bool replaceExisting);
    // Empty name: the active sheet.
    void DeleteSheet(const kl& name);
    kl GetUniqueSheetName();
    void ApplyProperty(bool full);
    void Paint();
    void SizeChanged(int32_t newWidth, int32_t newHeight);
    // Every sheet into the package's current pocket, which then holds nothing else. The package holds
    // either the new workbook whole or what it held before: false in that case.
    bool SaveTo(FPACK& pack, bool flag);
    bool LoadFrom(FPACK& pack, bool flag);
    void CheckBookProp(bool quiet);
    void ForceSelectedInSheetLister(const AnsiString& name);
    void RefreshRowByVName(const kl& rowName, const kl& values, bool firstOnly);

    // The first sheet of that name; null when none.
    vCellEngine* FindSheet(const kl& name);
};

// The display driver and image source a new workbook makes (Vbookdriver_win.cpp / _posix.cpp).
vDisplayDriver<TCanvas>* NewBookDriver();
vCustomNamedImageSource<TCanvas>* NewBookImageSource();

// An identification record: an id, the creation counter when it was made, and 0.
struct IDSTR {
    double id = 0;
    int32_t counter = 0;
    int32_t reserved = 0;

    explicit IDSTR(double value);
};

// A holder of an identification record.
class vCustomHolder {
public:
    // Counts the holders made; read by IDSTR.
    static int32_t compoCreatCounter;

    IDSTR idRecord{0};

    virtual ~vCustomHolder() {}
    // The id (as DoubleToStrAsIs with 15 places), the counter and the third number, joined by sep.
    AnsiString GetIDAsString(const AnsiString& sep);
};
