#include "hooklib/Drivemenu.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"

#include <algorithm>
#include <string>

namespace {

// The system's list is read from a buffer of this many characters, the last one kept a blank.
constexpr size_t driveListLength = 511;

const char* TypeText(uint32_t type)
{
    switch (type) {
    case driveRemovable:
        return "Removable";
    case driveRemote:
        return "Network";
    case driveCdRom:
        return "CD-ROM";
    case driveRamDisk:
        return "RAM DISK";
    default:
        return "";
    }
}

} // namespace

std::vector<AnsiString> DriveRootsFromList(std::string_view buffer)
{
    std::string text(buffer.substr(0, std::min(buffer.size(), driveListLength)));
    std::replace(text.begin(), text.end(), '\0', ';');
    kl list(AnsiString(text.c_str()));
    kl trimmed = list.Trim(" ", false, true);
    FOBJLIST<kl> pieces;
    trimmed.Split(pieces, ';', false);
    std::vector<AnsiString> roots;
    for (auto* node = pieces.Head; node; node = node->Next)
        if (node->Item && !node->Item->ToAnsiString().IsEmpty())
            roots.push_back(node->Item->ToAnsiString());
    return roots;
}

AnsiString DriveItemCaption(const vDriveFacts& drive)
{
    const std::string type = TypeText(drive.type);
    const std::string label = drive.label.IsEmpty() ? std::string() : "(" + drive.label.str() + ")";
    std::string caption = drive.root.str() + "\t";
    if (drive.type == driveFixed && drive.freeKnown) {
        const uint64_t megabytes = std::min<uint64_t>(drive.freeBytes / 1048576, INT32_MAX);
        caption += " Free " + std::to_string(megabytes) + " MB " + type + " " + label;
    } else {
        caption += label + " " + type;
    }
    return AnsiString(caption);
}

AnsiString DriveRootFromCaption(const AnsiString& caption)
{
    std::string text = caption.str();
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    // The root is the first piece: a root holds neither blank nor tab, the part after it starts with
    // one of them (a tab, or a blank when a label follows it directly).
    const size_t end = text.find_first_of(" \t");
    return AnsiString(text.substr(0, end).c_str());
}
