#include "hooklib/Drivemenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const std::vector<AnsiString>& list)
{
    std::vector<std::string> out;
    for (const AnsiString& s : list)
        out.push_back(s.str());
    return out;
}

// The buffer as the system leaves it: 512 blanks, the roots written over the start.
std::string SystemList(const std::string& written)
{
    std::string buffer(512, ' ');
    buffer.replace(0, written.size(), written);
    return buffer;
}

TEST(DriveMenu, RootsInTheSystemsOrder)
{
    using namespace std::string_literals;
    EXPECT_EQ(Texts(DriveRootsFromList(SystemList("C:\\\0D:\\\0Z:\\\0\0"s))),
              (std::vector<std::string>{"C:\\", "D:\\", "Z:\\"}));
    EXPECT_TRUE(DriveRootsFromList(SystemList(""s)).empty());
}

TEST(DriveMenu, CaptionsHoldTheRootATabAndTheDescription)
{
    constexpr uint64_t mb = 1048576;
    struct Case {
        vDriveFacts drive;
        const char* caption;
    };
    const Case cases[] = {
        // A fixed drive: its free space, the empty type between two blanks, the label.
        {{AnsiString("C:\\"), driveFixed, AnsiString("System"), true, 20480 * mb + mb - 1},
         "C:\\\t Free 20480 MB  (System)"},
        {{AnsiString("E:\\"), driveFixed, AnsiString(), true, 0}, "E:\\\t Free 0 MB  "},
        // Free space that cannot be read: label and type as for every other drive.
        {{AnsiString("F:\\"), driveFixed, AnsiString("Data"), false, 0}, "F:\\\t(Data) "},
        // More megabytes than 32 bits hold: the largest 32-bit number.
        {{AnsiString("G:\\"), driveFixed, AnsiString(), true, uint64_t(1) << 62},
         "G:\\\t Free 2147483647 MB  "},
        {{AnsiString("D:\\"), driveCdRom, AnsiString(), false, 0}, "D:\\\t CD-ROM"},
        {{AnsiString("N:\\"), driveRemote, AnsiString(), false, 0}, "N:\\\t Network"},
        {{AnsiString("A:\\"), driveRemovable, AnsiString(), false, 0}, "A:\\\t Removable"},
        {{AnsiString("R:\\"), driveRamDisk, AnsiString(), false, 0}, "R:\\\t RAM DISK"},
        {{AnsiString("X:\\"), 1, AnsiString(), false, 0}, "X:\\\t "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const AnsiString caption = DriveItemCaption(c.drive);
        EXPECT_EQ(caption.str(), c.caption);
        EXPECT_EQ(DriveRootFromCaption(caption).str(), c.drive.root.str());
    }
}

TEST(DriveMenu, TheRootComesBackFromAShownCaption)
{
    const struct {
        const char* shown;
        const char* root;
    } cases[] = {
        {"&C:\\\t Free 10 MB  (System)", "C:\\"},
        {"C&:\\\t CD-ROM", "C:\\"},
        {"D:\\&&\t(My Disk) ", "D:\\"},
        {"\\\\srv\\share\\\t Network", "\\\\srv\\share\\"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(DriveRootFromCaption(AnsiString(c.shown)).str(), c.root);
    }
}

} // namespace
