// ReplaceByRules on raw bytes: the rules up to the first line end, the text after it, with each
// combination of its two options. Nothing may throw, and the result is a well-formed text.
#include "kelmlib/base/kl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t end = bytes.find('\n');
    const std::string rules = bytes.substr(0, end);
    const std::string text = end == std::string::npos ? std::string() : bytes.substr(end + 1);
    const kl source(text.c_str()), ruleText(rules.c_str());
    for (int options = 0; options < 4; ++options) {
        kl result = source.ReplaceByRules(ruleText, options & 1, options & 2);
        if (result.count < 1 || result.data[result.count - 1] != 0)
            std::abort();
    }
    return 0;
}
