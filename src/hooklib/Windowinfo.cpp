#include "Windowinfo.h"

#include <atomic>

namespace {

std::atomic<WindowInfoSource*> chosenSource{nullptr};

} // namespace

void SetWindowInfoSource(WindowInfoSource* source)
{
    chosenSource.store(source);
}

void GetWindowTitleAndExe(AnsiString& title, WideString& exe, uintptr_t window)
{
    title = AnsiString();
    exe = WideString();
    WindowInfoSource* source = chosenSource.load();
    (source ? *source : SystemWindowInfoSource()).GetTitleAndExe(window, title, exe);
}
