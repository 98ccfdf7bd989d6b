/*
 * Builds component streams byte by byte and checks what ReadComponentStreamImage makes of them.
 * Small helpers return encoded pieces as byte strings, and larger helpers join these, so a test
 * spells out a stream from the inside outwards. Parse hands the finished bytes to the reader. One
 * big sample stream serves twice: read whole, it must give back the expected properties, and cut
 * short at every length, it must be refused. The nesting tests pair up: the deepest accepted depth
 * in one test is one less than the refused depth in the other.
 */
#include "classlib/core/Compreader.h"

#include "classlib/core/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::string;

// The length goes in front as a single byte, so the text may have at most 255 characters; a longer
// one would get a wrapped length and shift everything after it.
Bytes ShortText(const std::string& s)
{
    return Bytes(1, char(s.size())) + s;
}
// The body stays empty for types whose type byte is already the whole value, such as vaTrue or
// vaNil.
Bytes Typed(TValueType type, const Bytes& body = "")
{
    return Bytes(1, char(type)) + body;
}
// Bytes go out lowest first and whatever lies above the requested count is dropped:
// LittleEndian(0x8001, 2) gives 01 80. Negative numbers are therefore passed as their bit pattern,
// as with 0xFFFE7960 in four bytes for -100000.
Bytes LittleEndian(uint64_t v, int bytes)
{
    Bytes b;
    for (int i = 0; i < bytes; ++i)
        b += char(uint8_t(v >> (8 * i)));
    return b;
}
// Two zero bytes close the stream: the first ends the properties, the second ends the owned
// components. Each stands where the length byte of another name would be, so an empty name marks
// the end of a list. Both are written even if the lists are empty.
Bytes Stream(const std::string& className, const std::string& name, const Bytes& properties,
             const Bytes& components = "")
{
    return "TPF0" + ShortText(className) + ShortText(name) + properties + Bytes(1, '\0') + components +
           Bytes(1, '\0');
}
Bytes Property(const std::string& name, const Bytes& value)
{
    return ShortText(name) + value;
}
// All opening type bytes come first and as many zero bytes close them, so depth 3 takes six bytes
// around the inner part. The depth can thus grow to 100000 without building the value recursively.
Bytes Nested(TValueType open, int depth, const Bytes& inner = "")
{
    return Bytes(size_t(depth), char(open)) + inner + Bytes(size_t(depth), '\0');
}

// Owned components each inside the one before, depth of them.
Bytes OwnedChain(int depth)
{
    // Works from the innermost component outwards: every pass wraps the result so far in a new
    // parent that has no properties. The first zero byte ends those properties, the last one the
    // parent's children. Depth 0 gives an empty string.
    Bytes components;
    for (int i = 0; i < depth; ++i)
        components = ShortText("TPanel") + ShortText("p") + Bytes(1, '\0') + components + Bytes(1, '\0');
    return components;
}

// A collection whose one item holds a property that is again such a collection, depth of them.
Bytes NestedCollections(int depth)
{
    // Starts with a plain number and wraps it once per pass. Of the two zero bytes, the first ends
    // the item's properties and the second ends the collection.
    Bytes value = Typed(vaInt8, "\x01");
    for (int i = 0; i < depth; ++i)
        value = Typed(vaCollection, Typed(vaList) + Property("X", value) + Bytes(2, '\0'));
    return value;
}

// The reader gets the full size of the buffer, including anything appended after the stream, so it
// has to find the end by itself.
TComponentStreamImage Parse(const Bytes& b)
{
    return ReadComponentStreamImage(reinterpret_cast<const uint8_t*>(b.data()), int64_t(b.size()));
}

// An owned component with a child position, holding one of its own.
const Bytes ownedComponents = Bytes("\xF2", 1) + Typed(vaInt8, "\x03") + ShortText("TButton") +
                              ShortText("inner") + Property("Caption", Typed(vaString, ShortText("no"))) +
                              Bytes(1, '\0') + ShortText("TLabel") + ShortText("deeper") + Bytes(2, '\0') +
                              Bytes(1, '\0');

// One property of every value type, then owned components.
const Bytes everyType = Stream(
    "TPanel", "panel1",
    Property("Tag", Typed(vaInt8, "\xFE")) + Property("Left", Typed(vaInt16, LittleEndian(0x8001, 2))) +
        Property("Width", Typed(vaInt32, LittleEndian(0xFFFE7960, 4))) +
        Property("Big", Typed(vaInt64, LittleEndian(0x123456789AULL, 8))) +
        Property("Caption", Typed(vaString, ShortText("Hello"))) +
        Property("Hint", Typed(vaLString, LittleEndian(300, 4) + Bytes(300, 'h'))) +
        Property("Utf", Typed(vaUTF8String, LittleEndian(2, 4) + "\xC3\xA9")) +
        Property("Align", Typed(vaIdent, ShortText("alClient"))) + Property("Visible", Typed(vaFalse)) +
        Property("Enabled", Typed(vaTrue)) + Property("PopupMenu", Typed(vaNil)) +
        Property("Font.Style", Typed(vaSet, ShortText("fsBold") + ShortText("fsItalic") + Bytes(1, '\0'))) +
        Property("Items.Strings",
                 Typed(vaList, Typed(vaString, ShortText("a")) + Typed(vaLString, LittleEndian(1, 4) + "b") +
                                   Bytes(1, '\0'))) +
        Property("Mixed",
                 Typed(vaList, Typed(vaString, ShortText("c")) + Typed(vaInt8, "\x01") + Bytes(1, '\0'))) +
        Property("Wide", Typed(vaWString, LittleEndian(2, 4) + Bytes("w\0x\0", 4))) +
        Property("Data", Typed(vaBinary, LittleEndian(3, 4) + "xyz")) +
        Property("Ratio", Typed(vaExtended, Bytes(10, '\x01'))) +
        Property("Single", Typed(vaSingle, "abcd")) + Property("Money", Typed(vaCurrency, Bytes(8, '\x02'))) +
        Property("When", Typed(vaDate, Bytes(8, '\x03'))) +
        Property("Columns", Typed(vaCollection, Typed(vaInt8, "\x01") + Typed(vaList) +
                                                    Property("Width", Typed(vaInt8, "\x05")) +
                                                    Bytes(1, '\0') + Typed(vaList) + Bytes(2, '\0'))) +
        Property("Last", Typed(vaInt8, "\x07")),
    ownedComponents);

} // namespace

// Every value type comes back as far as a property can take it, in the stream's order; owned
// components are read past, and the bytes after the stream are not part of it.
TEST(Compreader, ParsesEveryValueTypeAndSkipsOwnedComponents)
{
    const TComponentStreamImage image = Parse(everyType + "trailing");
    EXPECT_EQ(image.className, "TPanel");
    EXPECT_EQ(image.componentName, "panel1");
    // The eight bytes of "trailing" must not count. The length also shows that the owned
    // components were passed over completely, since they lie between the last property and the
    // end.
    EXPECT_EQ(image.length, int64_t(everyType.size()));

    // Fields a type does not fill keep their neutral value: zero, empty text, no items, and
    // plainList true even for values that are no lists.
    struct Expected {
        const char* name;
        uint8_t type;
        int64_t number;
        std::string text;
        std::vector<std::string> items;
        bool plainList;
    };
    // The order has to match that of everyType, as the two are compared by index. Integers come
    // back with their sign: the byte FE is -2, and 0x8001 in 16 bits is 32769 - 65536 = -32767.
    // "Mixed" keeps its text "c" but loses plainList because of the number beside it. From "Wide"
    // to "Columns" only the type is reported, and "Last" proves that the reader found the right
    // byte again after skipping them.
    const Expected expected[] = {
        {"Tag", vaInt8, -2, "", {}, true},
        {"Left", vaInt16, -32767, "", {}, true},
        {"Width", vaInt32, -100000, "", {}, true},
        {"Big", vaInt64, 0x123456789A, "", {}, true},
        {"Caption", vaString, 0, "Hello", {}, true},
        {"Hint", vaLString, 0, std::string(300, 'h'), {}, true},
        {"Utf", vaUTF8String, 0, "\xC3\xA9", {}, true},
        {"Align", vaIdent, 0, "alClient", {}, true},
        {"Visible", vaFalse, 0, "", {}, true},
        {"Enabled", vaTrue, 0, "", {}, true},
        {"PopupMenu", vaNil, 0, "", {}, true},
        {"Font.Style", vaSet, 0, "", {"fsBold", "fsItalic"}, true},
        {"Items.Strings", vaList, 0, "", {"a", "b"}, true},
        {"Mixed", vaList, 0, "", {"c"}, false},
        {"Wide", vaWString, 0, "", {}, true},
        {"Data", vaBinary, 0, "", {}, true},
        {"Ratio", vaExtended, 0, "", {}, true},
        {"Single", vaSingle, 0, "", {}, true},
        {"Money", vaCurrency, 0, "", {}, true},
        {"When", vaDate, 0, "", {}, true},
        {"Columns", vaCollection, 0, "", {}, true},
        {"Last", vaInt8, 7, "", {}, true},
    };
    // This has to be an assertion that stops the test, because the loop below indexes the
    // properties by the size of the expected table.
    ASSERT_EQ(image.properties.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TStreamProperty& p = image.properties[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(p.name, e.name);
        EXPECT_EQ(p.value.type, e.type);
        EXPECT_EQ(p.value.number, e.number);
        EXPECT_EQ(p.value.text, e.text);
        EXPECT_EQ(p.value.items, e.items);
        EXPECT_EQ(p.value.plainList, e.plainList);
    }
}

// The nesting limits lie beyond anything the writer makes and before any stack runs out: 65 lists
// in one value, 32 collections and 64 owned components in one another are read; one more is refused.
TEST(Compreader, NestingUpToTheLimitIsRead)
{
    EXPECT_EQ(Parse(Stream("T", "", Property("Deep", Nested(vaList, 65)))).properties.size(), 1u);
    EXPECT_EQ(Parse(Stream("T", "", Property("Deep", NestedCollections(32)))).properties.size(), 1u);
    // Here the length is the proof that all levels were read. One level takes 11 bytes, so 64
    // levels take 704, and with the 9 bytes of the outer component the stream is 713 bytes long.
    const Bytes components = Stream("T", "", "", OwnedChain(64));
    EXPECT_EQ(Parse(components).length, int64_t(components.size()));
}

// Every damaged stream raises EReadError: cut anywhere, a wrong signature, lengths that run past the
// end or are negative (in 64 bits: a wide string's count doubled does not wrap), unknown types, and
// nesting beyond the limits.
TEST(Compreader, DamagedStreamsAreRefused)
{
    std::vector<std::pair<std::string, Bytes>> cases;
    // The loop stops one short of the full size, since the complete stream is valid. Every other
    // prefix is a case, so a cut falls inside each kind of value, in names, and in the owned
    // components.
    for (size_t length = 0; length < everyType.size(); ++length)
        cases.emplace_back("cut at " + std::to_string(length), everyType.substr(0, length));
    // Everything around the value is well formed, so a refusal can only come from the value
    // itself.
    const auto withValue = [](const Bytes& value) { return Stream("TPanel", "", Property("X", value)); };
    // Lengths are signed 32-bit numbers, so 0xFFFFFFFF means -1. A wide string takes two bytes per
    // character: 0x7FFFFFFF doubled is 4294967294, which in 32 bits would wrap to -2 and slip past
    // a check against the end. Literals such as "\x10" "abc" are split because a hex escape
    // swallows all hex digits that follow it.
    const std::pair<std::string, Bytes> more[] = {
        {"wrong signature", "TPF1" + everyType.substr(4)},
        {"empty", ""},
        {"long string past the end", withValue(Typed(vaLString, LittleEndian(0x7FFFFFFF, 4) + "abc"))},
        {"negative long string", withValue(Typed(vaLString, LittleEndian(0xFFFFFFFF, 4) + "abc"))},
        {"negative UTF-8 string", withValue(Typed(vaUTF8String, LittleEndian(0x80000000, 4)))},
        {"wide string past the end", withValue(Typed(vaWString, LittleEndian(0x7FFFFFFF, 4)))},
        {"negative wide string", withValue(Typed(vaWString, LittleEndian(0xC0000000, 4)))},
        {"binary past the end", withValue(Typed(vaBinary, LittleEndian(100, 4) + "abc"))},
        {"short string past the end", withValue(Typed(vaString, "\x10"
                                                                "abc"))},
        {"set name past the end", withValue(Typed(vaSet, "\x09"
                                                         "fs"))},
        {"extended cut", withValue(Typed(vaExtended, Bytes(9, '\x01')))},
        {"unknown type", withValue(Bytes(1, '\x30'))},
        {"first unused type", withValue(Bytes(1, '\x15'))},
        {"a null value", withValue(Typed(vaNull))},
        {"collection item without its list",
         withValue(Typed(vaCollection, Typed(vaInt8, "\x01") + Typed(vaInt8, "\x02") + Bytes(1, '\0')))},
        {"lists nested too deep", withValue(Nested(vaList, 66))},
        {"lists nested far too deep", withValue(Nested(vaList, 100000))},
        {"collections nested too deep", withValue(NestedCollections(33))},
        {"components nested too deep", Stream("TPanel", "", "", OwnedChain(65))},
        {"owned component cut", Stream("TPanel", "", "", ShortText("TButton") + ShortText("b"))},
        {"no end of the components", everyType.substr(0, everyType.size() - 1)},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));

    // An exception of another type fails the case as well, not only a missing one.
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_THROW(Parse(bytes), EReadError);
    }
    // Unlike the "empty" case, which passes a valid pointer with size zero, this one has no buffer
    // at all.
    EXPECT_THROW(ReadComponentStreamImage(nullptr, 0), EReadError);
}
