// The workbook.
#include "kelmlib/grid/Vbook.h"

#include "kelmlib/base/Vsourcer.h"

vClassWithCriticalSection::vClassWithCriticalSection() : synchronizer(new vMREWSynchronizer) {}

vClassWithCriticalSection::~vClassWithCriticalSection()
{
    delete synchronizer;
}

void vClassWithCriticalSection::BeginWrite() {}
void vClassWithCriticalSection::EndWrite() {}
void vClassWithCriticalSection::BeginRead() {}
void vClassWithCriticalSection::EndRead() {}

vBookEngine::vBookEngine()
{
    images = NewBookImageSource();
    driver = NewBookDriver();
    driver->Common = &commonSet;
    driver->ImageSource = images;
}

vBookEngine::~vBookEngine()
{
    delete images;
    images = nullptr;
    delete driver;
    driver = nullptr;
}

vCellEngine* vBookEngine::CreateSheet(const AnsiString&, bool, bool, bool, bool)
{
    return nullptr;
}

vCellEngine* vBookEngine::CreateSheetCopy(const AnsiString&, bool, bool, bool, bool)
{
    return nullptr;
}

void vBookEngine::DeleteSheet(const kl&) {}

kl vBookEngine::GetUniqueSheetName()
{
    return kl();
}

void vBookEngine::ApplyProperty(bool) {}
void vBookEngine::Paint() {}
void vBookEngine::SizeChanged(int32_t, int32_t) {}

bool vBookEngine::SaveTo(FPACK&, bool)
{
    return true;
}

bool vBookEngine::LoadFrom(FPACK&, bool)
{
    return true;
}

void vBookEngine::CheckBookProp(bool) {}
void vBookEngine::ForceSelectedInSheetLister(const AnsiString&) {}
void vBookEngine::RefreshRowByVName(const kl&, const kl&, bool) {}

vCellEngine* vBookEngine::FindSheet(const kl&)
{
    return nullptr;
}

int32_t vCustomHolder::compoCreatCounter = 0;

IDSTR::IDSTR(double value) : id(value), counter(vCustomHolder::compoCreatCounter) {}

AnsiString vCustomHolder::GetIDAsString(const AnsiString&)
{
    return AnsiString();
}
