// What a package takes on trust, and what it must not: free texts stay texts whatever they hold, bytes
// replace a package's file only once they open as one, lengths come from what the file holds rather
// than from fields of a record, and two records never share a body's bytes.
#include "Packagecheck.h"

#include "kelmlib/base/Usefullib.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Saveconfig.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace {

using Bytes = std::vector<uint8_t>;

struct TrustPackage : ::testing::Test {
    FPACK p;
    void SetUp() override
    {
        p.UseMemoryFile();
        ASSERT_TRUE(p.Open("mem", nullptr, 10000, false));
    }
    // The package opened again on its own file, as a later run finds it.
    bool Reopen() { return p.Open("mem", nullptr, 10000, true); }
    std::string Read(const char* name)
    {
        const ONEOBJECTDESCRIPTOR* r = p.GetObjectRecByName(name);
        if (r == nullptr)
            return "<missing>";
        std::string body(size_t(r->size) + 1, '\0');
        if (!p.GetObjectA(name, body.data(), int32_t(body.size()), nullptr))
            return "<unreadable>";
        body.pop_back();
        return body;
    }
    bool Add(const char* name, const std::string& body, const char* packer = "")
    {
        return p.AddObject(name, body.data(), int32_t(body.size()), KL::STRING, packer);
    }
};

std::string Noise(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string text(n, '\0');
    for (char& c : text)
        c = char(random());
    return text;
}

TEST_F(TrustPackage, PocketNamesHoldingAFillOrderSurviveTheNextPocket)
{
    ASSERT_TRUE(p.SetPocket("Rates__Fill=2024", -1, true, true));
    ASSERT_TRUE(Add("q1", "0.25"));
    // Making the next pocket writes the table over the one that holds the first name.
    ASSERT_TRUE(p.SetPocket("Next", -1, true, true));
    ASSERT_TRUE(Add("q2", "0.5"));
    ASSERT_TRUE(Reopen());
    ASSERT_EQ(p.Pockets.Count, 2);
    ASSERT_TRUE(p.SetPocket("Rates__Fill=2024", -1, false, false));
    EXPECT_EQ(Read("q1"), "0.25");
    ASSERT_TRUE(p.SetPocket("Next", -1, false, false));
    EXPECT_EQ(Read("q2"), "0.5");
}

TEST_F(TrustPackage, PocketTableOfMadeIdsTakesEveryFreeIdOnce)
{
    // More entries than there are ids to make from names: each takes the next free one after its
    // name's checksum, going round, until none is left.
    std::string table;
    constexpr int entries = 70000;
    for (int i = 0; i < entries; ++i)
        table += "p" + std::to_string(i) + "\n-1\r";
    ASSERT_TRUE(p.UpdateObject(pocketsInfoName, table.data(), int32_t(table.size()), KL::STRING, ""));
    ASSERT_TRUE(Reopen());
    ASSERT_EQ(p.Pockets.Count, 65536 - 3);
    std::vector<bool> seen(65536, false);
    int i = 0;
    for (FLISTOBJECT<FOBJECT>* node = p.Pockets.Head; node != nullptr; node = node->Next, ++i) {
        const int32_t id = node->Item->Id;
        ASSERT_TRUE(id >= INT16_MIN && id <= INT16_MAX && id != 0 && id != -1 && id != -2) << id;
        ASSERT_FALSE(seen[uint16_t(id)]) << id;
        seen[uint16_t(id)] = true;
        ASSERT_EQ(node->Item->Name.str(), "p" + std::to_string(i));
    }
    // The first entry has its checksum, as a pocket made alone would.
    const std::string first = "p0";
    EXPECT_EQ(p.Pockets.Head->Item->Id, int16_t(FPACK::GenerateCheckSum(first.data(), 2)));
}

TEST_F(TrustPackage, OnlyAFillOrderOfItsOwnFillsAText)
{
    const struct {
        const char* text;
        std::string stored;
    } cases[] = {
        {"__Fill=65", std::string(6, 'A')},
        {"__Fill=$42", std::string(6, 'B')},
        {"__Fill=0x43", std::string(6, 'C')},
        {"Rates__Fill=2024", "Rates__Fill=2024"},
        {"__Fill=7 and more", "__Fill=7 and more"},
        {"__Fill=", "__Fill="},
        {" __Fill=1", " __Fill=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(Add("t", "sixsix"));
        ASSERT_TRUE(p.UpdateVarByTextValue("t", c.text, KL::STRING, false, false));
        EXPECT_EQ(Read("t"), c.stored);
        ASSERT_TRUE(p.DeleteObjects("t", false));
        // The one writer of free texts never fills.
        ASSERT_TRUE(Add("t", "sixsix"));
        ASSERT_TRUE(WriteTextObject(p, "t", c.text));
        EXPECT_EQ(Read("t"), c.text);
        ASSERT_TRUE(p.DeleteObjects("t", false));
    }
}

TEST_F(TrustPackage, FixedLengthsBeyondTheFileAreRefused)
{
    ASSERT_TRUE(Add("t", "short"));
    ONEOBJECTDESCRIPTOR* r = p.GetObjectRecByName("t");
    ASSERT_NE(r, nullptr);
    // 64 MB named by the user fields of a file of a few hundred bytes.
    r->user3 = 64 << 20;
    ASSERT_TRUE(p.WriteCatalog(p.CurrentFile(), p.Header.catalogOffset, p.Count()));
    const int64_t size = p.GetFileSize();
    EXPECT_FALSE(p.UpdateVarByTextValue("t", "abc", KL::STRING, true, false));
    EXPECT_FALSE(p.UpdateVarByTextValue("t", "__Fill=1", KL::STRING, false, false));
    EXPECT_EQ(p.GetFileSize(), size);
    EXPECT_EQ(Read("t"), "short");
    // A length the file holds is taken.
    p.GetObjectRecByName("t")->user3 = 8;
    ASSERT_TRUE(p.UpdateVarByTextValue("t", "abc", KL::STRING, true, false));
    EXPECT_EQ(Read("t"), std::string("abc\0\0\0\0\0", 8));
}

// A genuine record names lengths beyond the file's: a packed text far longer than the whole file,
// or user fields asking for more than the file holds. Fixed-size and fill writes take them.
TEST_F(TrustPackage, GenuineFixedLengthsBeyondTheFileAreTaken)
{
    ASSERT_TRUE(Add("sized", "short"));
    p.GetObjectRecByName("sized")->user3 = 4096;
    ASSERT_TRUE(p.WriteCatalog(p.CurrentFile(), p.Header.catalogOffset, p.Count()));
    ASSERT_TRUE(Reopen());
    ASSERT_LT(p.GetFileSize(), 4096);
    ASSERT_TRUE(p.UpdateVarByTextValue("sized", "xy", KL::STRING, true, false));
    EXPECT_EQ(Read("sized"), "xy" + std::string(4094, '\0'));
    ASSERT_TRUE(p.UpdateVarByTextValue("sized", "__Fill=67", KL::STRING, false, false));
    EXPECT_EQ(Read("sized"), std::string(4096, 'C'));

    const std::string text(200 * 1024, 'p');
    ASSERT_TRUE(Add("packed", text, "zlib_best"));
    ASSERT_LT(p.GetFileSize(), 16384);
    ASSERT_TRUE(p.UpdateVarByTextValue("packed", "abc", KL::STRING, true, false));
    EXPECT_EQ(Read("packed"), "abc" + std::string(text.size() - 3, '\0'));
    ASSERT_TRUE(p.DeleteObjects("packed", false));
    ASSERT_TRUE(Add("packed", text, "zlib_best"));
    ASSERT_TRUE(p.UpdateVarByTextValue("packed", "__Fill=66", KL::STRING, false, false));
    EXPECT_EQ(Read("packed"), std::string(text.size(), 'B'));

    // A packed record claiming more than its body gives is not taken at its word: nothing is
    // allocated or written for it.
    ASSERT_TRUE(Add("claims", text, "zlib_best"));
    p.GetObjectRecByName("claims")->size = 64 << 20;
    for (const bool fixedSize : {true, false}) {
        EXPECT_FALSE(
            p.UpdateVarByTextValue("claims", fixedSize ? "abc" : "__Fill=1", KL::STRING, fixedSize, false));
        EXPECT_EQ(p.GetObjectRecByName("claims")->size, 64 << 20);
    }
}

// A packed record whose claim its readers refuse, by any multiple of its stored bytes, gives fixed-size
// and fill writes no length either: both are refused and the file keeps its size and the record.
TEST_F(TrustPackage, ClaimsTheReadersRefuseEnlargeNothing)
{
    const std::string body = Noise(32 << 10, 3);
    ASSERT_TRUE(Add("packed", body, "zlib_best"));
    ONEOBJECTDESCRIPTOR* r = p.GetObjectRecByName("packed");
    ASSERT_NE(r, nullptr);
    const int32_t stored = r->storedSize;
    for (const int32_t claim : {int32_t(body.size()) + 1, stored * 2, stored * 64}) {
        SCOPED_TRACE(claim);
        p.GetObjectRecByName("packed")->size = claim;
        ASSERT_TRUE(p.WriteCatalog(p.CurrentFile(), p.Header.catalogOffset, p.Count()));
        ASSERT_TRUE(Reopen());
        const int64_t size = p.GetFileSize();
        EXPECT_EQ(Read("packed"), "<unreadable>");
        EXPECT_FALSE(p.UpdateVarByTextValue("packed", "abc", KL::STRING, true, false));
        EXPECT_FALSE(p.UpdateVarByTextValue("packed", "__Fill=1", KL::STRING, false, false));
        EXPECT_EQ(p.GetFileSize(), size);
        EXPECT_EQ(p.GetObjectRecByName("packed")->size, claim);
    }
}

TEST_F(TrustPackage, PackedRecordClaimingMoreThanItsBodyGivesIsUnreadable)
{
    const std::string body = Noise(4096, 1);
    ASSERT_TRUE(Add("packed", body, "zlib_best"));
    ASSERT_TRUE(Add("other", "kept"));
    ONEOBJECTDESCRIPTOR* r = p.GetObjectRecByName("packed");
    ASSERT_NE(r, nullptr);
    // Within what deflate could give for the stored bytes, but not what they give.
    r->size = r->storedSize * 1000;
    ASSERT_TRUE(p.WriteCatalog(p.CurrentFile(), p.Header.catalogOffset, p.Count()));
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(p.GetStringValue("packed", nullptr, false).count, 0u);
    EXPECT_EQ(p.LastError, packReadFailed);
    TMEM memory(-1);
    EXPECT_FALSE(p.GetObjBody("packed", &memory));
    FPACK copy;
    copy.UseMemoryFile();
    ASSERT_TRUE(copy.Open("copy", nullptr, 10000, false));
    EXPECT_FALSE(p.CopyObjectTo(copy, "packed", false));
    EXPECT_EQ(Read("other"), "kept");
}

#if defined(__linux__)
// The largest this process has been, in KB.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// In a process of its own, so that the peak belongs to this read alone.
TEST(PackageTrustDeathTest, ReadingAClaimAllocatesOnlyWhatTheBodyGives)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        FPACK p;
        p.UseMemoryFile();
        if (!p.Open("mem", nullptr, 10000, false))
            std::exit(2);
        const std::string body = Noise(256 << 10, 2);
        if (!p.AddObject("packed", body.data(), int32_t(body.size()), KL::STRING, "zlib_best"))
            std::exit(2);
        // About 256 MB claimed by 256 KB of stored bytes.
        p.GetObjectRecByName("packed")->size = p.GetObjectRecByName("packed")->storedSize * 1000;
        const long before = PeakKilobytes();
        p.GetStringValue("packed", nullptr, false);
        std::exit(PeakKilobytes() - before > (64 << 10) ? 1 : 0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(PackageTrust, BytesThatAreNoPackageLeaveTheDiskPackageWhole)
{
    const TempFolder folder;
    const AnsiString name = folder.Name("target.kpk");
    FPACK target;
    target.UseDiskFile();
    ASSERT_TRUE(target.Open(name, nullptr, 10000, false));
    for (int i = 0; i < 33; ++i) {
        const std::string body = "object " + std::to_string(i);
        ASSERT_TRUE(target.AddObject(("o" + std::to_string(i)).c_str(), body.data(), int32_t(body.size()),
                                     KL::STRING, ""));
    }
    target.CurrentFile()->Flush();
    auto fileBytes = [&] {
        std::ifstream in(name.c_str(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    const Bytes before = fileBytes();

    FPACK source;
    source.UseMemoryFile();
    ASSERT_TRUE(source.Open("source", nullptr, 10000, false));
    // Text; a header whose catalogue runs past the end; a package whose two bodies share bytes.
    Bytes badCatalogue(400, 0);
    badCatalogue[80] = 5;
    badCatalogue[84] = 0x52;
    badCatalogue[85] = 0x01;
    FPACK shared;
    shared.UseMemoryFile();
    ASSERT_TRUE(shared.Open("shared", nullptr, 10000, false));
    ASSERT_TRUE(shared.AddObject("a", "0123456789", 10, KL::STRING, ""));
    ASSERT_TRUE(shared.AddObject("b", "abcdefghij", 10, KL::STRING, ""));
    shared.GetObjectRecByName("b")->offset -= 5;
    ASSERT_TRUE(shared.WriteCatalog(shared.CurrentFile(), shared.Header.catalogOffset, shared.Count()));
    Bytes sharedBytes(size_t(shared.GetFileSize()));
    ASSERT_EQ(shared.GetBody(sharedBytes.data(), int64_t(sharedBytes.size())), int64_t(sharedBytes.size()));
    const std::string text(80, 'x');
    ASSERT_TRUE(source.AddObject("text", text.data(), 80, KL::NODETYPE, ""));
    ASSERT_TRUE(
        source.AddObject("catalogue", badCatalogue.data(), int32_t(badCatalogue.size()), KL::NODETYPE, ""));
    ASSERT_TRUE(
        source.AddObject("shared", sharedBytes.data(), int32_t(sharedBytes.size()), KL::NODETYPE, ""));

    for (const char* nested : {"text", "catalogue", "shared"}) {
        SCOPED_TRACE(nested);
        EXPECT_FALSE(source.GetPacket(target, nested));
        EXPECT_EQ(fileBytes(), before);
        ASSERT_TRUE(target.IsOpen());
        EXPECT_EQ(target.Count(), 33);
    }
    FPACK again;
    again.UseDiskFile();
    ASSERT_TRUE(again.Open(name, nullptr, 10000, false));
    EXPECT_EQ(again.Count(), 33);
}

TEST_F(TrustPackage, BodiesSharingBytesRefuseTheCatalogue)
{
    ASSERT_TRUE(Add("a", "0123456789"));
    ASSERT_TRUE(Add("b", "abcdefghij"));
    ASSERT_TRUE(Add("c", "klmnopqrst"));
    ONEOBJECTDESCRIPTOR* b = p.GetObjectRecByName("b");
    ASSERT_NE(b, nullptr);
    // b's region now takes the last byte of a's.
    b->offset -= 1;
    b->storedSize += 1;
    ASSERT_TRUE(p.WriteCatalog(p.CurrentFile(), p.Header.catalogOffset, p.Count()));
    EXPECT_FALSE(Reopen());
    // A deleted record's region, or one that touches another's end, is no conflict.
    p.Free();
    ASSERT_TRUE(p.Open("mem2", nullptr, 10000, false));
    ASSERT_TRUE(Add("a", "0123456789"));
    ASSERT_TRUE(Add("b", "abcdefghij"));
    ASSERT_TRUE(Add("c", "klmnopqrst"));
    p.GetObjectRecByName("c")->offset -= 10;
    ASSERT_TRUE(p.DeleteObject("b"));
    ASSERT_TRUE(p.WriteCatalog(p.CurrentFile(), p.Header.catalogOffset, p.Count()));
    ASSERT_TRUE(p.Open("mem2", nullptr, 10000, true));
    EXPECT_EQ(Read("c"), "abcdefghij");
}

} // namespace
