// Formula projects, their sheets and plug-in libraries.
#include "kelmlib/formula/Cparser.h"

OneSheet::~OneSheet() {}
void OneSheet::Clear() {}
void OneSheet::Set(const char*) {}
void OneSheet::Set(const AnsiString&, const char*) {}
bool OneSheet::LoadSheet(const AnsiString&)
{
    return false;
}
bool OneSheet::SaveSheet(const AnsiString&)
{
    return false;
}

ResourceManager::ResourceManager() {}
ResourceManager::~ResourceManager() {}
bool ResourceManager::LoadProject(const AnsiString&)
{
    return false;
}
void ResourceManager::UnloadProject() {}
bool ResourceManager::LoadDllLibrary(const AnsiString&)
{
    return false;
}
void ResourceManager::UnloadDlls() {}
bool ResourceManager::LoadSheet(const AnsiString&)
{
    return false;
}
void ResourceManager::UnloadSheets() {}
void ResourceManager::CalcSheet(const AnsiString&) {}
char* ResourceManager::GetSheetByName(const AnsiString&)
{
    return nullptr;
}
char* ResourceManager::GetSheetByNum(int32_t)
{
    return nullptr;
}
char* ResourceManager::GetPrjInitials()
{
    return projectText;
}

void EnCryptSrc(char*, int&, int) {}
