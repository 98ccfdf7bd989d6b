// Memory images and index records of a package: layout entries, the three modes of GenerateAreas,
// the index-record layouts in text and binary form.
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vmsgbox.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Rangeholder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;

// Takes ints so that values such as 0xEE or a character can stand in one list without narrowing
// errors; each is cut to its low byte.
Bytes B(std::initializer_list<int> v)
{
    Bytes b;
    for (int x : v)
        b.push_back(uint8_t(x));
    return b;
}

std::string Text(const uint8_t* bytes, size_t n)
{
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), n) : "<none>";
}

// Flattens the holder into start and length pairs in index order, so a whole set is compared at
// once, its merging and order included.
Ranges Of(const TRangeHolder& set)
{
    Ranges r;
    for (int32_t i = 0; i < set.Count(); ++i)
        r.emplace_back(set[i].start, set[i].length);
    return r;
}

// A memory package with a (10 bytes), b (4 bytes), z (300 bytes, packed) and v (an address, no
// body); the boxes it shows are kept.
struct Areas : ::testing::Test {
    FPACK p;
    std::vector<std::string> boxes;
    MessageBoxFunc previous;
    const std::string a = "0123456789", b = "ABCD";
    std::string z;

    void SetUp() override
    {
        // The handler captures this fixture, so it must be taken out again before the fixture
        // dies; TearDown does so by putting the previous one back. It answers idOk at once, so no
        // test waits for a person.
        previous = SetMessageBoxFunc([this](const AnsiString& text, const AnsiString& caption, int) {
            boxes.push_back(std::string(caption.c_str()) + ": " + text.c_str());
            return int(idOk);
        });
        p.UseMemoryFile();
        ASSERT_TRUE(p.Open("mem", nullptr, 10000, false));
        // The repeating letters a to g contain no '.', so bytes of z can't be mistaken for
        // untouched places of an image.
        for (int i = 0; i < 300; ++i)
            z += char('a' + i % 7);
        ASSERT_TRUE(p.AddObject("a", a.data(), int32_t(a.size()), KL::STRING, ""));
        ASSERT_TRUE(p.AddObject("b", b.data(), int32_t(b.size()), KL::STRING, ""));
        ASSERT_TRUE(p.AddObject("z", z.data(), int32_t(z.size()), KL::STRING, "zlib_best"));
        ASSERT_TRUE(p.AddObject("v", "", 0, KL::ADDRESS, ""));
        ONEOBJECTDESCRIPTOR* v = p.GetObjectRecByName("v");
        ASSERT_NE(v, nullptr);
        // The index test reads these fields back: user1 as the four address bytes, user3 as the
        // size and userByte as the attribute. The top bit of user1 is set, so its bytes must pass
        // through unchanged although the field is signed.
        v->user1 = int32_t(0x89ABCDEF);
        v->user2 = 0x01;
        v->user3 = 0x20;
        v->user4 = 0;
        v->userByte = 7;
    }
    void TearDown() override { SetMessageBoxFunc(previous); }

    // The image of the layout in mode 2: capacity bytes, the rest of the buffer must stay '.'.
    std::string Image(const char* layout, size_t capacity = 40)
    {
        p.AreasLayout = layout;
        std::string image(capacity + 8, '.');
        p.GenerateAreas(nullptr, reinterpret_cast<uint8_t*>(image.data()), int64_t(capacity), nullptr, 0, 2,
                        0);
        // The eight bytes behind the capacity are a guard: GenerateAreas is told of capacity
        // bytes, so any change here is a write past the end of the image.
        EXPECT_EQ(image.substr(capacity), std::string(8, '.')) << layout;
        return image.substr(0, capacity);
    }
};

TEST_F(Areas, TheImageTakesObjectsGapsAndFillsInLayoutOrder)
{
    EXPECT_EQ(Image("a,$$skip:(0,16),b"), "0123456789................ABCD..........");
    EXPECT_EQ(Image("$$fill:(255,8)", 10), "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF..");
    // The two numbers of $$skip add up, 2 + 1 = 3 untouched bytes, while $$fill takes a byte value
    // and a count: 65 twice gives "AA", and b follows directly.
    EXPECT_EQ(Image("$$skip:(2,1),$$fill:(65,2),b"), "...AAABCD" + std::string(31, '.'));
}

TEST_F(Areas, PartsOfObjectsAreClippedToTheObject)
{
    struct Case {
        const char* layout;
        std::string expected; // the image up to its first '.'
    } cases[] = {
        {"a:(2,3)", "234"},
        {"a:(2,0)", "23456789"},                // length 0: to the end
        {"a:(8,5)", "89"},                      // past the end: to the end
        {"a:(20,3)", "012"},                    // offset beyond the size: from the start
        {"a:(-5,3)", "012"},                    // a negative offset likewise
        {"a:(3,-1)", "3456789"},                // a negative length: to the end
        {"a:(10,4),b", "ABCD"},                 // offset at the end: nothing of a
        {"nope,b,missing:(1,2),b", "ABCDABCD"}, // missing objects take no room
        {"v,b", "ABCD"},                        // an address object takes no room
        {"a:( 1 , 2 )", "12"},
    };
    for (const Case& c : cases) {
        const std::string image = Image(c.layout);
        // Cutting at the first '.' works because no layout here has a gap and no object contains a
        // '.'. The 40 bytes are longer than every expected text, so a '.' is left to find.
        EXPECT_EQ(image.substr(0, image.find('.')), c.expected) << c.layout;
    }
}

TEST_F(Areas, APackedObjectIsUnpackedIntoTheImage)
{
    EXPECT_EQ(Image("z:(0,0)", 300), z);
    // Offsets count unpacked bytes: 290 with length 0 takes the last 10 of the 300 bytes, and b
    // fills the other 4 of the 14.
    EXPECT_EQ(Image("z:(290,0),b", 14), z.substr(290) + "ABCD");
}

TEST_F(Areas, WritesStayInsideTheImage)
{
    EXPECT_EQ(Image("a,a", 14), "01234567890123");
    EXPECT_EQ(Image("$$fill:(66,100)", 5), "BBBBB");
    // Both skip numbers are the largest 64-bit value. A sum that wrapped would be -2 and let
    // "23456" of a into the image; the expected dots show that the position stays beyond the end.
    // The fill count doesn't fit 64 bits either.
    EXPECT_EQ(Image("$$skip:(9223372036854775807,9223372036854775807),a,$$fill:(1,99999999999999999999)", 5),
              ".....");
    // A negative position clips from the front: a starts at -3, so its first three bytes fall
    // outside and the image begins with "3".
    EXPECT_EQ(Image("$$skip:(-3,0),a", 5), "34567");
    // The counterpart at the lower end: a wrapped sum would be +2 and show part of b. The negative
    // fill count writes nothing, and the second b is still outside.
    EXPECT_EQ(Image("$$skip:(-9223372036854775807,-9223372036854775807),b,$$fill:(1,-4),b", 5), ".....");
}

TEST_F(Areas, RangesAreCollectedMergedAndThenFilled)
{
    TRangeHolder ranges;
    p.AreasLayout = "a,$$skip:(0,16),b,b,$$fill:(90,3),v";
    // Mode 0 collects ranges from the base 0x1000. a takes 10 bytes up to 0x100A and the gap 16 up
    // to 0x101A; b, b and the fill touch one another and merge into 4 + 4 + 3 = 11 bytes. v adds
    // no range.
    p.GenerateAreas(&ranges, nullptr, 0, nullptr, 0, 0, 0x1000);
    EXPECT_EQ(Of(ranges), (Ranges{{0x1000, 10}, {0x101A, 11}}));
    // The collected memory is still zero; the bytes come with mode 1.
    EXPECT_EQ(Text(ranges.GetMemoryOf(0x101A, 11), 11), std::string(11, '\0'));

    // Mode 1 copies into the ranges the holder already has, so it gets the same holder, layout and
    // base as the mode 0 call before it.
    p.GenerateAreas(&ranges, nullptr, 0, nullptr, 0, 1, 0x1000);
    EXPECT_EQ(Text(ranges.GetMemoryOf(0x1000, 10), 10), a);
    EXPECT_EQ(Text(ranges.GetMemoryOf(0x101A, 11), 11), "ABCDABCDZZZ");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Areas, CopyingIntoRangesTellsOfAnAddressThatHasNone)
{
    TRangeHolder ranges;
    // One range of four bytes, just enough for b. The object a then starts at 0x1004, which is the
    // 4100 of the message.
    ASSERT_TRUE(ranges.AddDiap(0x1000, 4, nullptr, true, '-'));
    p.AreasLayout = "b,a,$$fill:(33,5)";
    p.GenerateAreas(&ranges, nullptr, 0, nullptr, 0, 1, 0x1000);
    EXPECT_EQ(Text(ranges.GetMemoryOf(0x1000, 4), 4), "ABCD");
    // Exactly one box: the fill after a has no range either, but nothing is told of it. The
    // assertion also guards the access to boxes[0].
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Stop: GenerateAreas() Не найден адрес для объекта: 4100,len=10");
}

TEST_F(Areas, TheIndexListsThePlacedObjects)
{
    p.IndexRecordLayout = "name2,addr4,size2,type1,attr1";
    p.AreasLayout = "a:(1,2),nope,$$skip:(0,4),v,b";
    Bytes index(40, 0xEE);
    std::string image(40, '.');
    // A record takes 2 + 4 + 2 + 1 + 1 = 10 bytes, so three fill the 30 bytes of the index, and
    // the last ten of the buffer are a guard. Neither the missing object nor the gap gets a
    // record.
    p.GenerateAreas(nullptr, reinterpret_cast<uint8_t*>(image.data()), 40, index.data(), 30, 2, 0x500);
    EXPECT_EQ(image.substr(0, 12), "12....ABCD..");
    const Bytes expected = B({
        'a',  0,    0x00, 0x05, 0,    0,    2,    0,    KL::STRING,  0, // a at 0x500, 2 bytes
        'v',  0,    0xEF, 0xCD, 0xAB, 0x89, 0x20, 0,    KL::ADDRESS, 7, // the address fields of v
        'b',  0,    0x06, 0x05, 0,    0,    4,    0,    KL::STRING,  0, // b after a and the gap
        0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,        0xEE,
    });
    EXPECT_EQ(index, expected);

    // A record that no longer fits the index is left out; placing goes on.
    Bytes small(25, 0xEE);
    image.assign(40, '.');
    // With 15 bytes the first record fits and the second would need 20. The image is filled as
    // before, so a full index doesn't stop the objects.
    p.GenerateAreas(nullptr, reinterpret_cast<uint8_t*>(image.data()), 40, small.data(), 15, 2, 0x500);
    EXPECT_EQ(Bytes(small.begin(), small.begin() + 10), Bytes(expected.begin(), expected.begin() + 10));
    EXPECT_EQ(Bytes(small.begin() + 10, small.end()), Bytes(15, 0xEE));
    EXPECT_EQ(image.substr(0, 12), "12....ABCD..");
}

TEST_F(Areas, LayoutEntriesAreParsedOneAtATime)
{
    struct Case {
        const char* text;
        const char* name;
        int64_t offset, length;
        // Counts the separator or the terminating zero as well: "b" gives 2 and "a:(7" gives 5.
        // After the last entry it points past the zero, so a caller stepping through a layout must
        // check the text's length before reading on.
        int32_t consumed;
    } cases[] = {
        {"a,$$skip:(0,16),b", "a", 0, 10, 2},
        {"$$skip:(0,16),b", "$$skip", 0, 16, 14},
        {"b", "b", 0, 4, 2},
        {"z", "z", 0, 300, 2}, // the unpacked size of the packed body
        {"nope,a", "nope", 0, 0, 5},
        {"", "", 0, 0, 1},
        {",a", "", 0, 0, 1},
        {"a:(7", "a", 7, 0, 5},
        {"a:(7,", "a", 7, 0, 6},
        {"a:(1,2", "a", 1, 2, 7},
        {"a:", "a", 0, 0, 3},
        {"a:(99999999999999999999,-99999999999999999999)", "a", INT64_MAX, INT64_MIN, 47},
        {"x:(1,2)tail,b", "x", 1, 2, 8},
    };
    for (const Case& c : cases) {
        kl name;
        // Values that no case expects, so a result left unset is noticed.
        int64_t offset = -7, length = -7;
        int32_t consumed = -7;
        // True even for empty text and missing objects, so the result doesn't tell whether the
        // object exists.
        EXPECT_TRUE(p.ParseSequenceObject(c.text, name, offset, length, consumed)) << c.text;
        // An empty name may have no buffer, and EXPECT_STREQ doesn't take null for "".
        EXPECT_STREQ(name.data ? name.data : "", c.name) << c.text;
        EXPECT_EQ(offset, c.offset) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

TEST(IndexLayout, TextBecomesCodeAndWidthPairs)
{
    struct Case {
        const char* text;
        int32_t capacity;
        Bytes expected; // the whole buffer afterwards
        // The bytes of the pairs without the closing zero. A pair is stored if there is room for
        // the zero too: "name8,addr4" needs 5 bytes, so a capacity of 4 keeps the first pair and
        // gives 2.
        int32_t result;
    } cases[] = {
        {"name8,addr4", 8, B({1, 8, 3, 4, 0, 0xEE, 0xEE, 0xEE}), 4},
        {"name32,type2,addr4,size4,attr1", 12, B({1, 32, 2, 2, 3, 4, 4, 4, 5, 1, 0, 0xEE}), 10},
        {"nam8,name,foo3,,attr1x", 8, B({1, 0, 5, 1, 0, 0xEE, 0xEE, 0xEE}), 4},
        {"size200,type99999999999999999999999", 8, B({4, 127, 2, 127, 0, 0xEE, 0xEE, 0xEE}), 4},
        {"name8,addr4", 4, B({1, 8, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}), 2}, // addr4 no longer fits
        {"name8", 2, B({0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}), 0},
        {"name8", 0, B({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}), 0},
        {"", 8, B({0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}), 0},
        {nullptr, 8, B({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}), 0},
    };
    for (const Case& c : cases) {
        // Sized by the expected bytes, not by the capacity, so that writes beyond a small capacity
        // show against the 0xEE.
        Bytes binary(c.expected.size(), 0xEE);
        EXPECT_EQ(FPACK::ConvertTextIndexStructureToBinary(binary.data(), c.capacity, c.text), c.result)
            << (c.text ? c.text : "null");
        EXPECT_EQ(binary, c.expected) << (c.text ? c.text : "null");
    }
}

TEST(IndexLayout, PairsBecomeText)
{
    struct Case {
        Bytes binary;
        int32_t capacity;
        const char* expected;
    } cases[] = {
        {B({1, 8, 3, 4, 0}), 5, "name8,addr4"},
        {B({2, 2, 4, 4, 5, 1, 0}), 7, "type2,size4,attr1"},
        {B({9, 3, 1, 8, 7, 2, 0}), 7, "3name8,2"}, // unknown codes: the width alone
        {B({1, 0xFF, 0}), 3, "name-1"},
        {B({1, 8, 3, 4}), 4, "name8,addr4"}, // ends with the capacity
        {B({1, 8, 3}), 3, "name8"},          // a pair cut by the capacity
        {B({0, 1, 8}), 3, ""},
    };
    for (const Case& c : cases) {
        // The old text must be replaced, also when the layout is empty and the result is "".
        kl text("old");
        FPACK::ConvertBinaryIndexStructureToText(c.binary.data(), c.capacity, &text);
        EXPECT_STREQ(text.data ? text.data : "", c.expected);
    }
    // A null target is accepted. The temporary bytes live until the end of the statement, so the
    // pointer holds during the call.
    FPACK::ConvertBinaryIndexStructureToText(B({1, 8, 0}).data(), 3, nullptr);
}

TEST(IndexLayout, RecordsAreWrittenByTheTextLayout)
{
    FPACK p;
    int32_t length = -1;
    Bytes buffer(24, 0xEE);
    EXPECT_TRUE(
        p.WriteIndexRecordObject(buffer.data(), 24, "abcdef", -2, 0x1122334455667788ull, -1, 0xF0, length));
    EXPECT_EQ(length, 0); // no layout
    EXPECT_EQ(buffer, Bytes(24, 0xEE));

    // The fields add up to 4 + 2 + 8 + 3 + 2 + 7 + 10 = 36 bytes; the unknown junk9 takes none.
    // name4 is cut without a closing zero, name7 is padded with one, and type10 holds -2 in eight
    // bytes followed by two zeros.
    p.IndexRecordLayout = "name4,type2,addr8,size3,attr2,name7,junk9,type10";
    const Bytes expected = B({
        'a',  'b',  'c',  'd',  0xFE, 0xFF, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33,
        0x22, 0x11, 0xFF, 0xFF, 0xFF, 0xF0, 0x00, 'a',  'b',  'c',  'd',  'e',
        'f',  0,    0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,
    });
    buffer.assign(expected.size() + 4, 0xEE);
    EXPECT_TRUE(p.WriteIndexRecordObject(buffer.data(), int64_t(expected.size()), "abcdef", -2,
                                         0x1122334455667788ull, -1, 0xF0, length));
    EXPECT_EQ(length, int32_t(expected.size()));
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + int64_t(expected.size())), expected);
    EXPECT_EQ(Bytes(buffer.end() - 4, buffer.end()), Bytes(4, 0xEE));

    // A record that does not fit writes nothing.
    buffer.assign(expected.size(), 0xEE);
    // One byte short: the whole record has to fit before its first field is written.
    EXPECT_FALSE(
        p.WriteIndexRecordObject(buffer.data(), int64_t(expected.size()) - 1, "abcdef", -2, 0, 0, 0, length));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer, Bytes(expected.size(), 0xEE));
    // The widths add up to 4000000000, beyond a signed 32-bit number; a wrapped sum would be
    // negative and seem to fit.
    p.IndexRecordLayout = "name2000000000,name2000000000";
    EXPECT_FALSE(p.WriteIndexRecordObject(buffer.data(), int64_t(buffer.size()), "x", 0, 0, 0, 0, length));
}

TEST(IndexLayout, RecordsAreReadByTheBinaryLayout)
{
    const Bytes record = B({'n',  'a',  'm',  'e',  0xFE, 0xFF, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33,
                            0x22, 0x11, 0x03, 0x00, 0x00, 0x80, 0xF0, 0x01, 0x02, 0x03, 0x04});
    // Code and width pairs for 4 + 2 + 8 + 4 + 1 + 1 + 3 = 23 bytes. Code 9 is unknown, yet its
    // byte is stepped over, or the attribute would be read as 0xF0.
    const Bytes layout = B({1, 4, 2, 2, 3, 8, 4, 4, 9, 1, 5, 1, 2, 3, 0});
    TMEM name(-1);
    int32_t type = 0, length = -1;
    uint64_t address = 0, size = 0, attribute = 0;
    ASSERT_TRUE(FPACK::ExtractObjectDescription(record.data(), int64_t(record.size()), layout.data(),
                                                int32_t(layout.size()), &name, type, address, size, attribute,
                                                length));
    EXPECT_EQ(length, 23);
    // Four characters and a closing zero, which the record itself doesn't hold.
    ASSERT_EQ(name.size, 5);
    EXPECT_EQ(Text(name.data, 5), std::string("name\0", 5));
    EXPECT_EQ(type, 0); // a 3-byte signed field is no size the reader knows: the last type field gives 0
    EXPECT_EQ(address, 0x1122334455667788ull);
    // The size is taken as unsigned: its top bit is set, but the upper half of the 64-bit value
    // stays zero.
    EXPECT_EQ(size, 0x80000003ull);
    EXPECT_EQ(attribute, 0x01u); // after the unknown field of one byte

    // The type alone, read from the fifth byte of the record: FE FF is extended with its sign to
    // -2. The name isn't wanted here, so null is passed.
    const Bytes typeFirst = B({2, 2, 0});
    ASSERT_TRUE(FPACK::ExtractObjectDescription(record.data() + 4, 2, typeFirst.data(), 3, nullptr, type,
                                                address, size, attribute, length));
    EXPECT_EQ(type, -2);
    EXPECT_EQ(length, 2);

    struct Refused {
        const char* what;
        Bytes layout;
        // The first case needs 4 + 8 = 12 bytes and has 11. In the second, the width 0x80 is -128
        // as a signed byte.
        int64_t capacity;
    } refused[] = {
        {"past the record", B({1, 4, 3, 8, 0}), 11},
        {"a negative width", B({1, 4, 3, 0x80, 0}), 23},
        {"a pair cut by the layout's end", B({1, 4, 3}), 23},
    };
    for (const Refused& r : refused) {
        int32_t t = 5;
        // Stands for address, size and attribute at once, so a write to any of them before the
        // refusal shows.
        uint64_t unchanged = 9;
        EXPECT_FALSE(FPACK::ExtractObjectDescription(record.data(), r.capacity, r.layout.data(),
                                                     int32_t(r.layout.size()), nullptr, t, unchanged,
                                                     unchanged, unchanged, length))
            << r.what;
        EXPECT_EQ(length, 0) << r.what;
        EXPECT_EQ(unchanged, 9u) << r.what;
    }
}

} // namespace
