/*
 * Stands in for the system where there are no windows: the source answers with fixed values, and
 * taking or marking a closing dialog does nothing.
 */
#include "hooklib/Dialogstate.h"

namespace {

// No dialogs outside Windows.
class NoDialogs : public DialogStateSource {
public:
    void QueryDialogFolder(uintptr_t, WideString&, WideString&, int32_t& focusIndex, uint8_t) override
    {
        focusIndex = 0;
    }
    void ScreenSize(int32_t& width, int32_t& height) override
    {
        width = 1024;
        height = 768;
    }
    bool FileExists(const WideString&) override { return false; }
};

} // namespace

void SnapshotDialogFolder(uintptr_t, uint8_t) {}
void MarkDialogClosing(uintptr_t) {}
void ForgetDialogSnapshot(uintptr_t window)
{
    // Chosen files are kept on this platform too, so the entry still has to be dropped here.
    ForgetChosenFile(window);
}

// No panels without windows.
std::unique_ptr<ClosingPanel> ClosingPanelOf(vFoldDialog&)
{
    return std::make_unique<ClosingPanel>();
}

DialogStateSource& SystemDialogStateSource()
{
    static NoDialogs source;
    return source;
}
