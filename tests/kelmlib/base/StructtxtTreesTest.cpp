// The trees the settings-text reader builds from a fixed set of generated texts, as fingerprints of
// their dumps. The reader's rules are many and subtle (quotes, unmatched braces, empty pieces, faults
// in nested blocks); any change of what it makes of any of these texts shows here.
#include "kelmlib/base/Structtxt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

void DumpInto(const StructTXTReader& r, std::string& out)
{
    out += "<" + r.Name.str() + "|" + r.type.str() + "|";
    for (const FOBJLIST<kl>::Node* m = r.names.Head; m; m = m->Next)
        out += m->Item->ToAnsiString().str() + ",";
    out += "|";
    for (const OBJEQU_HOLDER::Node* n = r.values.Head; n; n = n->Next)
        out += n->Item->Name.str() + "=" + n->Item->value.str() + ";";
    for (const FOBJLIST<StructTXTReader>::Node* n = r.children.Head; n; n = n->Next)
        DumpInto(*n->Item, out);
    out += ">";
}

uint64_t Fingerprint(const std::string& s)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// Texts made mostly of the characters the reader gives a meaning to (even seeds), or of the pieces
// settings texts are made of, well formed or not (odd seeds).
std::string GeneratedText(uint32_t seed)
{
    static const char alphabet[] = "ab=;{}{};;'\"=,/*\r\n  xyT\x01\x02";
    static const char* const pieces[] = {
        "a=1;", "b='x;y';", "T{",    "APP {",    "}n;",           "} p, q ;",      "}",
        "{",    ";",        "c='{'", "d=\"}\";", "//note\r\n",    "/*x;*/",        "x{",
        "=",    "e=f=g;",   ",,",    "'",        "objectName=r;", "objectType=R;", " "};
    std::mt19937 random(seed);
    std::string text;
    if (seed % 2 == 0) {
        size_t length = random() % 80;
        for (size_t i = 0; i < length; ++i)
            text += alphabet[random() % (sizeof alphabet - 1)];
    } else {
        size_t length = random() % 40;
        for (size_t i = 0; i < length; ++i)
            text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    }
    return text;
}

#include "StructtxtTrees.inc"

TEST(StructtxtTrees, GeneratedTextsGiveTheSameTrees)
{
    const bool write = std::getenv("QLVN_WRITE_TREES") != nullptr;
    constexpr uint32_t cases = sizeof expectedTrees / sizeof expectedTrees[0];
    for (uint32_t seed = 0; seed < (write ? 4000 : cases); ++seed) {
        std::string text = GeneratedText(seed);
        std::string dump;
        for (bool prepare : {true, false}) {
            StructTXTReader r;
            int32_t result = r.ParseText(AnsiString(text), prepare, false, true);
            dump += std::to_string(result);
            DumpInto(r, dump);
        }
        if (write)
            std::printf("0x%016llxull,\n", (unsigned long long)Fingerprint(dump));
        else
            ASSERT_EQ(Fingerprint(dump), expectedTrees[seed]) << "seed " << seed << ": " << text;
    }
}

} // namespace
