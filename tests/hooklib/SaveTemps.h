// Whether a safe save left a temporary file of its own beside the file it saved.
#pragma once

#include "hooklib/Safesave.h"

#include <filesystem>
#include <string>

inline bool TempLeftBeside(const AnsiString& fileName)
{
    const std::filesystem::path path(fileName.str());
    const std::string prefix = path.filename().string() + ".tmp";
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}
