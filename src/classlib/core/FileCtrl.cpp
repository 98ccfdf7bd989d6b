/*
 * Fits a file name into a display width by measuring it, dropping one folder from the left and
 * measuring again. MinimizeName splits the name into drive, folders and bare name, and gives
 * CutFirstDirectory the folder part alone, so the bare name is never cut.
 */
#include "classlib/core/FileCtrl.h"

#include <algorithm>
#include <string>

namespace {

// The folder path with its first folder replaced by "...\" ("\a\b\" -> "\...\b\"); a path of one
// folder is emptied.
std::string CutFirstDirectory(std::string dir)
{
    if (dir == "\\")
        return std::string();
    const bool root = !dir.empty() && dir[0] == '\\';
    if (root)
        dir.erase(0, 1);
    // Drops the mark of an earlier round so that marks do not pile up: "\...\b\c\" becomes
    // "\...\c\".
    if (!dir.empty() && dir[0] == '.')
        dir.erase(0, std::min<size_t>(4, dir.size())); // an earlier "...\"
    const size_t slash = dir.find('\\');
    dir = slash == std::string::npos ? std::string() : "...\\" + dir.substr(slash + 1);
    return root ? "\\" + dir : dir;
}

} // namespace

AnsiString MinimizeName(const AnsiString& fileName, const std::function<int(const AnsiString&)>& textWidth,
                        int maxLen)
{
    const std::string& whole = fileName.str();
    const size_t split = whole.find_last_of("\\:");
    std::string dir = split == std::string::npos ? std::string() : whole.substr(0, split + 1);
    const std::string name = split == std::string::npos ? whole : whole.substr(split + 1);
    std::string drive;
    if (dir.size() >= 2 && dir[1] == ':') {
        drive = dir.substr(0, 2);
        dir.erase(0, 2);
    }
    std::string result = whole;
    while ((!dir.empty() || !drive.empty()) && textWidth(AnsiString(result)) > maxLen) {
        // No folder is left to cut here, so the drive and the leading backslash go together.
        if (dir == "\\...\\") {
            drive.clear();
            dir = "...\\";
        } else if (dir.empty()) {
            drive.clear();
        } else {
            dir = CutFirstDirectory(dir);
        }
        result = drive + dir + name;
    }
    return AnsiString(result);
}
