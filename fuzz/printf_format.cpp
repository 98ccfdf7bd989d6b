// The check of caller-given printf formats on raw bytes, with the formatters that rely on it. A
// format the check accepts for a kind of value is then used with such a value; Format, DoubleToStr
// and the date texts take any format. Nothing may crash or throw.
#include "classlib/core/Exception.h"
#include "classlib/core/Printfformat.h"
#include "classlib/core/SysUtils.h"
#include "kelmlib/base/Vdatemisc.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/kl.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2048)
        return 0;
    const std::string format(reinterpret_cast<const char*>(data), size);
    const char* f = format.c_str();
    kl text;
    if (IsSafePrintfFormat(f, "eEfFgGaA", 1))
        text.Printf(f, 2.5);
    if (IsSafePrintfFormat(f, "diouxX", 3))
        text.Printf(f, 1, 22, 333);
    if (IsSafePrintfFormat(f, "diouxX", 6))
        text.Printf(f, 1, 2, 3, 4, 5, 6);
    IsSafePrintfFormat(f, "", 0);
    IsSafePrintfFormat(f, "s", 2);

    const AnsiString picture(format.data(), int(format.size()));
    try {
        Format(picture, 1234, 2.5, "text");
    } catch (const Exception&) {
        // Format reports a format that does not fit its arguments; it must not crash.
    }
    DoubleToStr(-12.75, picture, true);
    DoubleToStr(1e300, picture, false);
    const kl datePicture(f);
    qunixtostr(1000000000, datePicture);
    qunixtotimestr(1000000000, datePicture);
    qunixtodatestr(1000000000, datePicture);
    return 0;
}
