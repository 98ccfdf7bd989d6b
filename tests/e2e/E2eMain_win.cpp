// The end-to-end run: the real launcher and hook library under Wine, with this program as the
// application whose dialogs they serve.
//
//   e2e_tests --program-dir=FOLDER [--screenshot-dir=FOLDER] [--stop-program=FILE] [GoogleTest flags]
//   e2e_tests --probe-hooks | --host-dialog=FOLDER | --host-bookmarks=FILE | --host-edit=FOLDER |
//             --plant-slot | --hold-file=FILE | --hold-lock=FILE
//   (run by the tests themselves)
//
// FOLDER and FILE may be a Unix path (as CMake passes it) or a Windows path.
#include "E2eRun_win.h"
#include "HelperProcess_win.h"
#include "LauncherProcess_win.h"
#include "support/Screenshot_win.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool TakeOption(const char* argument, const char* name, std::string& value)
{
    const size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0 || argument[length] != '=')
        return false;
    value = argument + length + 1;
    return true;
}

std::wstring FolderOf(const std::string& path)
{
    std::wstring folder = e2e::WindowsPathOf(path);
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    return folder;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], e2e::probeArgument) == 0)
        return e2e::RunHookProbe();
    std::string hostFolder;
    if (argc == 2 && TakeOption(argv[1], e2e::hostDialogArgument, hostFolder))
        return e2e::RunHostDialog(); // reads the folder from its UTF-16 command line
    std::string releasedKind;
    if (argc == 2 && TakeOption(argv[1], e2e::hostReleasedArgument, releasedKind))
        return e2e::RunHostReleased(); // reads the kind from its UTF-16 command line
    std::string bookmarksFile;
    if (argc == 2 && TakeOption(argv[1], e2e::hostBookmarksArgument, bookmarksFile))
        return e2e::RunHostBookmarks(); // reads the file name from its UTF-16 command line
    std::string editFolder;
    if (argc == 2 && TakeOption(argv[1], e2e::hostEditArgument, editFolder))
        return e2e::RunHostEdit(); // reads the folder from its UTF-16 command line
    std::string heldFile;
    if (argc == 2 && TakeOption(argv[1], e2e::holdFileArgument, heldFile))
        return e2e::RunHolder(false); // reads the file name from its UTF-16 command line
    if (argc == 2 && TakeOption(argv[1], e2e::holdLockArgument, heldFile))
        return e2e::RunHolder(true);
    if (argc == 2 && std::strcmp(argv[1], e2e::plantSlotArgument) == 0)
        return e2e::RunPlantSlot();
    // Unbuffered: a run that ctest stops at its time limit still leaves everything it printed.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    testing::InitGoogleTest(&argc, argv);
    std::string programFolder, screenshotFolder, stopProgram;
    for (int i = 1; i < argc; ++i) {
        if (TakeOption(argv[i], "--program-dir", programFolder) ||
            TakeOption(argv[i], "--screenshot-dir", screenshotFolder) ||
            TakeOption(argv[i], "--stop-program", stopProgram))
            continue;
        std::fprintf(stderr, "e2e_tests: unknown argument %s\n", argv[i]);
        return 2;
    }
    if (programFolder.empty()) {
        std::fprintf(stderr,
                     "usage: e2e_tests --program-dir=FOLDER [--screenshot-dir=FOLDER] [--stop-program=FILE] "
                     "[GoogleTest flags]\n");
        return 2;
    }
    e2e::Context().programFolder = FolderOf(programFolder);
    if (!screenshotFolder.empty())
        e2e::Context().screenshotFolder = FolderOf(screenshotFolder);
    if (!stopProgram.empty())
        e2e::Context().stopProgram = e2e::WindowsPathOf(stopProgram);

    // The folder browser needs COM on the thread that shows it; the test thread shows every dialog.
    OleInitialize(nullptr);
    testing::UnitTest::GetInstance()->listeners().Append(
        new ScreenshotOnFailure(e2e::Context().screenshotFolder));
    testing::AddGlobalTestEnvironment(new e2e::LauncherEnvironment);
    const int result = RUN_ALL_TESTS();
    OleUninitialize();
    return result;
}
