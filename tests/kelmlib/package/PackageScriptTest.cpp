// One fixed script of package operations whose file must come out the same, byte for byte, in every
// build (its length and CRC-32 are fixed here), and whole packages stored in a package and read back.
#include "Packagecheck.h"

#include "kelmlib/package/Fpacket.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes depend only on n and seed, because unsigned overflow wraps the same way everywhere. x
// steps for every byte, but only every third byte takes its top bits; the rest repeat a
// 17-character text, so packers get something that partly compresses. With seed 1, x becomes
// 1103527590 and the data starts with 65, 'e', 'l'.
Bytes Pattern(size_t n, unsigned seed)
{
    Bytes data(n);
    unsigned x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = (i % 3 == 0) ? uint8_t(x >> 24) : uint8_t("cells and sheets "[i % 17]);
    }
    return data;
}

Bytes Body(FPACK& pack)
{
    // A negative size is clamped to 0, since converting it to size_t would ask for a huge buffer.
    Bytes bytes(size_t(std::max<int64_t>(pack.GetFileSize(), 0)));
    EXPECT_EQ(pack.GetBody(bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
    return bytes;
}

// Every kind of change once: raw and packed adds, a pocket and its table, a text value, an in-place
// and a replacing update, a deletion and an add after it, a rename, user fields, compaction.
void RunScript(FPACK& pack)
{
    const Bytes numbers = Pattern(1000, 1), best = Pattern(2000, 2), fast = Pattern(2000, 3);
    // The length 16 leaves out the terminating zero, as do the text lengths below.
    ASSERT_TRUE(pack.AddObject("title", "Quillvane script", 16, KL::STRING, ""));
    ASSERT_TRUE(pack.AddObject("numbers", numbers.data(), 1000, KL::DFILEBODY, "zlib_pak1"));
    ASSERT_TRUE(pack.AddObject("best", best.data(), 2000, KL::DFILEBODY, "zlib_best"));
    ASSERT_TRUE(pack.AddObject("fast", fast.data(), 2000, KL::DFILEBODY, "zlib_fast"));
    ASSERT_TRUE(pack.SetPocket("Sheet1", -1, true, true));
    // The id is made from the pocket's name, as a signed 16-bit value, so the same name must give
    // it in every run.
    ASSERT_EQ(pack.CurrentPocket, -18811);
    const int32_t cell = 0x01020304;
    ASSERT_TRUE(pack.AddObject("A1", &cell, 4, KL::INT32, ""));
    ASSERT_TRUE(pack.UpdateVarByTextValue("caption", "Лист первый", KL::STRING, false, false));
    // Back outside the pocket, where "title", "numbers", "best" and "fast" were added and are
    // looked up by name.
    ASSERT_TRUE(pack.SetPocket(nullptr, 0, false, false));
    // 5 bytes fit where 16 were, while the 1500 bytes for "numbers" below replace 1000 and send
    // that object behind "caption".
    ASSERT_TRUE(pack.UpdateObject("title", "Short", 5, -1, ""));
    const Bytes renumbered = Pattern(1500, 4);
    ASSERT_TRUE(pack.UpdateObject("numbers", renumbered.data(), 1500, -1, "zlib_best"));
    ASSERT_TRUE(pack.DeleteObject("fast"));
    ASSERT_TRUE(pack.AddObject("fast", "again", 5, KL::STRING, ""));
    ASSERT_TRUE(pack.RenameObject("best", "best2"));
    ONEOBJECTDESCRIPTOR* record = pack.GetObjectRecByName("best2");
    ASSERT_NE(record, nullptr);
    // These fields are set directly in the record in memory; the deletion and compaction that
    // follow must carry them into the file.
    record->userByte = 0x5A;
    record->user3 = 70000;
    ASSERT_TRUE(pack.DeleteObject("title"));
    ASSERT_TRUE(pack.RemoveDeleted());
}

TEST(PackageScriptTest, TheScriptWritesTheSameBytesInEveryBuild)
{
    FPACK pack;
    pack.UseMemoryFile();
    ASSERT_TRUE(pack.Open("script.pak", nullptr, 10000, false));
    RunScript(pack);
    // A failed ASSERT inside RunScript returns only from RunScript, so the test has to stop here
    // itself.
    ASSERT_FALSE(::testing::Test::HasFailure());
    const Bytes file = Body(pack);

    const packcheck::Report report = packcheck::CheckPackage(file, true);
    ASSERT_TRUE(report.Ok()) << report.error;
    std::vector<std::string> names;
    for (const packcheck::Object& o : report.objects)
        names.push_back(o.name);
    // Objects stand in file order: "numbers" comes late because its update moved it, and "fast" is
    // last because it was deleted and added again.
    EXPECT_EQ(names,
              (std::vector<std::string>{"best2", "__pocketsInfo", "A1", "caption", "numbers", "fast"}));
    EXPECT_EQ(report.objects[0].userByte, 0x5A);
    EXPECT_EQ(report.objects[0].user[2], 70000);

    const uint32_t crc = uint32_t(crc32(0, file.data(), uInt(file.size())));
    // Both values cover packed bodies too, so a zlib that deflates differently changes them as
    // surely as a change of layout does.
    EXPECT_EQ(file.size(), 3658u);
    EXPECT_EQ(crc, 0xBF9B9552u) << std::hex << crc;
}

// The same script on a disk file gives the same bytes.
TEST(PackageScriptTest, DiskAndMemoryPackagesWriteTheSameBytes)
{
    // Declared before the packages, so it is destroyed after them and outlives the disk file's
    // user.
    TempFolder folder;
    FPACK memory, disk;
    memory.UseMemoryFile();
    disk.UseDiskFile();
    ASSERT_TRUE(memory.Open("script.pak", nullptr, 10000, false));
    ASSERT_TRUE(disk.Open(folder.Name("script.pak"), nullptr, 10000, false));
    RunScript(memory);
    RunScript(disk);
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_EQ(Body(disk), Body(memory));
}

TEST(PackageScriptTest, AStoredPackageComesBackByteForByte)
{
    TempFolder folder;
    FPACK inner;
    inner.UseDiskFile();
    ASSERT_TRUE(inner.Open(folder.Name("inner.pak"), nullptr, 10000, false));
    RunScript(inner);
    ASSERT_FALSE(::testing::Test::HasFailure());
    const Bytes innerFile = Body(inner);

    FPACK outer;
    outer.UseMemoryFile();
    ASSERT_TRUE(outer.Open("outer.pak", nullptr, 10000, false));
    for (const char* packer : {"", "zlib_pak1", "zlib_best", "zlib_fast"}) {
        SCOPED_TRACE(packer);
        const std::string name = std::string("inner ") + packer;
        ASSERT_TRUE(outer.AddPacket(inner, name.c_str(), packer));
        const ONEOBJECTDESCRIPTOR* record = outer.GetObjectRecByName(name.c_str());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->type, KL::NODETYPE);
        // size is the unpacked length, the same for each packer.
        EXPECT_EQ(record->size, int32_t(innerFile.size()));

        FPACK copy;
        copy.UseMemoryFile();
        // copy was never opened; a successful GetPacket leaves it open on the stored bytes, ready
        // for reads.
        ASSERT_TRUE(outer.GetPacket(copy, name.c_str()));
        EXPECT_EQ(std::string(outer.LastPacketName.c_str()), name);
        EXPECT_EQ(Body(copy), innerFile);
        ASSERT_TRUE(copy.IsOpen());
        // Only 5 bytes are read, so the sixth stays zero and ends the string.
        char text[6] = {};
        ASSERT_TRUE(copy.GetObjectA("fast", text, 5, nullptr));
        EXPECT_STREQ(text, "again");
        // The pocket is found through the table stored inside the copied package, and "caption" is
        // visible only within it.
        ASSERT_TRUE(copy.SetPocket("Sheet1", -1, false, false));
        EXPECT_EQ(std::string(copy.GetStringValue("caption", nullptr, false).ToAnsiString().c_str()),
                  "Лист первый");
    }
    const packcheck::Report report = packcheck::CheckPackage(Body(outer), true);
    ASSERT_TRUE(report.Ok()) << report.error;
    ASSERT_EQ(report.objects.size(), 4u);
    for (const packcheck::Object& o : report.objects)
        EXPECT_EQ(o.bytes, innerFile) << o.name;

    FPACK none;
    none.UseMemoryFile();
    EXPECT_FALSE(outer.GetPacket(none, "missing"));
}

} // namespace
