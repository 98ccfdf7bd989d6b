/*
 * Tests the disk file dFile and the memory file mFile through their common base xFile.
 * FileContract runs each of its tests once per kind: DiskKind and MemoryKind make an open, empty
 * file and hold the values that differ after a close. SpyFile serves as a destination for copies,
 * logs the size of every write and can refuse one. Tests named DiskFile and MemoryFile cover what
 * belongs to one kind. What reached the disk is checked through a separate stream, so a file being
 * written must first be closed, flushed, handed over or saved.
 */
#include "kelmlib/base/Dfile.h"
#include "kelmlib/base/Vdatemisc.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// Reads through its own stream, so it sees only what has left the library's buffers. A missing
// file gives an empty string too, which is why the save of an empty file is also checked with
// Exists.
std::string FileBytes(const AnsiString& name)
{
    std::ifstream in(name.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutFile(const AnsiString& name, const std::string& bytes)
{
    std::ofstream out(name.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Exists(const AnsiString& name)
{
    return std::filesystem::exists(std::filesystem::path(name.str()));
}

// The letters repeat every 26 bytes, and 32000 is no multiple of 26: byte 0 is a but byte 32000 is
// k, since 32000 * 7 % 26 = 10. Blocks copied twice or in the wrong order therefore show.
std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char('a' + i * 7 % 26);
    return s;
}

// Everything the file holds, read from its start; the position is left at the end.
std::string Content(xFile& f)
{
    long n = f.GetSize();
    std::string s(n > 0 ? size_t(n) : 0, '\0');
    // A C stream open for update needs a seek between a write and a read, so this also makes
    // Content usable straight after a write.
    f.Seek(0, 0);
    if (n > 0)
        f.Read(s.data(), 1, unsigned(n));
    return s;
}

// A memory file that records its transfers and can be told to fail one write.
class SpyFile : public mFile {
public:
    std::vector<unsigned> writes;
    int reads = 0;
    // Index into writes of the call to refuse; -1 matches none.
    int failWrite = -1;

    SpyFile() : mFile(nullptr) {}
    unsigned Read(void* data, unsigned itemSize, unsigned itemCount) override
    {
        ++reads;
        return mFile::Read(data, itemSize, itemCount);
    }
    unsigned Write(const void* data, unsigned itemSize, unsigned itemCount) override
    {
        // Logged before the refusal, so a failed attempt is in the list too; the product makes one
        // item of n bytes equal to n items of one.
        writes.push_back(itemSize * itemCount);
        if (int(writes.size()) - 1 == failWrite)
            return 0;
        return mFile::Write(data, itemSize, itemCount);
    }
};

// How each kind of file is made, and where the two kinds answer differently.
struct DiskKind {
    static std::unique_ptr<xFile> Make(const TempFolder& folder)
    {
        auto f = std::make_unique<dFile>();
        // -1 asks for no particular size. EXPECT is used because ASSERT returns without a value
        // and cannot stand in a function that returns one.
        EXPECT_EQ(f->Create(folder.Name("contract.bin"), -1), 0);
        return f;
    }
    static constexpr long closedTell = 0;
    static constexpr long closedSize = -1;
};

struct MemoryKind {
    static std::unique_ptr<xFile> Make(const TempFolder&) { return std::make_unique<mFile>(nullptr); }
    static constexpr long closedTell = 1;
    static constexpr long closedSize = 1;
};

template <class Kind>
class FileContract : public ::testing::Test {
protected:
    // Order matters: the folder must exist before Make uses it, and members are destroyed in
    // reverse, so the file object goes before its folder. f is bound last, to the file just made.
    TempFolder folder;
    std::unique_ptr<xFile> file = Kind::Make(folder);
    xFile& f = *file;
};

using FileKinds = ::testing::Types<DiskKind, MemoryKind>;
TYPED_TEST_SUITE(FileContract, FileKinds);

} // namespace

TYPED_TEST(FileContract, StartsEmptyAndWritesReadBack)
{
    xFile& f = this->f;
    EXPECT_EQ(f.GetSize(), 0);
    EXPECT_EQ(f.Tell(), 0);
    EXPECT_EQ(f.blockSize, 32000);
    EXPECT_EQ(f.Write("hello world", 1, 11), 11u);
    EXPECT_EQ(f.Tell(), 11);
    EXPECT_EQ(f.GetSize(), 11);
    EXPECT_EQ(f.Tell(), 11) << "GetSize keeps the position";
    EXPECT_EQ(f.Rewind(), 0);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 5, 1), 1u);
    EXPECT_EQ(std::string(buf, 5), "hello");
    // Reads and writes count items, so five bytes as one item gave 1. This write follows the read
    // with no Seek between and must start at 5, replacing " world".
    EXPECT_EQ(f.WriteS("-there"), 1);
    EXPECT_EQ(Content(f), "hello-there");
}

TYPED_TEST(FileContract, SeekOrigins)
{
    xFile& f = this->f;
    f.Write("0123456789", 10, 1);
    // Each seek starts where the one before ended: 3, then 2 further to 5, then 4 back from the
    // end at 10 to 6.
    struct Case {
        long offset;
        int whence;
        long at;
    } cases[] = {{3, 0, 3}, {2, 1, 5}, {-4, 2, 6}, {0, 2, 10}, {-1, 1, 9}, {0, 0, 0}};
    for (auto& c : cases) {
        EXPECT_EQ(f.Seek(c.offset, c.whence), 0) << c.offset << "/" << c.whence;
        EXPECT_EQ(f.Tell(), c.at) << c.offset << "/" << c.whence;
    }
    char ch = 0;
    f.Seek(7, 0);
    f.Read(&ch, 1, 1);
    EXPECT_EQ(ch, '7');
}

TYPED_TEST(FileContract, ShortReadCountsNothingOfAWholeItem)
{
    xFile& f = this->f;
    f.Write("abcdef", 1, 6);
    f.Seek(4, 0);
    char buf[8];
    EXPECT_EQ(f.Read(buf, 4, 1), 0u);
}

TYPED_TEST(FileContract, ChSizeGrowsWithZerosAndShrinks)
{
    xFile& f = this->f;
    f.Write("abcdef", 1, 6);
    EXPECT_EQ(f.ChSize(10), 0);
    EXPECT_EQ(Content(f), std::string("abcdef\0\0\0\0", 10));
    EXPECT_EQ(f.ChSize(3), 0);
    EXPECT_EQ(Content(f), "abc");
}

TYPED_TEST(FileContract, CreateSetsTheSize)
{
    xFile& f = this->f;
    AnsiString name = this->folder.Name("created.bin");
    EXPECT_EQ(f.Create(name, 100), 0);
    EXPECT_EQ(f.size, 100);
    EXPECT_EQ(f.Tell(), 0);
    EXPECT_EQ(Content(f), std::string(100, '\0'));
    // The second Create on the same name must drop the 100 bytes, as -1 leaves the file empty.
    EXPECT_EQ(f.Create(name, -1), 0);
    EXPECT_EQ(f.size, 0);
    EXPECT_EQ(f.GetSize(), 0);
    EXPECT_STREQ(f.name, name.c_str());
}

// A name that does not fit the name field is refused, not cut: a cut name would open some other
// file.
TYPED_TEST(FileContract, RefusesANameLongerThanTheField)
{
    xFile& f = this->f;
    std::string base = this->folder.Name("").str();
    // Pads the whole path, folder included, to 255 characters, the longest that is accepted.
    std::string fits = base + std::string(255 - base.size(), 'n');
    std::string tooLong = fits + "x";
    EXPECT_EQ(f.Create(tooLong.c_str(), -1), 1);
    EXPECT_EQ(f.Assign(tooLong.c_str()), 1);
    EXPECT_FALSE(Exists(fits.c_str())) << "the cut name must not have been created";
    EXPECT_EQ(f.Create(fits.c_str(), -1), 0);
    EXPECT_STREQ(f.name, fits.c_str());
}

TYPED_TEST(FileContract, CopyToBlocksAndRemainder)
{
    struct Case {
        size_t bytes;
        std::vector<unsigned> writes;
    } cases[] = {
        {1, {1}}, {31999, {31999}}, {32000, {32000}}, {32001, {32000, 1}}, {64001, {32000, 32000, 1}},
    };
    for (auto& c : cases) {
        xFile& f = this->f;
        // One file serves all cases. Shrinking alone could leave the position past the end, and
        // the next write would then start after a gap.
        f.ChSize(0);
        f.Rewind();
        std::string data = Pattern(c.bytes);
        f.Write(data.data(), unsigned(data.size()), 1);
        f.Rewind();
        SpyFile dest;
        // -1 becomes the largest unsigned long and means up to the end, so reaching the end counts
        // as success; 64001 bytes go as 32000, 32000 and 1.
        EXPECT_EQ(f.CopyTo(dest, static_cast<unsigned long>(-1)), 0) << c.bytes;
        EXPECT_EQ(dest.writes, c.writes) << c.bytes;
        EXPECT_EQ(Content(dest), data) << c.bytes;
        EXPECT_EQ(f.Tell(), long(c.bytes));
    }
}

TYPED_TEST(FileContract, CopyToNothing)
{
    xFile& f = this->f;
    f.Write("abc", 1, 3);
    SpyFile dest;
    EXPECT_EQ(f.CopyTo(dest, 0), 0);
    EXPECT_EQ(f.CopyTo(dest, static_cast<unsigned long>(-1)), 0) << "at the end: nothing left";
    EXPECT_TRUE(dest.writes.empty());
    SpyFile source;
    source.Write("abc", 1, 3);
    source.Rewind();
    source.reads = 0;
    EXPECT_EQ(source.CopyTo(f, 0), 0);
    EXPECT_EQ(source.reads, 0);
}

TYPED_TEST(FileContract, CopyToAPartFromThePosition)
{
    xFile& f = this->f;
    f.Write("0123456789", 1, 10);
    f.Seek(2, 0);
    mFile dest(nullptr);
    // The copy goes to the destination's own position, behind this byte, and moves the source from
    // 2 to 7.
    dest.Write("<", 1, 1);
    EXPECT_EQ(f.CopyTo(dest, 5), 0);
    EXPECT_EQ(Content(dest), "<23456");
    EXPECT_EQ(f.Tell(), 7);
}

TYPED_TEST(FileContract, FailedWriteInCopyToGoesOn)
{
    xFile& f = this->f;
    std::string data = Pattern(64001);
    f.Write(data.data(), unsigned(data.size()), 1);
    f.Rewind();
    SpyFile dest;
    dest.failWrite = 0;
    EXPECT_EQ(f.CopyTo(dest, static_cast<unsigned long>(-1)), 1);
    EXPECT_EQ(dest.writes, (std::vector<unsigned>{32000, 32000, 1}));
    // The refused write did not move the destination, so the second block landed at its start; the
    // caller learns of the loss from the result 1.
    EXPECT_EQ(Content(dest), data.substr(32000));
}

// A short read ends the copy, and only what was read is written: a block after a gap would land at
// the wrong place.
TYPED_TEST(FileContract, CopyToStopsAtTheFirstShortRead)
{
    struct Case {
        int32_t block;
        unsigned long asked;
        std::vector<unsigned> writes;
    } cases[] = {
        {32000, 100, {10}}, // one piece smaller than a block
        {4, 20, {4, 4, 2}}, // whole blocks, then the short one; nothing after it
        {5, 20, {5, 5}},    // the source ends on a block boundary
    };
    for (auto& c : cases) {
        xFile& f = this->f;
        f.ChSize(0);
        f.Rewind();
        f.Write("0123456789", 1, 10);
        f.Rewind();
        // Small blocks bring the block boundary inside ten bytes: with 4 the reads give 4, 4 and
        // 2, with 5 a third read gives nothing and nothing is written.
        f.blockSize = c.block;
        SpyFile dest;
        // Fewer bytes than an explicit count is a failure, although everything the source had is
        // copied.
        EXPECT_EQ(f.CopyTo(dest, c.asked), 1) << c.block;
        EXPECT_EQ(dest.writes, c.writes) << c.block;
        EXPECT_EQ(Content(dest), "0123456789") << c.block;
    }
}

TYPED_TEST(FileContract, ClosedFileIsHarmless)
{
    xFile& f = this->f;
    f.Write("abc", 1, 3);
    f.Close();
    char buf[4];
    EXPECT_EQ(f.Read(buf, 1, 3), 0u);
    EXPECT_EQ(f.Write("abc", 1, 3), 0u);
    EXPECT_EQ(f.WriteS("abc"), 0);
    EXPECT_EQ(f.Seek(0, 0), 1);
    EXPECT_EQ(f.ChSize(5), 1);
    EXPECT_EQ(f.Tell(), TypeParam::closedTell);
    EXPECT_EQ(f.GetSize(), TypeParam::closedSize);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(f.Flush(), 0);
    mFile dest(nullptr);
    EXPECT_EQ(f.CopyTo(dest, 3), 1);
    EXPECT_EQ(dest.GetSize(), 0);
}

TEST(DiskFile, AssignOpensOrCreates)
{
    TempFolder folder;
    AnsiString name = folder.Name("assigned.txt");
    dFile f;
    EXPECT_EQ(f.Assign(name), 0);
    EXPECT_TRUE(Exists(name));
    EXPECT_EQ(f.GetSize(), 0);
    f.WriteS("first content");
    f.Close();

    EXPECT_EQ(f.Assign(name), 0);
    // "first content" has 13 bytes, and opening starts at 0, so FIRST replaces the first five and
    // the rest stays.
    EXPECT_EQ(f.size, 13);
    EXPECT_EQ(f.Tell(), 0);
    f.WriteS("FIRST");
    f.Close();
    EXPECT_EQ(FileBytes(name), "FIRST content") << "Assign keeps the old tail";

    EXPECT_EQ(f.Assign(folder.Name("")), 1) << "a folder is not a file";
}

TEST(DiskFile, HandOverMakesWritesVisibleToOtherReadersAndReadingGoesOn)
{
    TempFolder folder;
    AnsiString name = folder.Name("handed.bin");
    dFile f;
    ASSERT_EQ(f.Assign(name), 0);
    f.Write("0123456789", 1, 10);
    EXPECT_EQ(f.HandOver(), 0);
    EXPECT_EQ(FileBytes(name), "0123456789") << "another reader sees what was handed over";
    // A read right after the hand-over is positioned, as after any write.
    ASSERT_EQ(f.Seek(2, 0), 0);
    char buf[3] = {};
    EXPECT_EQ(f.Read(buf, 1, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "234");
    f.Close();
    EXPECT_EQ(f.HandOver(), 0) << "without a stream there is nothing to hand over";
}

TEST(DiskFile, CyrillicNames)
{
    TempFolder folder;
    AnsiString name = folder.Name("Отчёт за май.txt"); // single bytes of the system code page
    dFile f;
    ASSERT_EQ(f.Create(name, -1), 0);
    f.WriteS("данные");
    f.Close();
    ASSERT_EQ(f.Assign(name), 0);
    EXPECT_EQ(f.GetSize(), 6);
#ifdef _WIN32
    // Reached through the wide API: the name on disk is the real text, not its bytes.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / u8"Отчёт за май.txt"));
#endif
    EXPECT_EQ(f.Remove(), 0);
}

// Create fails when the resize does.
TEST(DiskFile, CreateFailsWhenTheResizeFails)
{
    TempFolder folder;
    dFile f;
    // -2 is a size that cannot be set, whereas -1 asks for none; after the failure no stream may
    // stay open.
    EXPECT_EQ(f.Create(folder.Name("negative.bin"), -2), 1);
    EXPECT_EQ(f.stream, nullptr);
}

namespace {

// A name that exists as a file but that no one can open: on Windows a file held without sharing, on
// POSIX a socket (which open() refuses, also for root).
class Unopenable {
public:
    explicit Unopenable(const AnsiString& name)
    {
#ifdef _WIN32
        // The temporary stream closes at the end of this statement; while it was open, the
        // exclusive open below would fail.
        std::ofstream(name.c_str(), std::ios::binary) << "precious";
        handle_ = CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
#else
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        EXPECT_LT(size_t(name.Length()), sizeof address.sun_path);
        std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
        // Binding the socket creates a name in the folder, which open() then refuses.
        EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
#endif
    }
    ~Unopenable()
    {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
#else
        if (socket_ >= 0)
            close(socket_);
#endif
    }

private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int socket_ = -1;
#endif
};

// Assign reaches Create through the virtual call, so the count shows whether it tried to create
// the file.
struct CreateSpy : dFile {
    int creates = 0;
    int Create(const AnsiString& fileName, long newSize) override
    {
        ++creates;
        return dFile::Create(fileName, newSize);
    }
};

} // namespace

// Assign creates a file only when none exists; one it cannot open is never emptied.
TEST(DiskFile, AssignNeverRecreatesAFileItCannotOpen)
{
    TempFolder folder;
    AnsiString name = folder.Name("locked");
    {
        // The inner scope releases the lock, without which the content could not be read
        // afterwards on Windows.
        Unopenable lock(name);
        CreateSpy f;
        EXPECT_EQ(f.Assign(name), 1);
        EXPECT_EQ(f.stream, nullptr);
        EXPECT_EQ(f.creates, 0) << "no attempt to create over it";
    }
#ifdef _WIN32
    EXPECT_EQ(FileBytes(name), "precious");
#endif
    CreateSpy missing;
    EXPECT_EQ(missing.Assign(folder.Name("missing")), 0);
    EXPECT_EQ(missing.creates, 1);
}

namespace {

// Lets the file be read but not updated: on Windows another handle that shares only reading (Wine
// running as root ignores the read-only attribute), on POSIX the permissions.
class WriteDenied {
public:
    explicit WriteDenied(const AnsiString& name) : name_(name)
    {
#ifdef _WIN32
        handle_ =
            CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
#else
        chmod(name.c_str(), 0444);
#endif
    }
    ~WriteDenied()
    {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
#else
        chmod(name_.c_str(), 0644);
#endif
    }
    // Permissions do not stop root.
    bool Denied() const
    {
        // rb+ asks for update but neither creates nor empties the file, so the probe leaves the
        // content alone.
        std::FILE* probe = std::fopen(name_.c_str(), "rb+");
        if (probe)
            std::fclose(probe);
        return !probe;
    }

private:
    AnsiString name_;
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};

} // namespace

TEST(DiskFile, FileThatDeniesUpdateOpensForReading)
{
    TempFolder folder;
    AnsiString name = folder.Name("readonly.txt");
    PutFile(name, "content");
    {
        WriteDenied lock(name);
        if (!lock.Denied())
            GTEST_SKIP() << "this user can write any file";
        dFile f;
        // Assign reports success although the file can only be read; the refusal shows up in the
        // writes, which return 0.
        EXPECT_EQ(f.Assign(name), 0);
        char buf[8] = {};
        EXPECT_EQ(f.Read(buf, 1, 7), 7u);
        EXPECT_EQ(std::string(buf), "content");
        EXPECT_EQ(f.Write("x", 1, 1), 0u);
        EXPECT_EQ(f.WriteS("x"), 0);
    }
    EXPECT_EQ(FileBytes(name), "content");
}

TEST(DiskFile, TransfersOfTheDiskFileOnly)
{
    TempFolder folder;
    dFile f;
    ASSERT_EQ(f.Create(folder.Name("log.txt"), -1), 0);
    EXPECT_EQ(f.WriteS(""), 0);
    // This form adds a line end, 3 + 2 = 5 bytes, while the AnsiString form below writes its text
    // alone, giving 7 in all.
    EXPECT_EQ(f.WrLog("abc"), 0);
    EXPECT_EQ(f.GetSize(), 5);
    EXPECT_EQ(f.WrLog(AnsiString("de")), 0);
    EXPECT_EQ(f.Flush(), 0);
    EXPECT_EQ(FileBytes(folder.Name("log.txt")), "abc\r\nde");

    f.Seek(1, 0);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 0, 4), 0u);
    EXPECT_EQ(f.Read(buf, 4, 0), 0u);
    EXPECT_EQ(f.Tell(), 1) << "an empty read does not touch the stream";
    // Read2 counts bytes, going from 1 to 4 here, and LongRead returns 1 when it got all it asked
    // for; together they reach the end at 7.
    EXPECT_EQ(f.Read2(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "bc\r");
    EXPECT_EQ(f.Read2(buf, 0), 0u);
    EXPECT_EQ(f.LongRead(buf, 3), 1);
    EXPECT_EQ(std::string(buf, 3), "\nde");
    EXPECT_EQ(f.LongRead(buf, 1), 0) << "at the end";
}

TEST(DiskFile, RemoveDeletes)
{
    TempFolder folder;
    AnsiString name = folder.Name("gone.txt");
    dFile f;
    ASSERT_EQ(f.Create(name, 10), 0);
    EXPECT_EQ(f.Remove(), 0);
    EXPECT_FALSE(Exists(name));
    EXPECT_EQ(f.stream, nullptr);
    EXPECT_EQ(f.Remove(), -1);
}

TEST(DiskFile, GetStatus)
{
    TempFolder folder;
    AnsiString name = folder.Name("status.txt");
    dFile f;
    DFILESTATUS missing = f.GetStatus(name);
    EXPECT_EQ(missing.writeTime, uint32_t(-1));
    PutFile(name, "x");
    uint32_t now = GetCurrentUnixTime();
    DFILESTATUS st = f.GetStatus(name);
    EXPECT_EQ(st.reserved1, 0);
    EXPECT_EQ(st.reserved2, 0);
    // Both read the machine's local time in the library's zone; the file was written just now.
    EXPECT_NEAR(double(st.writeTime), double(now), 120);
}

TEST(MemoryFile, NewFileState)
{
    mFile unnamed(nullptr);
    EXPECT_STREQ(unnamed.name, "tempMemoryFile.$$$");
    EXPECT_EQ(unnamed.isMemoryFile, 1);
    EXPECT_NE(unnamed.stream, nullptr);
    EXPECT_EQ(unnamed.WriteS(""), 1);
    mFile named("some.bin");
    EXPECT_STREQ(named.name, "some.bin");
    dFile disk;
    EXPECT_EQ(disk.isMemoryFile, 0);
    EXPECT_EQ(disk.stream, nullptr);
}

TEST(MemoryFile, AssignDiscardsAndRemoveCloses)
{
    mFile f(nullptr);
    f.WriteS("abc");
    // Unlike a disk file, which keeps its old content, a memory file drops what it holds and takes
    // the new name.
    EXPECT_EQ(f.Assign("other"), 0);
    EXPECT_EQ(f.GetSize(), 0);
    EXPECT_STREQ(f.name, "other");
    f.Remove();
    EXPECT_EQ(f.stream, nullptr);
    EXPECT_EQ(f.Write("a", 1, 1), 0u);
}

// SaveToDisk leaves exactly the content on disk and tells whether it did.
TEST(MemoryFile, SaveToDisk)
{
    TempFolder folder;
    AnsiString name = folder.Name("saved.bin");
    // Longer than what is saved, so an old tail left behind would show.
    PutFile(name, "an older and much longer content");
    mFile f(name.c_str());
    f.WriteS("new content");
    // A position inside the text shows that the whole content is saved, not just what follows.
    f.Seek(4, 0);
    EXPECT_EQ(f.SaveToDisk(), 0);
    EXPECT_EQ(FileBytes(name), "new content");
    EXPECT_EQ(f.Tell(), 4) << "the position is put back";

    mFile empty(folder.Name("empty.bin").c_str());
    EXPECT_EQ(empty.SaveToDisk(), 0);
    EXPECT_TRUE(Exists(folder.Name("empty.bin")));
    EXPECT_EQ(FileBytes(folder.Name("empty.bin")), "");

    // With its folder missing the file cannot be created, and the save has to report that.
    mFile nowhere((folder.Name("no-such-folder") + "\\x.bin").c_str());
    nowhere.WriteS("data");
    EXPECT_EQ(nowhere.SaveToDisk(), 1);
}
