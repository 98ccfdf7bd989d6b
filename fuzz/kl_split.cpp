// The text splitters and the quote-aware search on raw bytes. The first byte picks the options and
// the separator's length; the separator follows, then the text. Nothing may throw, every piece is a
// well-formed text, and the text and its remembered position come back as they were.
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void CheckPiece(const kl& piece)
{
    if (piece.count < 1 || piece.data[piece.count - 1] != 0)
        std::abort();
}

void CheckPieces(FOBJLIST<kl>& list)
{
    for (kl* piece = list.GetFirst(); piece; piece = list.GetNext())
        CheckPiece(*piece);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    const uint8_t options = data[0];
    const bool keepEmpty = options & 1, skipQuoted = options & 2;
    size_t separatorLength = 1 + ((options >> 2) & 3);
    if (separatorLength > size - 1)
        separatorLength = size - 1;
    const std::string separator(reinterpret_cast<const char*>(data + 1), separatorLength);
    const std::string bytes(reinterpret_cast<const char*>(data + 1 + separatorLength),
                            size - 1 - separatorLength);
    kl text(bytes.c_str());
    const std::string before(text.data);
    text.CurPos = 3;

    FOBJLIST<kl> list;
    const char single = separator.empty() ? ',' : separator[0];
    text.Split(list, single, keepEmpty);
    text.SplitPlain(list, single);
    text.SplitByStr(list, separator.c_str(), keepEmpty, skipQuoted);
    CheckPieces(list);
    vArray<kl> array;
    text.SplitToArray(array, separator.c_str(), keepEmpty, skipQuoted);
    for (int32_t i = 0; i < array.count; ++i)
        CheckPiece(array.data[i]);
    if (text.CurPos != 3 || before != text.data)
        std::abort();

    FOBJLIST<kl::FRemoveStruct> parts;
    text.FindQuotedParts(parts);
    // The one-pass scan answers as a scan from the start does (-1 asks IsInQuotes for CurPos), also
    // when it is asked about an earlier position again.
    klQuoteScan quotes(text);
    auto same = [&](int32_t i) {
        if (quotes.InQuotes(i) != text.IsInQuotes(i == -1 ? -2 : i))
            std::abort();
    };
    for (int32_t i = -1; i <= text.count + 1 && i < 64; ++i)
        same(i);
    for (int32_t i = text.count - 2; i <= text.count + 1; ++i)
        same(i);
    same(0);
    kl replaced = text.ReplaceAll(kl(separator.c_str()), kl("<>"), skipQuoted);
    CheckPiece(replaced);
    kl copy(text);
    copy.ExpandTabs(1 + options % 9);
    CheckPiece(copy);
    return 0;
}
