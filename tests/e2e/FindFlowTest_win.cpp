// The panel's fast find beside a real Open dialog of this program: a search of a folder tree made
// for it lists the names that begin with the mask before those that hold it elsewhere, and a dialog
// closed while its panel's search walks a big tree leaves the dialog, the program and the thread to
// end cleanly. The steps reach the panel through the hook library's own functions, on the dialog's
// thread.
#include "DialogDriver_win.h"
#include "E2eRun_win.h"
#include "PanelLibrary_win.h"

#include "hooklib/Fastfind.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/panel/Panelform.h"

#include "classlib/core/WideString.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace e2e;
namespace fs = std::filesystem;

// How long a search of the trees below may take, and the panel to show up.
constexpr unsigned searchBound = 20000;
constexpr unsigned panelBound = 5000;

// The library's own copies of the find page's functions (their C++ names as it exports them). The
// mask edit's text is the object's own, set by this program's copy of the class library.
struct FindFunctions {
    void (*startFind)(TfrmA*, TObject*) = nullptr;

    bool Bind(std::string& missing)
    {
        HMODULE library = GetModuleHandleW(L"quillvane.dll");
        if (!library) {
            missing = "quillvane.dll is not loaded in this program";
            return false;
        }
        PanelLibrary::Take(library, "_Z16sbStartFindClickP5TfrmAP7TObject", startFind, missing);
        return missing.empty();
    }
};

void Put(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "x";
}

// A folder of the test's below the prefix's temporary folder, gone with the object.
class TreeFolder {
public:
    explicit TreeFolder(const wchar_t* name) : path_(fs::path(DialogFolder()) / name)
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
        fs::create_directories(path_);
    }
    ~TreeFolder()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TreeFolder(const TreeFolder&) = delete;
    TreeFolder& operator=(const TreeFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

class FindFlow : public testing::Test {
protected:
    PanelLibrary library;
    FindFunctions find;
    DialogThreadCall call;

    void SetUp() override
    {
        const HANDLE launcher = Context().launcher.hProcess;
        ASSERT_TRUE(launcher && WaitForSingleObject(launcher, 0) == WAIT_TIMEOUT)
            << "the launcher is not running";
        ASSERT_NE(Context().block, nullptr) << "the test has no view of the launcher's block";
        ASSERT_TRUE(call.Made());
    }

    // On the dialog's thread: the panel of the attached dialog, or null.
    TfrmA* PanelOf(HWND dialog) const
    {
        vFoldDialog* record = library.recordForWindow(uintptr_t(dialog), library.processView());
        return record ? record->panel : nullptr;
    }

    // Shows an Open dialog in the folder; once its panel is there, drive(dialog) runs on the driver's
    // thread; then the dialog is closed unless drive closed it, and its slot awaited.
    void WithPanel(const fs::path& folder, const std::string& what, const std::function<void(HWND)>& drive)
    {
        const SharedBlock& block = *Context().block;
        const DialogRun run = RunDialog(
            what, [&] { ShowOpenDialogW(folder.wstring()); },
            [&](HWND dialog) {
                if (!WaitAttached(block, dialog, what))
                    return;
                std::string missing;
                ASSERT_TRUE(library.Bind(missing) && find.Bind(missing)) << missing;
                bool ready = false;
                const auto panelMade = [&] {
                    call.Run([&] { ready = PanelOf(dialog) != nullptr; });
                    return ready;
                };
                EXPECT_TRUE(WaitFor(panelMade, panelBound)) << what << ": the attached dialog has no panel";
                if (ready)
                    drive(dialog);
            });
        ASSERT_NE(run.dialog, nullptr) << what << ": no dialog showed";
        EXPECT_TRUE(WaitDetached(block, run.dialog, what));
    }

    // On the dialog's thread: the mask typed into the find page and Start pressed.
    void StartSearch(HWND dialog, const std::wstring& mask) const
    {
        call.Run([&] {
            if (TfrmA* panel = PanelOf(dialog)) {
                panel->edFindMask->SetTextW(WideString(mask.c_str()));
                find.startFind(panel, panel->sbStartFind);
            }
        });
    }
};

// The panel searches the dialog's folder: the names that begin with the mask first, then those that
// hold it elsewhere; folders are never results.
TEST_F(FindFlow, ListsTheNamesThatBeginWithTheMaskBeforeThoseThatHoldIt)
{
    TreeFolder tree(L"e2e-find");
    for (const char* name :
         {"rep-one.txt", "sub/prep.txt", "sub/deep/Report.doc", "other.txt", "repdir/x.txt"})
        Put(tree.Path() / name);
    WithPanel(tree.Path(), "Open dialog searched by its panel", [&](HWND dialog) {
        StartSearch(dialog, L"rep");
        bool done = false;
        std::vector<std::string> results;
        std::string root;
        const bool ended = WaitFor(
            [&] {
                call.Run([&] {
                    TfrmA* panel = PanelOf(dialog);
                    done =
                        panel && panel->sbStartFind->Visible && panel->search && !panel->search->busy.load();
                    if (!done)
                        return;
                    results.clear();
                    for (auto* node = panel->foundItems.Head; node; node = node->Next)
                        results.push_back(Narrow(node->Item->GetDir().c_bstr()));
                    root = Narrow(panel->searchRoot.c_bstr());
                });
                return done;
            },
            searchBound);
        ASSERT_TRUE(ended) << "the search did not end within " << searchBound / 1000 << " s";
        ASSERT_EQ(results.size(), 3u);
        EXPECT_EQ(std::set<std::string>(results.begin(), results.begin() + 2),
                  (std::set<std::string>{"rep-one.txt", "sub\\deep\\Report.doc"}));
        EXPECT_EQ(results[2], "sub\\prep.txt");
        EXPECT_EQ(root, Narrow(tree.Path().wstring()));
    });
}

// The dialog closes while its panel's search walks a big tree: the close stops the search, the panel
// goes with the dialog and the search's thread ends on its own. The dialog opens in a folder of its
// own (a dialog showing the big tree takes long to list it); the mask names the tree.
TEST_F(FindFlow, TheDialogClosesMidSearch)
{
    TreeFolder tree(L"e2e-find-closed");
    for (int folder = 0; folder < 200; ++folder)
        for (int file = 0; file < 40; ++file)
            Put(tree.Path() / ("d" + std::to_string(folder)) / ("f" + std::to_string(file) + ".txt"));
    std::weak_ptr<vSearchContext> search;
    bool started = false;
    const TreeFolder start(L"e2e-find-start");
    WithPanel(start.Path(), "Open dialog closed mid-search", [&](HWND dialog) {
        call.Run([&] {
            TfrmA* panel = PanelOf(dialog);
            if (!panel)
                return;
            // Every name matches: the thread waits in a send for each result while the dialog closes.
            panel->edFindMask->SetTextW(WideString((tree.Path() / L"*.txt").wstring().c_str()));
            find.startFind(panel, panel->sbStartFind);
            started = bool(panel->search);
            search = panel->search.Watch();
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_TRUE(started) << "no search was started";
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, searchBound)) << "the dialog did not close";
    });
    EXPECT_TRUE(WaitFor([&] { return search.expired(); }, searchBound))
        << "the search's thread did not end within " << searchBound / 1000 << " s";
}

} // namespace
