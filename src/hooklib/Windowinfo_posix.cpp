#include "hooklib/Windowinfo.h"

namespace {

// There are no windows to ask about outside Windows.
class NoWindows : public WindowInfoSource {
public:
    void GetTitleAndExe(uintptr_t, AnsiString& title, WideString& exe) override
    {
        title = AnsiString();
        exe = WideString();
    }
};

} // namespace

WindowInfoSource& SystemWindowInfoSource()
{
    static NoWindows source;
    return source;
}
