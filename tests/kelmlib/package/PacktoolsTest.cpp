/*
 * Packs small files, wraps the results in an in-memory package and checks what unpacking gives
 * back, then checks reading object bodies, loading an object by a text reference, the recycle bin
 * list and the work folder handling. The helpers turn blocks and files into byte vectors so that
 * whole contents can be compared. MemoryPackage holds a body for the unpacking side, while
 * FakeSystem and BoxCapture stand in for the disk and the message boxes until they go out of
 * scope. A test must therefore create them before the call it watches and read their records
 * before they are destroyed.
 */
#include "kelmlib/package/Packtools.h"

#include "kelmlib/base/Dfile.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vmsgbox.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Packer.h"

#include "platform/Diskshell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes BlockBytes(const TMEM& block)
{
    // A block without data gives an empty vector, so tests that must tell a released block from a
    // zero-length one look at data or size directly.
    return block.data ? Bytes(block.data, block.data + block.size) : Bytes();
}

void WriteFile(const AnsiString& name, const std::string& content)
{
    // The stream is closed when the function returns, so the content is on disk before the code
    // under test opens the same name.
    std::ofstream out(name.str(), std::ios::binary);
    out.write(content.data(), std::streamsize(content.size()));
}

Bytes ReadFile(const AnsiString& name)
{
    std::ifstream in(name.str(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t Int32At(const Bytes& bytes, size_t offset)
{
    // The lowest byte comes first. The bytes are widened to uint32_t before shifting, because a
    // byte of 0x80 or more shifted by 24 as a plain int would run into the sign bit.
    return int32_t(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
                   uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24);
}

void PutInt32At(Bytes& bytes, size_t offset, int32_t value)
{
    // Going through uint32_t makes negative values well defined: -1 is written as four 0xFF bytes.
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = (unsigned char)(uint32_t(value) >> (8 * i));
}

// The packed bytes of a packed-file form, inflated by zlib itself.
Bytes Inflate(const Bytes& form, size_t expected)
{
    // One byte more than expected lets a stream that is too long show itself: one extra byte gives
    // a longer result, and more than that makes uncompress fail and the result empty.
    Bytes out(expected + 1);
    // Goes in as the room in out and comes back as the number of bytes really written.
    uLongf length = uLongf(out.size());
    // The stream starts after 18 header bytes: two 4-byte sizes and a 10-byte packer name. The
    // form must have at least 18 bytes or the subtraction wraps, so the caller asserts the size
    // first.
    if (uncompress(out.data(), &length, form.data() + 18, uLong(form.size() - 18)) != Z_OK)
        return Bytes();
    out.resize(length);
    return out;
}

// A package in a memory file holding one raw object of the packed-file type.
class MemoryPackage {
public:
    MemoryPackage()
    {
        package.UseMemoryFile();
        // A fatal ASSERT returns from the function it is in, which a constructor does not allow,
        // so a failed open is reported with EXPECT and the test goes on.
        EXPECT_TRUE(package.Open("tools.pak", nullptr, 100, false));
    }
    void Put(const char* name, const Bytes& body)
    {
        // A failure here leaves Put but not the calling test, so later checks in that test may
        // fail as a consequence.
        ASSERT_TRUE(package.AddObject(name, body.data(), int32_t(body.size()), KL::DFILEBODYCOMPRESSED, ""));
    }

    FPACK package;
};

struct Box {
    std::string text;
    std::string caption;
    int flags;
};

// Captures the message boxes for the test's lifetime.
class BoxCapture {
public:
    // The installed function holds a pointer to this object, so the object must stay where it is
    // until the destructor has put the former function back. The answer is idOk at once, and no
    // test waits for a user.
    BoxCapture()
    {
        previous_ = SetMessageBoxFunc([this](const AnsiString& text, const AnsiString& caption, int flags) {
            boxes.push_back({text.str(), caption.str(), flags});
            return int(idOk);
        });
    }
    // Runs also when an ASSERT leaves the test early, so the next test does not call into a dead
    // object.
    ~BoxCapture() { SetMessageBoxFunc(previous_); }

    std::vector<Box> boxes;

private:
    MessageBoxFunc previous_;
};

// A system of folders and disks whose answers the test sets and whose calls it records.
class FakeDiskShell : public platform::DiskShell {
public:
    // The starting answers describe a healthy system: a known folder, 1073741824 free bytes, which
    // is well above the 2000000 the check asks for, and a TEMP variable. A test changes just the
    // answer it is about.
    bool currentKnown = true;
    std::string current = "D:\\work";
    std::vector<std::string> refusedFolders;
    bool freeKnown = true;
    int64_t freeBytes = 1 << 30;
    bool tempSet = true;
    std::string temp = "E:\\tmp";
    bool recycleAnswer = true;

    std::vector<std::string> folderCalls;
    std::vector<std::string> recycled;
    int recycleCalls = 0;

    bool CurrentFolder(std::string& folder) override
    {
        // The folder is filled in even when the answer is false, so a caller that ignores the
        // answer is caught holding a value it should not have.
        folder = current;
        return currentKnown;
    }
    bool SetCurrentFolder(const std::string& folder) override
    {
        // Recorded before the refusal is decided, so refused attempts appear in the list too and
        // the order of attempts can be compared.
        folderCalls.push_back(folder);
        for (const std::string& refused : refusedFolders)
            if (refused == folder)
                return false;
        current = folder;
        return true;
    }
    bool FreeBytesOfCurrentDrive(int64_t& bytes) override
    {
        // As with the folder, the number is written even when it is declared unknown; the caller
        // has to answer 0 from the return value and not from the number.
        bytes = freeBytes;
        return freeKnown;
    }
    bool Environment(const std::string& name, std::string& value) override
    {
        // Any other variable name counts as unset, and value is left untouched.
        if (name != "TEMP" || !tempSet)
            return false;
        value = temp;
        return true;
    }
    bool MoveToRecycleBin(const std::string& paths, platform::WindowHandle) override
    {
        ++recycleCalls;
        // The list contains zero characters, which std::string keeps because it carries its own
        // length.
        recycled.push_back(paths);
        return recycleAnswer;
    }
};

class FakeSystem {
public:
    // shell is declared before scope_, so it is built first and destroyed last, and the override
    // never outlives the shell it was given.
    FakeSystem() : scope_(platform::DiskShellSeam, shell) {}

    FakeDiskShell shell;

private:
    platform::SeamOverride<platform::DiskShell> scope_;
};

} // namespace

// Each kind of file gives its own content; the header tells its sizes and packer, the packed bytes
// are a zlib stream of that content, and DecompressFrom gives it back with one zero byte after it.
TEST(Packtools, PackedFilesUnpackToTheirContentByExtension)
{
    // The expected form text shows the rewriting: the class name comes first, the properties stand
    // in braces ended by semicolons, and the object name follows the closing brace.
    const std::string form = "object Form1: TForm1\r\n  Left = 10\r\n  Caption = 'Hi'\r\nend\r\n";
    // Only the part between the two GC marker lines survives for a .cpp file: junk before it and
    // tail after it must be absent from the packed content.
    const std::string source =
        "#include <a.h>\r\nstatic int  junk;\r\n// Begin GC source code\r\n"
        "int  x = 1; // one\r\nchar* s = \"a b\";\r\n// End GC source code\r\nint  tail;\r\n";
    // The zero is appended as a char, since a literal with a zero inside would end there when
    // turned into a std::string. The space after \xff ends the hex escape.
    const std::string raw = std::string("a  b // c\r\n") + '\0' + "\x01\xff rest";
    struct Case {
        const char* leaf;
        std::string content;
        // Source and form kinds end in a zero that counts as content. For UPPER.H, "inta;" is 5
        // characters, the header says 6, and the unpacked block has 7 bytes with the extra zero
        // behind it. Other extensions, and a name without one, keep their bytes unchanged.
        std::string expected;
    } cases[] = {
        {"unit.h", "int  a ; // note\nchar* s = \"x y\";\n/* c */ int b;",
         std::string("inta;char*s=\"x y\";intb;") + '\0'},
        {"UPPER.H", "int  a;", std::string("inta;") + '\0'},
        {"form.cpp", source, std::string("intx=1;char*s=\"a b\";") + '\0'},
        {"form.dfm", form, std::string("TForm1{Left=10;Caption='Hi';}Form1;") + '\0'},
        {"notes.html", raw, raw},
        {"data.bin", raw, raw},
        {"noextension", "int  a;", "int  a;"},
    };
    TempFolder folder;
    for (const char* packer : {packerBest, packerFast, packerPak1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.leaf) + " " + packer);
            const AnsiString name = folder.Name(c.leaf);
            WriteFile(name, c.content);
            TMEM form(-1);
            ASSERT_TRUE(LoadAndCompress(name, &form, packer));
            const Bytes bytes = BlockBytes(form);
            // Stops before the fixed offsets are read and before 18 is subtracted from the size.
            ASSERT_GT(bytes.size(), 18u);
            EXPECT_EQ(Int32At(bytes, 0), int32_t(c.expected.size()));
            EXPECT_EQ(Int32At(bytes, 4), int32_t(bytes.size() - 18));
            // The array starts as zeros, so the comparison covers the padding after the name as
            // well as the name itself.
            char field[10] = {};
            std::memcpy(field, packer, std::strlen(packer));
            EXPECT_EQ(std::memcmp(bytes.data() + 8, field, sizeof field), 0);
            EXPECT_EQ(Inflate(bytes, c.expected.size()), ToBytes(c.expected));

            MemoryPackage store;
            store.Put("body", bytes);
            TMEM unpacked(-1);
            // The returned size leaves out the zero that DecompressFrom adds; the next check sees
            // that zero in the block.
            EXPECT_EQ(DecompressFrom(&store.package, "body", &unpacked), int32_t(c.expected.size()));
            EXPECT_EQ(BlockBytes(unpacked), ToBytes(c.expected + '\0'));
        }
    }
}

TEST(Packtools, LoadAndCompressRefusesWhatItCannotPack)
{
    TempFolder folder;
    WriteFile(folder.Name("data.bin"), "some bytes");
    WriteFile(folder.Name("empty.bin"), "");
    struct Case {
        const char* what;
        AnsiString file;
        const char* packer;
    } cases[] = {
        {"missing file", folder.Name("missing.bin"), packerBest},
        {"a folder", AnsiString(folder.Path().string()), packerBest},
        {"empty content", folder.Name("empty.bin"), packerBest},
        {"empty packer", folder.Name("data.bin"), ""},
        {"no packer", folder.Name("data.bin"), nullptr},
        {"unknown packer", folder.Name("data.bin"), "DELETED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The block starts with known bytes, because a refused pack must leave the caller's block
        // as it was. DecompressFrom differs: it empties the block when it fails.
        TMEM block(3);
        std::memcpy(block.data, "old", 3);
        EXPECT_FALSE(LoadAndCompress(c.file, &block, c.packer));
        EXPECT_EQ(BlockBytes(block), ToBytes("old"));
    }
}

// The header comes from the package file: every claim in it is checked before anything is made of
// it, and a refused body leaves the block empty.
TEST(Packtools, DecompressFromRefusesDamagedHeaders)
{
    TempFolder folder;
    // A long run of one byte packs to far fewer than 5000 bytes, which leaves room between the
    // true sizes and the false claims below.
    WriteFile(folder.Name("data.bin"), std::string(5000, 'q'));
    TMEM form(-1);
    ASSERT_TRUE(LoadAndCompress(folder.Name("data.bin"), &form, packerBest));
    const Bytes good = BlockBytes(form);
    const int32_t packed = Int32At(good, 4);

    struct Case {
        const char* what;
        Bytes body;
    } cases[] = {
        {"negative unpacked size", good},
        {"negative packed size", good},
        {"packed bytes beyond the body", good},
        {"more unpacked bytes than a stream of that length gives", good},
        {"the largest unpacked size", good},
        {"unpacked size smaller than the stream", good},
        {"unknown packer", good},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 17)},
        {"damaged stream", good},
    };
    // The indexes follow the order of the table above, so a row added in the middle shifts them.
    // Row 7, the short header, is already damaged where it is built.
    PutInt32At(cases[0].body, 0, -1);
    PutInt32At(cases[1].body, 4, -1);
    // The body holds 18 + packed bytes, so this claims exactly one byte more than there is.
    PutInt32At(cases[2].body, 4, packed + 1);
    // Deflate gives at most about 1032 bytes for one packed byte. With 30 packed bytes the claim
    // would be 30 * 1032 + 1033 = 31993, more than they could unpack to.
    PutInt32At(cases[3].body, 0, packed * 1032 + 1033);
    // Room for the closing zero means size + 1, which does not fit an int32_t for this value.
    PutInt32At(cases[4].body, 0, INT32_MAX);
    // One less than the true 5000, so the stream has a byte left over when the claimed room is
    // full.
    PutInt32At(cases[5].body, 0, 4999);
    // The literal gives exactly 10 bytes: 8 letters, the written zero and the literal's own zero.
    // The whole name field is replaced, and a shortened name must not pass for the full one.
    std::memcpy(cases[6].body.data() + 8, "zlib_bes\0", 10);
    // A zlib stream ends with a 4-byte checksum, and this byte lies in it: the data itself still
    // inflates and only the final check can notice the change.
    cases[8].body[good.size() - 2] ^= 0x55;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPackage store;
        store.Put("body", c.body);
        // Starts with a real block, so a null pointer afterwards shows that it was given up.
        TMEM unpacked(4);
        EXPECT_EQ(DecompressFrom(&store.package, "body", &unpacked), 0);
        EXPECT_EQ(unpacked.data, nullptr);
    }

    MemoryPackage store;
    // The unchanged body must unpack, which shows that the refusals above come from the edits. The
    // same block is then reused, so the missing name has 5000 unpacked bytes to clear away.
    store.Put("body", good);
    TMEM unpacked(-1);
    EXPECT_EQ(DecompressFrom(&store.package, "body", &unpacked), 5000);
    EXPECT_EQ(DecompressFrom(&store.package, "other", &unpacked), 0);
    EXPECT_EQ(unpacked.data, nullptr);
    store.Put("empty", Bytes());
    EXPECT_EQ(DecompressFrom(&store.package, "empty", &unpacked), 0);
}

TEST(Packtools, GetObjBodyReadsIntoABlockOrAtAFilesPosition)
{
    MemoryPackage store;
    store.Put("body", ToBytes("content"));
    store.Put("empty", Bytes());

    // Two bytes are too few for the 7 of "content", so the call has to size the block itself.
    TMEM block(2);
    EXPECT_TRUE(store.package.GetObjBody("body", &block));
    EXPECT_EQ(BlockBytes(block), ToBytes("content"));
    EXPECT_FALSE(store.package.GetObjBody("missing", &block));
    // The cast picks the overload; a bare nullptr would fit both the block and the file version.
    EXPECT_FALSE(store.package.GetObjBody("body", static_cast<TMEM*>(nullptr)));
    // An object of zero length is a success with size 0, unlike a missing object, which is a
    // failure.
    EXPECT_TRUE(store.package.GetObjBody("empty", &block));
    EXPECT_EQ(block.size, 0);

    mFile file(nullptr);
    // Leaves the position at 5, where the body is to be written. The result counts items, not
    // bytes: one item of 5 bytes.
    ASSERT_EQ(file.Write("head:", 5, 1), 1u);
    EXPECT_TRUE(store.package.GetObjBody("body", &file));
    EXPECT_FALSE(store.package.GetObjBody("missing", &file));
    EXPECT_TRUE(store.package.GetObjBody("empty", &file));
    EXPECT_FALSE(store.package.GetObjBody("body", static_cast<xFile*>(nullptr)));
    // 5 bytes of "head:" and 7 of "content"; the failed calls and the empty object have added
    // nothing.
    ASSERT_EQ(file.GetSize(), 12);
    char written[12];
    file.Rewind();
    ASSERT_EQ(file.Read(written, 12, 1), 1u);
    EXPECT_EQ(std::string(written, 12), "head:content");
}

// A record whose size its stored bytes cannot give is refused before any block is made for it.
TEST(Packtools, GetObjBodyRefusesSizesTheFileCannotHold)
{
    MemoryPackage store;
    store.Put("body", ToBytes("content"));
    ONEOBJECTDESCRIPTOR* record = store.package.GetObjectRecByName("body");
    ASSERT_NE(record, nullptr);
    // The stored body has 7 bytes, so 8 is the smallest size that is too large. The record is
    // changed in place, and GetObjBody works from the changed size.
    for (int32_t size : {INT32_MAX, 8, -1}) {
        SCOPED_TRACE(size);
        record->size = size;
        TMEM block(-1);
        EXPECT_FALSE(store.package.GetObjBody("body", &block));
        EXPECT_EQ(block.data, nullptr);
    }
}

// Puts the current folder back when it goes.
class CurrentFolderKept {
public:
    // Where a temporary folder becomes the current one, this object has to be destroyed before
    // that folder is removed, so it is declared after it.
    ~CurrentFolderKept() { std::filesystem::current_path(previous_); }
    const std::filesystem::path& Previous() const { return previous_; }

private:
    // Taken when the object is built, so build it before changing the folder.
    std::filesystem::path previous_ = std::filesystem::current_path();
};

class PacketReference : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = folder.Name("store.pak");
        FPACK package;
        package.UseDiskFile();
        ASSERT_TRUE(package.Open(file, nullptr, 10000, false));
        // The names overlap on purpose. "obj" and "Sheet1" exist both outside and inside the
        // pocket Sheet1, with different texts, so the loaded text tells which pocket and name were
        // used.
        ASSERT_TRUE(package.AddObject("obj", "default", 7, KL::DFILEBODY, ""));
        ASSERT_TRUE(package.AddObject("Sheet1", "named like the pocket", 21, KL::DFILEBODY, ""));
        // Objects added from here on go into the pocket.
        ASSERT_TRUE(package.SetPocket("Sheet1", -1, true, true));
        ASSERT_TRUE(package.AddObject("obj", "in the pocket", 13, KL::DFILEBODY, ""));
        ASSERT_TRUE(package.AddObject("Sheet1", "both", 4, KL::DFILEBODY, ""));
        package.Free();
        package.DiskFile.Close();
        // Read after the package has let go of the file, so these are the complete bytes to
        // compare with later.
        before = ReadFile(file);
    }

    TempFolder folder;
    AnsiString file;
    Bytes before;
};

TEST_F(PacketReference, LoadsTheNamedObject)
{
    // The parts are file, pocket and object. An empty pocket means the default one, a missing
    // object part takes the pocket's name, quotes around a part are dropped and a fourth part is
    // ignored.
    struct Case {
        AnsiString reference;
        bool loaded;
        const char* body;
    } cases[] = {
        {file + "|Sheet1|obj", true, "in the pocket"},
        {file + "||obj", true, "default"},
        {"\"" + file + "\"|'Sheet1'|obj", true, "in the pocket"},
        {file + "|Sheet1", true, "both"},
        {file + "|Sheet1|obj|more", true, "in the pocket"},
        {file + "|Other|obj", false, ""},
        {file + "|Sheet1|missing", false, ""},
        {file, false, ""},
        {folder.Name("missing.pak") + "|Sheet1|obj", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference.str());
        TMEM block(-1);
        EXPECT_EQ(LoadOnePacketObject(c.reference, &block), c.loaded);
        // For the failing rows the body is "", so this also checks that the block is left without
        // bytes.
        EXPECT_EQ(BlockBytes(block), ToBytes(c.body));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing.pak"));
    // The package is only read, and closed again: the file can be replaced at once.
    EXPECT_EQ(ReadFile(file), before);
    std::filesystem::remove(file.str());
    EXPECT_FALSE(std::filesystem::exists(file.str()));
}

// Without "|" the one text names the package file, the pocket and the object.
TEST_F(PacketReference, OneTextNamesFilePocketAndObject)
{
    CurrentFolderKept kept;
    // With the folder as the current one, the short name "same" can serve as a file name as well
    // as a pocket and an object name.
    std::filesystem::current_path(folder.Path());
    {
        // The inner scope ends the package before the load opens the same file.
        FPACK package;
        package.UseDiskFile();
        ASSERT_TRUE(package.Open("same", nullptr, 10000, false));
        ASSERT_TRUE(package.AddObject("same", "default", 7, KL::DFILEBODY, ""));
        ASSERT_TRUE(package.SetPocket("same", -1, true, true));
        ASSERT_TRUE(package.AddObject("same", "in its pocket", 13, KL::DFILEBODY, ""));
    }
    TMEM block(-1);
    EXPECT_TRUE(LoadOnePacketObject("same", &block));
    EXPECT_EQ(BlockBytes(block), ToBytes("in its pocket"));
}

TEST(Packtools, RecycleBinGetsEveryPathInOneZeroSeparatedList)
{
    FakeSystem system;
    TUniCopier list;
    // The empty path must be left out: an empty entry would put two zeros in a row, which is how
    // such a list ends.
    for (const char* path : {"C:\\docs\\a.txt", "", "b.txt"}) {
        FOBJECT* item = new FOBJECT;
        item->Name = path;
        list.Add(item);
    }
    EXPECT_TRUE(list.MoveAllToBasket());
    // The shell's refusal must come back as the result. The second recorded list equals the first,
    // so the items are still there after a successful call.
    system.shell.recycleAnswer = false;
    EXPECT_FALSE(list.MoveAllToBasket());
    // 13 characters and a zero, 5 characters and a zero, and one more zero that ends the list: 21.
    // The length is given because the text would otherwise stop at its first zero.
    const std::string expected("C:\\docs\\a.txt\0b.txt\0\0", 21);
    ASSERT_EQ(system.shell.recycled.size(), 2u);
    EXPECT_EQ(system.shell.recycled[0], expected);
    EXPECT_EQ(system.shell.recycled[1], expected);
}

#ifndef _WIN32
// There is no recycle bin here: nothing is removed, and the answer says so.
TEST(Packtools, WithoutARecycleBinFilesStay)
{
    TempFolder folder;
    WriteFile(folder.Name("keep.txt"), "x");
    // No FakeSystem here, so the platform's own shell answers.
    TUniCopier list;
    FOBJECT* item = new FOBJECT;
    item->Name = folder.Name("keep.txt");
    list.Add(item);
    EXPECT_FALSE(list.MoveAllToBasket());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "keep.txt"));
}
#endif

TEST(Packtools, TempDirIsTheTempVariableOrTheDefault)
{
    FakeSystem system;
    DiskInfoHolder holder;
    // A value of up to 260 characters is taken; 261, an empty value and an unset variable all give
    // the default.
    struct Case {
        bool set;
        std::string value;
        std::string expected;
    } cases[] = {
        {true, "E:\\tmp", "E:\\tmp"},
        {false, "", "c:\\temp"},
        {true, "", "c:\\temp"},
        {true, std::string(260, 'x'), std::string(260, 'x')},
        {true, std::string(261, 'x'), "c:\\temp"},
    };
    // One holder serves the whole table, so the variable has to be read again on each call.
    for (const Case& c : cases) {
        system.shell.tempSet = c.set;
        system.shell.temp = c.value;
        EXPECT_EQ(holder.GetTempDir().str(), c.expected);
    }
}

TEST(Packtools, SetCurDirChoosesTheWorkFolderThenTheGivenOne)
{
    // The work folder is tried first, and a refusal there ends the call before the given folder is
    // tried, so calls then has one entry. The box names the folder that was refused.
    struct Case {
        const char* what;
        std::vector<std::string> refused;
        bool result;
        std::vector<std::string> calls;
        const char* boxText;
    } cases[] = {
        {"both chosen", {}, true, {"D:\\work", "D:\\docs"}, nullptr},
        {"work folder refused", {"D:\\work"}, false, {"D:\\work"}, "Ошибка выбора директории:D:\\work"},
        {"given folder refused",
         {"D:\\docs"},
         false,
         {"D:\\work", "D:\\docs"},
         "Ошибка выбора директории:D:\\docs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSystem system;
        system.shell.refusedFolders = c.refused;
        BoxCapture capture;
        DiskInfoHolder holder;
        // Set by hand, since FillProgramWorkDir is not called here.
        holder.ProgramWorkDir = "D:\\work";
        EXPECT_EQ(holder.SetCurDir("D:\\docs"), c.result);
        EXPECT_EQ(system.shell.folderCalls, c.calls);
        if (!c.boxText) {
            EXPECT_TRUE(capture.boxes.empty());
            continue;
        }
        // Must stop the test when there is no box, because the lines below index the first one.
        ASSERT_EQ(capture.boxes.size(), 1u);
        EXPECT_EQ(capture.boxes[0].text, c.boxText);
        EXPECT_EQ(capture.boxes[0].caption, "Стоп");
        EXPECT_EQ(capture.boxes[0].flags, mbOkCancel | mbIconQuestion);
    }
}

TEST(Packtools, WorkFolderCheckWarnsBelowTwoMillionFreeBytes)
{
    // The limit itself passes: 2000000 gives no warning, 1999999 does and shows 1999999 / 1024 =
    // 1953 KB. The value 5 << 40 has zeros in its low 32 bits, so a count cut to 32 bits would
    // wrongly read as an empty disk.
    struct Case {
        int64_t free;
        bool freeKnown;
        bool result;
        const char* kilobytes;
    } cases[] = {
        {1999999, true, false, "1953"},          {2000000, true, true, nullptr},
        {int64_t(5) << 40, true, true, nullptr}, {0, true, false, "0"},
        {int64_t(5) << 40, false, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        FakeSystem system;
        system.shell.freeBytes = c.free;
        system.shell.freeKnown = c.freeKnown;
        BoxCapture capture;
        DiskInfoHolder holder;
        EXPECT_EQ(holder.FillProgramWorkDir(), c.result);
        // The folders are filled in even when the check answers false for lack of space.
        EXPECT_EQ(holder.ProgramWorkDir.str(), "D:\\work");
        EXPECT_EQ(holder.TempDir.str(), "E:\\tmp");
        EXPECT_EQ(holder.FreeSpace, c.freeKnown ? c.free : 0);
        if (!c.kilobytes) {
            EXPECT_TRUE(capture.boxes.empty());
            continue;
        }
        ASSERT_EQ(capture.boxes.size(), 1u);
        EXPECT_EQ(capture.boxes[0].text, std::string("На диске недостаточно свободного места. Свободно : ") +
                                             c.kilobytes + " KB\rПродолжение работы может привести к сбоям.");
        EXPECT_EQ(capture.boxes[0].caption, "Стоп");
        EXPECT_EQ(capture.boxes[0].flags, mbOk);
    }
}

TEST(Packtools, WorkFolderCheckFailsWhenTheCurrentFolderIsUnknown)
{
    FakeSystem system;
    // The fake still hands out "D:\work" with its refusal, so an empty ProgramWorkDir shows that
    // the answer was respected. This failure shows no box, unlike low space.
    system.shell.currentKnown = false;
    BoxCapture capture;
    DiskInfoHolder holder;
    EXPECT_FALSE(holder.FillProgramWorkDir());
    EXPECT_TRUE(holder.ProgramWorkDir.IsEmpty());
    EXPECT_TRUE(capture.boxes.empty());
}

// The system's own folders and disk, as this machine has them.
TEST(Packtools, SystemFoldersAndFreeSpace)
{
    TempFolder folder;
    CurrentFolderKept kept;
    BoxCapture capture;
    DiskInfoHolder holder;
    // An existing folder, so the first step of SetCurDir succeeds and the given folder is reached.
    holder.ProgramWorkDir = AnsiString(kept.Previous().string());
    EXPECT_TRUE(holder.SetCurDir(AnsiString(folder.Path().string())));
    // Compares the folders themselves and not their spelling, since a temporary path may run
    // through a link.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), folder.Path()));
    holder.FillProgramWorkDir();
    // The work folder is now the temporary one, because FillProgramWorkDir takes the folder that
    // is current when it is called.
    EXPECT_TRUE(std::filesystem::equivalent(holder.ProgramWorkDir.str(), folder.Path()));
    EXPECT_GT(holder.FreeSpace, 0);
    // The work folder is chosen without trouble first, so the one box names the missing folder.
    EXPECT_FALSE(holder.SetCurDir(folder.Name("missing")));
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_EQ(capture.boxes[0].text, "Ошибка выбора директории:" + folder.Name("missing").str());
}
