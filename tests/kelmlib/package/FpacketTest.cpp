// The package file byte for byte, its operations and their failures, on memory packages.
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/base/Vtypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test drives an FPACK over a memory file and judges it by three things: the raw bytes of the
// file, the LastError code and the messages caught by a sink. The fixture opens an empty package,
// and small helpers add an object, read one back or copy out the whole file. A refused operation
// is checked by comparing the file before and after it. Tests that need existing or damaged
// content write the bytes into the MemoryFile of another package before calling Open, because Open
// is what reads the header and the records.
struct Sink : vPackMessageSink {
    std::vector<std::string> texts;
    void PackMessage(const AnsiString& text, int32_t, int32_t) override { texts.emplace_back(text.c_str()); }
};

// Returns a copy, so a snapshot taken before an operation stays as it was and can be compared with
// one taken afterwards. GetBody must deliver exactly GetFileSize bytes.
std::vector<uint8_t> Bytes(FPACK& p)
{
    std::vector<uint8_t> b(size_t(p.GetFileSize()));
    EXPECT_EQ(p.GetBody(b.data(), int64_t(b.size())), int64_t(b.size()));
    return b;
}

// The null check is needed because a std::string must not be built from a null pointer.
std::string Text(const kl& text)
{
    return text.data ? text.data : "";
}

// Reads four bytes, lowest first, as the file stores its numbers: 0x52, 1, 0, 0 give 338. The
// caller must make sure that at + 3 is inside the vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

struct MemoryPackage : ::testing::Test {
    FPACK p;
    Sink sink;
    void SetUp() override
    {
        // The sink and the memory file are set before Open, so opening already reports to the one
        // and works on the other.
        p.Messages = &sink;
        p.UseMemoryFile();
        // A fatal failure here keeps the test body from running on a package that did not open.
        ASSERT_TRUE(p.Open("mem", nullptr, 10000, false));
    }
    // Failures come back as marker texts rather than as test failures, so a comparison with the
    // expected body shows which step went wrong: lookup, read or checksum.
    std::string Read(const char* name)
    {
        const ONEOBJECTDESCRIPTOR* r = p.GetObjectRecByName(name);
        if (r == nullptr)
            return "<missing>";
        std::string body(size_t(r->size), '\0');
        bool crc = false;
        // The size passed counts the string's terminating zero as room, so an empty object is read
        // with a capacity of 1 and not 0.
        if (!p.GetObjectA(name, body.data(), int32_t(body.size() + 1), &crc))
            return "<unreadable>";
        return crc ? body : "<bad checksum>";
    }
    // The length comes from the string object, so a body may hold zero bytes.
    bool Add(const char* name, const std::string& body, const char* packer = "", int type = KL::STRING)
    {
        return p.AddObject(name, body.data(), int32_t(body.size()), type, packer);
    }
};

TEST_F(MemoryPackage, NewPackageIsTheHeaderAlone)
{
    const std::vector<uint8_t> b = Bytes(p);
    ASSERT_EQ(b.size(), 338u);
    // Five bytes take in the literal's terminating zero; the loop below goes on from byte 5.
    EXPECT_EQ(std::memcmp(b.data(), "KELM", 5), 0);
    for (size_t i = 5; i < 80; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(U32(b, 80), 0u);
    // The number at 84 is where the records start. With no bodies stored, that is directly after
    // the 338-byte header.
    EXPECT_EQ(U32(b, 84), 338u);
    for (size_t i = 88; i < 338; ++i)
        EXPECT_EQ(b[i], 0) << i;
}

TEST_F(MemoryPackage, OneStringObjectIsTheExactFile)
{
    ASSERT_TRUE(Add("abc", "abc"));
    // 338 bytes of header, 3 of body and one record of 121 make 462. Starting from zeros means
    // that every byte not set below must be zero in the file too.
    std::vector<uint8_t> expected(462, 0);
    std::memcpy(expected.data(), "KELM", 4);
    // Writes the lowest byte first: 341 is 0x155 and becomes 55 01 00 00.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            expected[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(80, 1);
    // Bodies lie between the header and the records, so the three bytes of "abc" move the records
    // from 338 to 341.
    put32(84, 341);
    std::memcpy(expected.data() + 338, "abc", 3);
    const size_t r = 341;
    // A record begins with the offset of its body. The name follows at 4 and the checksum at 68,
    // which leaves 64 bytes for the name and its terminating zero.
    put32(r + 0, 338);
    std::memcpy(expected.data() + r + 4, "abc", 3);
    put32(r + 68, 0x5749); // CRC-16/MODBUS of "abc", below 0x8000
    // Size and stored size are separate fields. They agree here because the body is raw and newly
    // added; packing or a shorter update in place makes them differ.
    put32(r + 72, 3);
    put32(r + 76, 3);
    expected[r + 92] = 7; // STRING
    put32(r + 96, 0xFFFFFFFF);
    put32(r + 100, 0xFFFFFFFF);
    EXPECT_EQ(Bytes(p), expected);
}

TEST(PackageChecksum, KnownValues)
{
    // Splits the value lowest byte first, so the expected lists read in file order: 0x4B37 is 37
    // 4B 00 00.
    auto bytes = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    EXPECT_EQ(bytes(FPACK::GenerateCheckSum("123456789", 9)), (std::vector<uint8_t>{0x37, 0x4B, 0, 0}));
    EXPECT_EQ(bytes(FPACK::GenerateCheckSum("", 0)), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    // This input gives 0xB5C3, whose top bit is set. The 16-bit result is widened with its sign,
    // so the upper two bytes are FF; 0x4B37 above has the bit clear and gets zeros.
    const uint8_t b5c3[] = {7, 77};
    EXPECT_EQ(bytes(FPACK::GenerateCheckSum(b5c3, 2)), (std::vector<uint8_t>{0xC3, 0xB5, 0xFF, 0xFF}));

    // 70,000 bytes are covered over their first 65,535.
    std::vector<uint8_t> big(70000, 0x5A);
    const uint32_t whole = FPACK::GenerateCheckSum(big.data(), 70000);
    EXPECT_EQ(whole, FPACK::GenerateCheckSum(big.data(), 65535));
    // Index 65535 is the first byte beyond the covered range, so changing it must not show.
    big[65535] ^= 1;
    EXPECT_EQ(FPACK::GenerateCheckSum(big.data(), 70000), whole);
    // Index 65534 is the last covered byte. The earlier change is still in place but does not
    // count, so the difference comes from this byte alone.
    big[65534] ^= 1;
    EXPECT_NE(FPACK::GenerateCheckSum(big.data(), 70000), whole);
}

TEST_F(MemoryPackage, NamesOfSixtyThreeCharactersAndNoMore)
{
    const std::string name63(63, 'n');
    EXPECT_TRUE(Add(name63.c_str(), "x"));
    EXPECT_EQ(p.LastError, packOk);
    // Taken after the good add, so the comparison below shows that the refused name left neither a
    // body nor a record behind.
    const std::vector<uint8_t> before = Bytes(p);
    const std::string name64(64, 'n');
    EXPECT_FALSE(Add(name64.c_str(), "x"));
    EXPECT_EQ(p.LastError, packNameTooLong);
    EXPECT_EQ(Bytes(p), before);
    // Exactly one message: the accepted name of 63 characters reported nothing.
    ASSERT_EQ(sink.texts.size(), 1u);
    // The text as the sink receives it, in the Windows-1251 code page.
    const std::string expected = "[SetName]:"
                                 "\xD1\xEB\xE8\xF8\xEA\xEE\xEC \xE4\xEB\xE8\xED\xED\xEE\xE5 \xE8\xEC\xFF "
                                 "\xEE\xE1\xFA\xE5\xEA\xF2\xE0";
    EXPECT_EQ(sink.texts[0], expected);
}

// A name holding a zero byte would be stored cut at it and never found again whole: adding,
// updating (which adds) and renaming refuse it and write nothing.
TEST_F(MemoryPackage, NamesHoldingAZeroByteAreRefused)
{
    ASSERT_TRUE(Add("kept", "k"));
    // The explicit length of 3 carries the zero byte into the name; the bare literal would end at
    // it.
    const AnsiString zeroed(std::string("x\0y", 3));
    // Makes sure the string type kept the zero byte; otherwise the test would only be trying the
    // ordinary name "x".
    ASSERT_EQ(zeroed.Length(), 3);
    const std::vector<uint8_t> before = Bytes(p);
    EXPECT_FALSE(p.AddObject(zeroed, "v", 1, KL::STRING, ""));
    // The code is the same as for a name over the limit, although this one has just three
    // characters.
    EXPECT_EQ(p.LastError, packNameTooLong);
    EXPECT_FALSE(p.UpdateObject(zeroed, "v", 1, KL::STRING, ""));
    EXPECT_FALSE(p.RenameObject("kept", zeroed));
    EXPECT_EQ(Bytes(p), before);
    // A name cut at its zero byte would have been stored as "x".
    EXPECT_EQ(p.GetNumObjectByName("x"), -1);
    EXPECT_EQ(Read("kept"), "k");
}

TEST_F(MemoryPackage, PocketNamedSheet1)
{
    ASSERT_TRUE(p.SetPocket("Sheet1", -1, true, true));
    // Given -1, the package works out the id itself. This name gets -18811, the value the next
    // test occupies in advance.
    EXPECT_EQ(p.CurrentPocket, -18811);
    EXPECT_STREQ(p.GetPocketsString().data, "Sheet1\n-18811\r");
    // Objects of the pocket are not seen from the default one, and are seen again after a reopen.
    ASSERT_TRUE(Add("cell", "1"));
    // A null name with id 0 goes back to the default pocket, where "cell" does not exist.
    p.SetPocket(nullptr, 0, false, false);
    EXPECT_EQ(p.GetNumObjectByName("cell"), -1);
    std::vector<uint8_t> file = Bytes(p);
    FPACK q;
    q.UseMemoryFile();
    // The bytes must be in the memory file before Open, which then finds an existing package
    // instead of starting a new one.
    q.MemoryFile.Write(file.data(), unsigned(file.size()), 1);
    ASSERT_TRUE(q.Open("copy", nullptr, 10000, true));
    ASSERT_TRUE(q.SetPocket("Sheet1", -1, false, false));
    EXPECT_GE(q.GetNumObjectByName("cell"), 0);
}

TEST_F(MemoryPackage, PocketWhoseChecksumIsTakenGetsTheNextId)
{
    // Takes the id that "Sheet1" would otherwise get, which forces the next call one further, from
    // -18811 to -18810.
    ASSERT_TRUE(p.SetPocket("Taken", -18811, true, false));
    ASSERT_TRUE(p.SetPocket("Sheet1", -1, true, false));
    EXPECT_EQ(p.CurrentPocket, -18810);
    // An existing pocket is found by name whatever id is given.
    ASSERT_TRUE(p.SetPocket("Taken", 5, false, false));
    EXPECT_EQ(p.CurrentPocket, -18811);
    // A named pocket with id 0 is the default pocket.
    ASSERT_TRUE(p.SetPocket("Anything", 0, true, true));
    EXPECT_EQ(p.CurrentPocket, 0);
}

struct TypedCase {
    int type;
    std::vector<uint8_t> stored;
    // Asks for the value to be read with its bytes reversed: FF FE is 0xFEFF, or -257, as stored,
    // and 0xFFFE, or -2, when swapped.
    bool swap;
    const char* text;
};

// The base fixture opens a new package for each parameter, so every case can use the name "v"
// without meeting an earlier value.
class TypedValues : public MemoryPackage, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedValues, ReadAsText)
{
    const TypedCase& c = GetParam();
    ASSERT_TRUE(p.AddObject("v", c.stored.data(), int32_t(c.stored.size()), c.type, ""));
    EXPECT_EQ(Text(p.GetStringValue("v", nullptr, c.swap)), c.text);
    // Holds for the odd cases as well: a value shorter than its type and a compressed body that
    // cannot be unpacked change the text returned, not the error code.
    EXPECT_EQ(p.LastError, packOk);
}

// Stored values are lowest byte first. A date is day, month and a two-byte year: DA 07 is 0x07DA,
// or 2010. A version has its minor part first, shown as hexadecimal digits, so 15 02 is 2.15. A
// fixed float counts in 1/65536: 0x18000 is 98304, and 98304 / 65536 is 1.5.
INSTANTIATE_TEST_SUITE_P(
    Package, TypedValues,
    ::testing::Values(
        TypedCase{KL::INT16, {0xFF, 0xFE}, false, "-257"}, TypedCase{KL::INT16, {0xFF, 0xFE}, true, "-2"},
        TypedCase{KL::DATE, {7, 3, 0xDA, 0x07}, false, "07.03.2010"},
        TypedCase{KL::VERSION, {0x15, 0x02}, false, "2.15"},
        TypedCase{KL::VERSION, {0x05, 0x01}, false, "1.5"},
        TypedCase{KL::FIXFLOAT, {0, 0x80, 1, 0}, false, "1.500000"},
        TypedCase{KL::INT64, {0, 0, 0, 0, 1, 0, 0, 0}, false, "4294967296"},
        TypedCase{
            KL::UINT64, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false, "18446744073709551615"},
        TypedCase{KL::INT32, {1, 0}, false, ""}, // shorter than its width
        TypedCase{KL::DFILEBODY, {0, 0xAB}, false, "0x00,0xAB"},
        TypedCase{KL::DFILEBODYCOMPRESSED, {1, 0, 0, 0, 99, 0, 0, 0}, false, "...error loaded..."},
        TypedCase{KL::TIME, {23, 5, 9}, false, "23:05:09"}));

struct WrittenCase {
    int type;
    const char* text;
    std::vector<uint8_t> stored;
    const char* readBack;
};

class WrittenValues : public MemoryPackage, public ::testing::WithParamInterface<WrittenCase> {};

TEST_P(WrittenValues, WrittenFromText)
{
    const WrittenCase& c = GetParam();
    // The object is first created with zeros of the right width, so the text update below meets an
    // existing record with a type and a size.
    const std::vector<uint8_t> zeros(c.stored.size(), 0);
    ASSERT_TRUE(p.AddObject("v", zeros.data(), int32_t(zeros.size()), c.type, ""));
    // A type of -1 keeps the type of the record, and that type decides how the text is converted.
    ASSERT_TRUE(p.UpdateVarByTextValue("v", c.text, -1, false, false));
    std::vector<uint8_t> body(c.stored.size());
    ASSERT_TRUE(p.GetObjectA("v", body.data(), int32_t(body.size()), nullptr));
    EXPECT_EQ(body, c.stored);
    EXPECT_STREQ(p.GetStringValue("v", nullptr, false).data, c.readBack);
}

// The last case is the 80-bit extended format. -2.5 is -1.25 times 2, so the exponent is 16383 + 1
// = 0x4000, with the sign bit 0xC000, and the mantissa starts with 0xA0. The INT16 case shows that
// hexadecimal text is accepted and read back as decimal.
INSTANTIATE_TEST_SUITE_P(
    Package, WrittenValues,
    ::testing::Values(WrittenCase{KL::DATE, "07.03.2010", {7, 3, 0xDA, 0x07}, "07.03.2010"},
                      WrittenCase{KL::VERSION, "2.15", {0x15, 0x02}, "2.15"},
                      WrittenCase{KL::FIXFLOAT, "1.5", {0, 0x80, 1, 0}, "1.500000"},
                      WrittenCase{KL::INT16, "0x7FFF", {0xFF, 0x7F}, "32767"},
                      WrittenCase{
                          KL::LDOUBLE, "-2.5", {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}, "-2.500000"}));

TEST_F(MemoryPackage, FixedFloatAsNumberAndCallerFormats)
{
    const uint8_t v[] = {0, 0x80, 1, 0};
    ASSERT_TRUE(p.AddObject("f", v, 4, KL::FIXFLOAT, ""));
    EXPECT_EQ(double(p.GetFloatValue("f")), 1.5);
    // A caller's format is used when it has a single conversion that suits the value's kind.
    EXPECT_STREQ(p.GetStringValue("f", "%.2f", false).data, "1.50");
    // A format of another kind, or of more than one value, is not used.
    EXPECT_STREQ(p.GetStringValue("f", "%s", false).data, "1.500000");
    EXPECT_STREQ(p.GetStringValue("f", "%f %f", false).data, "1.500000");
    const uint8_t big[] = {0, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_TRUE(p.AddObject("i", big, 8, KL::INT64, ""));
    // The value is 2 to the power 32, which a plain int cannot hold. The %d must therefore print
    // all 64 bits, and the text around it is kept.
    EXPECT_STREQ(p.GetStringValue("i", "<%d>", false).data, "<4294967296>");
    // In printf, %n writes through a pointer instead of printing, so it must never reach the
    // formatter; the default format is used.
    EXPECT_STREQ(p.GetStringValue("i", "%n", false).data, "4294967296");
}

TEST_F(MemoryPackage, GuessedTypeAndNewObjectsAreStrings)
{
    const uint8_t two[] = {0xFF, 0xFF};
    // Without a given type the package picks one from the data: two bytes become INT16, so FF FF
    // reads as -1.
    ASSERT_TRUE(p.AddObject("g", two, 2, KL::DEFAULTTYPE, ""));
    EXPECT_STREQ(p.GetStringValue("g", nullptr, false).data, "-1");
    EXPECT_EQ(p.GetObjectRecByName("g")->type, KL::INT16);
    // The requested INT32 is not used for an object that does not exist yet; the text is stored as
    // it is, two characters long.
    ASSERT_TRUE(p.UpdateVarByTextValue("new", "12", KL::INT32, false, false));
    EXPECT_EQ(p.GetObjectRecByName("new")->type, KL::STRING);
    EXPECT_EQ(Read("new"), "12");
    // A null text means removal. Removing a name that is not there counts as success.
    EXPECT_TRUE(p.UpdateVarByTextValue("absent", nullptr, -1, false, false));
    EXPECT_TRUE(p.UpdateVarByTextValue("new", nullptr, -1, false, false));
    EXPECT_EQ(p.GetNumObjectByName("new"), -1);
}

TEST_F(MemoryPackage, FixedTextsKeepTheSizeTheyHave)
{
    // A text of fixed size takes what fits; "__Fill=" fills the whole value with that byte; an
    // empty value stays empty both ways.
    ASSERT_TRUE(Add("t", "abcd"));
    ASSERT_TRUE(p.UpdateVarByTextValue("t", "xy", KL::STRING, true, false));
    // The length of 4 is needed to compare the two zero bytes that fill the rest of the value.
    EXPECT_EQ(Read("t"), std::string("xy\0\0", 4));
    // 65 is the code of 'A'. All four bytes are filled although the fixed-size flag is off here.
    ASSERT_TRUE(p.UpdateVarByTextValue("t", "__Fill=65", KL::STRING, false, false));
    EXPECT_EQ(Read("t"), "AAAA");
    ASSERT_TRUE(p.UpdateVarByTextValue("e", "", KL::STRING, false, false));
    for (bool fixedSize : {false, true}) {
        ASSERT_TRUE(p.UpdateVarByTextValue("e", "__Fill=65", KL::STRING, fixedSize, false));
        EXPECT_EQ(Read("e"), "");
    }
}

TEST_F(MemoryPackage, ReadErrorsAndTheirCodes)
{
    ASSERT_TRUE(Add("a", "12345"));
    char buffer[8] = {};
    // The body has five bytes and the buffer four. The error is packWriteFailed, although the call
    // is a read.
    EXPECT_FALSE(p.GetObjectA("a", buffer, 4, nullptr));
    EXPECT_EQ(p.LastError, packWriteFailed);
    EXPECT_FALSE(p.GetObjectA("none", buffer, 8, nullptr));
    EXPECT_EQ(p.LastError, packNotFound);
    EXPECT_FALSE(p.UpdateObject("a", "x", 1, KL::INT32, ""));
    EXPECT_EQ(p.LastError, packTypeMismatch);
    // The lookup returns the package's own record, so setting the field takes effect for the calls
    // that follow.
    p.GetObjectRecByName("a")->readOnly = 1;
    // The type of -1 gets past the type check seen above, so it is the read-only flag that refuses
    // the update.
    EXPECT_FALSE(p.UpdateObject("a", "x", 1, -1, ""));
    EXPECT_EQ(p.LastError, packReadOnly);
    EXPECT_FALSE(p.DeleteObject("a"));
    EXPECT_EQ(Text(p.GetStringValue("none", nullptr, false)), "");
    EXPECT_EQ(p.LastError, packNotFound);
}

TEST_F(MemoryPackage, UpdatesInPlaceAndByReplacing)
{
    ASSERT_TRUE(Add("a", "first body"));
    ASSERT_TRUE(Add("b", "other"));
    const int64_t size = p.GetFileSize();
    // Shorter and raw: in place, the region and the file stay.
    ASSERT_TRUE(p.UpdateObject("a", "short", 5, -1, ""));
    EXPECT_EQ(p.GetFileSize(), size);
    EXPECT_EQ(Read("a"), "short");
    // The stored size is the room the body occupies, not its length: five bytes now lie in the ten
    // of "first body".
    EXPECT_EQ(p.GetObjectRecByName("a")->storedSize, 10);
    // Longer: replaced at the end, keeping its user fields; the other object keeps its place.
    p.GetObjectRecByName("a")->userByte = 9;
    p.GetObjectRecByName("a")->user3 = 77;
    ASSERT_TRUE(p.UpdateObject("a", "a much longer body", 18, -1, ""));
    // The old record is gone from the catalogue, so "b" moves up to index 0 and the replacement
    // follows it at 1.
    EXPECT_EQ(p.GetNumObjectByName("b"), 0);
    EXPECT_EQ(p.GetNumObjectByName("a"), 1);
    EXPECT_EQ(p.GetObjectRecByName("a")->userByte, 9);
    EXPECT_EQ(p.GetObjectRecByName("a")->user3, 77);
    EXPECT_EQ(Read("a"), "a much longer body");
    // The ten bytes of the old body are gone as well: header 338, "other" 5, the new body 18 and
    // two records of 121 make 603.
    EXPECT_EQ(p.GetFileSize(), 338 + 5 + 18 + 2 * 121);
    // Packed: always replaced.
    const std::string text(5000, 'z');
    ASSERT_TRUE(p.UpdateObject("a", text.data(), int32_t(text.size()), -1, "zlib_best"));
    EXPECT_STREQ(p.GetObjectRecByName("a")->packer, "zlib_best");
    EXPECT_LT(p.GetObjectRecByName("a")->storedSize, 100);
    EXPECT_EQ(Read("a"), text);
}

TEST_F(MemoryPackage, DeletedRecordsAreSkippedAndCompacted)
{
    ASSERT_TRUE(Add("a", "one"));
    ASSERT_TRUE(Add("b", "two"));
    ASSERT_TRUE(p.DeleteObject("a"));
    // The deletion reached the file.
    std::vector<uint8_t> file = Bytes(p);
    // The first record starts after the header and two bodies of three bytes, at 344; the deletion
    // mark lies 80 bytes into it.
    EXPECT_EQ(std::memcmp(file.data() + 338 + 6 + 80, "DELETED", 8), 0);
    // Adding after a delete is found.
    ASSERT_TRUE(Add("a", "three"));
    EXPECT_EQ(Read("a"), "three");
    // Adding does not check for an existing name, so two live records called "a" now exist.
    ASSERT_TRUE(Add("a", "four"));
    EXPECT_EQ(Read("a"), "three"); // the first live record of the name
    ASSERT_TRUE(p.DeleteObjects("a", true));
    EXPECT_EQ(p.GetNumObjectByName("a"), -1); // every match went
    ASSERT_TRUE(p.RemoveDeleted());
    EXPECT_EQ(p.Count(), 1);
    EXPECT_EQ(Read("b"), "two");
    // Only "two" and its record are left: 338 + 3 + 121 = 462.
    EXPECT_EQ(p.GetFileSize(), 338 + 3 + 121);
    // With false as the second argument the file shrinks to the bare header at once, with no
    // separate RemoveDeleted.
    ASSERT_TRUE(p.DeleteObjects("*", false));
    EXPECT_EQ(p.GetFileSize(), 338);
}

TEST_F(MemoryPackage, RenameAndListing)
{
    ASSERT_TRUE(Add("item1", "x"));
    ASSERT_TRUE(Add("item7", "y"));
    ASSERT_TRUE(Add("other", "z"));
    // The numbers at the ends of matching names are compared, 1 and 7 here; -1 means that no name
    // matches.
    EXPECT_EQ(p.GetLastNumerated("item"), 7);
    EXPECT_EQ(p.GetFirstNumerated("item"), 1);
    EXPECT_EQ(p.GetLastNumerated("none"), -1);
    // Three reasons to refuse a rename: the new name is taken, the old one does not exist, and the
    // new one is over 63 characters.
    EXPECT_FALSE(p.RenameObject("item1", "item7"));
    EXPECT_FALSE(p.RenameObject("gone", "x"));
    EXPECT_FALSE(p.RenameObject("item1", std::string(64, 'l').c_str()));
    ASSERT_TRUE(p.RenameObject("item1", "item3"));
    FOBJLIST<kl> names;
    p.CreateListOfObjects("item?", names);
    EXPECT_STREQ(names.Join(",").c_str(), "item3,item7");
    FOBJLIST<kl> empty;
    p.CreateListOfObjects("", empty);
    EXPECT_EQ(empty.Count, 0);
}

TEST_F(MemoryPackage, AddUnderNoPocketFails)
{
    p.CurrentPocket = pocketNone;
    EXPECT_FALSE(Add("x", "1"));
    p.CurrentPocket = pocketEvery;
    ASSERT_TRUE(Add("x", "1"));
    // The record keeps the special pocket value itself, and a lookup under the same setting finds
    // it.
    EXPECT_EQ(p.GetObjectRecByName("x")->pocket, -2);
}

TEST_F(MemoryPackage, PackedAddThatCannotPackStaysRaw)
{
    // The add succeeds even though no packer of this name can be used; the body is stored raw.
    ASSERT_TRUE(Add("a", "abc", "no_such"));
    EXPECT_STREQ(p.GetObjectRecByName("a")->packer, "");
    // The packer name equals the deletion mark. The object must still read back, not pass for a
    // deleted record.
    ASSERT_TRUE(Add("d", "abc", "DELETED"));
    EXPECT_EQ(Read("d"), "abc");
}

TEST(PackageOpen, RefusedHeadersLeaveThePackageClosed)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* signature;
        size_t messages;
    };
    std::vector<uint8_t> good(338, 0);
    std::memcpy(good.data(), "KELM", 4);
    // 0x52 and 1 make 0x152, which is 338: a complete header with no records, changed in one
    // respect for each case below.
    good[84] = 0x52;
    good[85] = 1; // offset 338
    std::vector<uint8_t> negative = good;
    // Four bytes of FF make the record count -1.
    negative[80] = negative[81] = negative[82] = negative[83] = 0xFF;
    std::vector<uint8_t> beyond = good;
    // Five records need 605 bytes after offset 338, where the file already ends.
    beyond[80] = 5; // five records that the file does not hold
    const Case cases[] = {
        {"short", std::vector<uint8_t>(100, 1), nullptr, 1},
        {"other signature", good, "ABCD", 1},
        {"negative count", negative, nullptr, 2},
        {"records beyond the end", beyond, nullptr, 1},
    };
    for (const Case& c : cases) {
        FPACK p;
        Sink sink;
        p.Messages = &sink;
        p.UseMemoryFile();
        p.MemoryFile.Write(c.bytes.data(), unsigned(c.bytes.size()), 1);
        // The third case expects two messages, the others one. After any refusal the package must
        // also turn down an add.
        EXPECT_FALSE(p.Open("x", c.signature, 10000, true)) << c.what;
        EXPECT_EQ(sink.texts.size(), c.messages) << c.what;
        EXPECT_FALSE(p.IsOpen()) << c.what;
        EXPECT_FALSE(p.AddObject("a", "1", 1, KL::STRING, "")) << c.what;
    }
    FPACK p;
    p.UseMemoryFile();
    p.MemoryFile.Write(good.data(), unsigned(good.size()), 1);
    // The unchanged header opens, so each refusal above comes from what its case altered or asked
    // for.
    EXPECT_TRUE(p.Open("x", nullptr, 10000, true));
}

TEST_F(MemoryPackage, DamagedRecordIsUnreadableNotThePackage)
{
    ASSERT_TRUE(Add("good", "fine"));
    ASSERT_TRUE(Add("bad", "body"));
    std::vector<uint8_t> file = Bytes(p);
    // The second record's offset points past the bodies; its size is absurd.
    const size_t record = size_t(U32(file, 84)) + 121;
    file[record + 0] = 0xF0;
    // The offset becomes 0xFFF0, or 65520, and the size below 0x7FFFFFFF, both far beyond this
    // small file.
    file[record + 1] = 0xFF;
    file[record + 72] = 0xFF;
    file[record + 73] = 0xFF;
    file[record + 74] = 0xFF;
    file[record + 75] = 0x7F;
    FPACK q;
    q.UseMemoryFile();
    q.MemoryFile.Write(file.data(), unsigned(file.size()), 1);
    // Opening still succeeds, because the records themselves fit in the file; the bad body is
    // noticed only when it is read.
    ASSERT_TRUE(q.Open("x", nullptr, 10000, true));
    char buffer[8];
    // With -1 no buffer size is stated, so the refusal must come from the record and not from a
    // buffer that is too small.
    EXPECT_FALSE(q.GetObjectA("bad", buffer, -1, nullptr));
    EXPECT_EQ(q.LastError, packReadFailed);
    EXPECT_EQ(Text(q.GetStringValue("bad", nullptr, false)), "");
    EXPECT_EQ(q.LastError, packReadFailed);
    ASSERT_TRUE(q.GetObjectA("good", buffer, 8, nullptr));
    EXPECT_EQ(std::string(buffer, 4), "fine");
    // Compaction refuses to carry the damaged record and changes nothing.
    ASSERT_TRUE(q.DeleteObject("good"));
    EXPECT_FALSE(q.RemoveDeleted());
}

TEST_F(MemoryPackage, PackagesInsidePackages)
{
    ASSERT_TRUE(Add("inner", "body", "zlib_fast"));
    ASSERT_TRUE(p.SetPocket("P", -1, true, true));
    // Holds a packed object and a pocket, so the comparison of bytes below covers both.
    const std::vector<uint8_t> original = Bytes(p);
    FPACK outer;
    outer.UseMemoryFile();
    ASSERT_TRUE(outer.Open("outer", nullptr, 10000, false));
    ASSERT_TRUE(outer.AddPacket(p, "nested", "zlib_best"));
    EXPECT_EQ(outer.GetObjectRecByName("nested")->type, KL::NODETYPE);
    FPACK back;
    back.UseMemoryFile();
    // The receiving package has a memory file but was never opened; GetPacket fills it and leaves
    // it ready for use.
    ASSERT_TRUE(outer.GetPacket(back, "nested"));
    EXPECT_EQ(Bytes(back), original);
    EXPECT_STREQ(back.GetPocketsString().data, p.GetPocketsString().data);
}

TEST_F(MemoryPackage, CopiesBetweenPackages)
{
    ASSERT_TRUE(Add("a", "alpha"));
    p.GetObjectRecByName("a")->user1 = 41;
    ASSERT_TRUE(p.SetPocket("Q", -1, true, true));
    ASSERT_TRUE(Add("a", "pocketed"));
    FPACK d;
    d.UseMemoryFile();
    ASSERT_TRUE(d.Open("d", nullptr, 10000, false));
    // This is an expression, not a declaration: the overloaded & copies the objects of p into d.
    // Both pockets go across, although "Q" is the current one in p.
    d& p;
    // d is still in its default pocket, so this finds the first "a" and shows that user fields are
    // copied along.
    EXPECT_EQ(d.GetObjectRecByName("a")->user1, 41);
    ASSERT_TRUE(d.SetPocket("Q", -1, false, false));
    std::string body(8, '\0');
    ASSERT_TRUE(d.GetObjectA("a", body.data(), 8, nullptr));
    EXPECT_EQ(body, "pocketed");
    // A failed read copies nothing.
    p.SetPocket(nullptr, 0, false, false);
    EXPECT_FALSE(p.CopyObjectTo(d, "missing", false));
    FPACK e;
    e.UseMemoryFile();
    ASSERT_TRUE(e.Open("e", nullptr, 10000, false));
    ASSERT_TRUE(p.CopyObjectsTo(e, kl("")));
    // Only the object in the current pocket of p is copied, which is the default one here; the "a"
    // in "Q" stays behind.
    EXPECT_EQ(e.Count(), 1);
}

} // namespace
