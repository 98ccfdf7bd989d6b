// The package checker on files made by hand, byte by byte: one sound file and the faults it must find.
#include "Packagecheck.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& file, size_t at, int32_t value)
{
    // Overwrites four bytes already in the file and never grows it, so at + 3 must be within
    // range. The unsigned cast makes -1 come out as four FF bytes.
    for (int k = 0; k < 4; ++k)
        file[at + k] = uint8_t(uint32_t(value) >> (8 * k));
}
void Put16(Bytes& file, size_t at, int16_t value)
{
    file[at] = uint8_t(value);
    file[at + 1] = uint8_t(uint16_t(value) >> 8);
}
int32_t Get32(const Bytes& file, size_t at)
{
    // The unsigned top byte makes the whole expression unsigned, so a stored negative value
    // converts back to the same int32_t.
    return int32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24);
}

// What Build needs for one live record. The data is given unpacked; Build packs it and derives the
// offset, both sizes and the checksum.
struct Body {
    std::string name;
    int16_t pocket;
    int16_t type;
    std::string packer; // "", "zlib_pak1" (default level) or "zlib_best" (level 9)
    Bytes data;
};

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes Pattern(size_t n)
{
    Bytes data(n);
    // The text has 13 characters and moves up by one every 500 bytes: byte 500 is character 6,
    // 'a', plus 1, which is 'b'. The data packs well without being one plain repetition.
    for (size_t i = 0; i < n; ++i)
        data[i] = uint8_t("kelm package "[i % 13] + i / 500);
    return data;
}

// A package of the bodies in that order, then a deleted record whose region lies inside the first.
Bytes Build(const std::vector<Body>& bodies)
{
    // Bodies go straight into the file while their records collect on the side, because the
    // catalogue can only start once the last body is in place.
    Bytes file(338, 0);
    std::memcpy(file.data(), "KELM", 4);
    Bytes records;
    for (const Body& body : bodies) {
        Bytes stored = body.data;
        if (!body.packer.empty()) {
            // n starts as the worst-case packed size and comes back from compress2 as the real
            // one, to which stored is then cut.
            uLongf n = compressBound(uLong(body.data.size()));
            stored.assign(n, 0);
            compress2(stored.data(), &n, body.data.data(), uLong(body.data.size()),
                      body.packer == "zlib_best" ? 9 : Z_DEFAULT_COMPRESSION);
            stored.resize(n);
        }
        Bytes r(121, 0);
        // Taken before the body is appended, so the current file size is the body's offset: 338
        // for the first.
        Put32(r, 0, int32_t(file.size()));
        // No terminator is copied; the zero-filled record supplies it. A name therefore has to
        // stay within 63 characters, and a packer name within 11.
        std::memcpy(r.data() + 4, body.name.data(), body.name.size());
        // The checksum covers the unpacked data, also when the stored bytes are packed.
        Put32(r, 68, int32_t(packcheck::StoredChecksum(body.data.data(), body.data.size())));
        Put32(r, 72, int32_t(body.data.size()));
        Put32(r, 76, int32_t(stored.size()));
        std::memcpy(r.data() + 80, body.packer.data(), body.packer.size());
        Put16(r, 92, body.type);
        Put32(r, 96, -1);
        Put32(r, 100, -1);
        Put16(r, 112, body.pocket);
        records.insert(records.end(), r.begin(), r.end());
        file.insert(file.end(), stored.begin(), stored.end());
    }
    Bytes gone(121, 0);
    // With a first body of three bytes at 338, offset 339 is its second byte. Were this record
    // treated as live, the overlap test would refuse the file.
    Put32(gone, 0, 339);
    std::memcpy(gone.data() + 4, "gone", 4);
    Put32(gone, 72, 1);
    Put32(gone, 76, 1);
    // Eight bytes take the terminator along with the seven letters.
    std::memcpy(gone.data() + 80, "DELETED", 8);
    records.insert(records.end(), gone.begin(), gone.end());
    Put32(file, 80, int32_t(bodies.size() + 1));
    // Has to come before the records are appended, while the file size still equals the catalogue
    // offset.
    Put32(file, 84, int32_t(file.size()));
    file.insert(file.end(), records.begin(), records.end());
    return file;
}

// Records: 0 "abc", 1 "packed", 2 "stream", 3 the pocket table, 4 "cell" in pocket Sheet1, 5 deleted.
Bytes Sound()
{
    // The tests address these records by number and rely on their details: "abc" starts at byte
    // 338, the pocket table is 14 bytes long with its carriage return last, and "cell" is the last
    // body before the catalogue.
    return Build({{"abc", 0, 7, "", Text("abc")},
                  {"packed", 0, 12, "zlib_pak1", Pattern(2000)},
                  {"stream", 0, 12, "zlib_best", Pattern(3000)},
                  {"__pocketsInfo", 0, 7, "", Text("Sheet1\n-18811\r")},
                  {"cell", -18811, 2, "", Bytes{1, 2, 3, 4}}});
}

size_t Record(const Bytes& file, int index)
{
    // The catalogue offset is read from the file at each call, so a record has to be located
    // before a damage changes that field.
    return size_t(Get32(file, 84)) + size_t(index) * 121;
}

TEST(PackageCheckTest, Crc16IsModbusAndCoversAtMost65535Bytes)
{
    const char* digits = "123456789";
    // 0x4B37 is the published check value of CRC-16/MODBUS for these nine digits.
    EXPECT_EQ(packcheck::Crc16Modbus(reinterpret_cast<const uint8_t*>(digits), 9), 0x4B37);
    const Bytes big = Pattern(70000);
    EXPECT_EQ(packcheck::StoredChecksum(big.data(), big.size()),
              packcheck::StoredChecksum(big.data(), 65535));
    // Equality with the 65535-byte prefix shows that the cover ends there; the difference from
    // 65534 shows that the last of those bytes still counts.
    EXPECT_NE(packcheck::StoredChecksum(big.data(), big.size()),
              packcheck::StoredChecksum(big.data(), 65534));
}

TEST(PackageCheckTest, ANewPackageAndOneStringObjectPass)
{
    Bytes empty(338, 0);
    std::memcpy(empty.data(), "KELM", 4);
    // The count stays zero from the fill, so the catalogue is empty and ends where the header
    // does, at 338, which is the whole file.
    Put32(empty, 84, 338);
    packcheck::Report report = packcheck::CheckPackage(empty, true);
    EXPECT_TRUE(report.Ok()) << report.error;
    EXPECT_TRUE(report.objects.empty());

    // "abc" as a STRING: 338 + 3 + 121 bytes.
    Bytes one(empty);
    one.insert(one.end(), {'a', 'b', 'c'});
    Bytes r(121, 0);
    Put32(r, 0, 338);
    r[4] = 'x';
    Put32(r, 68, int32_t(packcheck::StoredChecksum(reinterpret_cast<const uint8_t*>("abc"), 3)));
    Put32(r, 72, 3);
    Put32(r, 76, 3);
    Put16(r, 92, 7);
    one.insert(one.end(), r.begin(), r.end());
    Put32(one, 80, 1);
    // The body occupies 338 to 340, so the catalogue moves from 338 to 341.
    Put32(one, 84, 341);
    ASSERT_EQ(one.size(), 462u);
    report = packcheck::CheckPackage(one, true);
    ASSERT_TRUE(report.Ok()) << report.error;
    ASSERT_EQ(report.objects.size(), 1u);
    EXPECT_EQ(report.objects[0].name, "x");
    EXPECT_EQ(report.objects[0].bytes, Text("abc"));
    EXPECT_FALSE(report.hasPocketTable);
}

TEST(PackageCheckTest, ASoundFileGivesItsLiveObjectsAndPockets)
{
    const packcheck::Report report = packcheck::CheckPackage(Sound(), true);
    ASSERT_TRUE(report.Ok()) << report.error;
    // Five live records and the deleted one. As the deleted one comes last, positions in objects
    // match the record numbers.
    EXPECT_EQ(report.count, 6);
    EXPECT_EQ(report.deleted, 1);
    ASSERT_EQ(report.objects.size(), 5u);
    EXPECT_EQ(report.objects[0].bytes, Text("abc"));
    EXPECT_EQ(report.objects[1].packer, "zlib_pak1");
    EXPECT_EQ(report.objects[1].bytes, Pattern(2000));
    EXPECT_LT(report.objects[1].storedSize, 2000);
    EXPECT_EQ(report.objects[2].bytes, Pattern(3000));
    EXPECT_EQ(report.objects[4].name, "cell");
    EXPECT_EQ(report.objects[4].pocket, -18811);
    EXPECT_EQ(report.objects[4].type, 2);
    EXPECT_EQ(report.objects[4].user[0], -1);
    ASSERT_TRUE(report.hasPocketTable);
    ASSERT_EQ(report.pockets.size(), 1u);
    EXPECT_EQ(report.pockets[0].name, "Sheet1");
    EXPECT_EQ(report.pockets[0].id, -18811);
}

// One way to spoil the sound file and what the checker must then report. badChecksums is compared
// only when no error is reported or when it is above zero.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    bool strict;
    const char* error; // a piece of the error; null: no fault of the layout
    int badChecksums;
};

TEST(PackageCheckTest, EachDamageIsFound)
{
    // The returned closure outlives this call, so it copies record, at and value. The record is
    // located only when the damage is applied.
    const auto field = [](int record, size_t at, int32_t value) {
        return [=](Bytes& f) { Put32(f, Record(f, record) + at, value); };
    };
    const auto sizeOf = [](Bytes& f, int record, size_t at) { return Get32(f, Record(f, record) + at); };
    // Two cases expect an error and a bad checksum together, since checksums are counted during
    // the record loop and overlaps and the pocket table are judged after it. Moving "cell" two
    // bytes into the table makes its body "eet1"; replacing the table's byte 13 removes its
    // carriage return. Changing the table's type leaves its checksum right, as that covers the
    // body alone. In the last case the recorded CRC fits "abc" but not the two bytes "ab", so only
    // the comparison over the whole region accepts it.
    const std::vector<Damage> damages = {
        {"a tail after the catalogue, strict", [](Bytes& f) { f.resize(f.size() + 5); }, true, "file size",
         0},
        {"a tail after the catalogue, after a crash", [](Bytes& f) { f.resize(f.size() + 5); }, false,
         nullptr, 0},
        {"the last record cut short", [](Bytes& f) { f.pop_back(); }, false, "file size", 0},
        {"a count beyond the file", [](Bytes& f) { Put32(f, 80, 7); }, false, "file size", 0},
        {"a negative count", [](Bytes& f) { Put32(f, 80, -1); }, false, "negative count", 0},
        {"a catalogue inside the header", [](Bytes& f) { Put32(f, 84, 337); }, false, "negative count", 0},
        {"an unterminated signature", [](Bytes& f) { std::memset(f.data(), 'K', 80); }, true, "signature", 0},
        {"a region overlapping another",
         [&](Bytes& f) { Put32(f, Record(f, 4), Get32(f, Record(f, 3)) + 2); }, true, "overlapping", 1},
        {"a region past the catalogue offset", field(4, 76, 5), true, "outside", 0},
        {"a region inside the header", field(0, 0, 300), true, "outside", 0},
        {"a negative size", field(0, 72, -1), true, "negative size", 0},
        {"a negative stored size", field(0, 76, -1), true, "negative size", 0},
        {"a raw size beyond its region", field(0, 72, 4), true, "raw size", 0},
        {"a packed size one too many", [&](Bytes& f) { Put32(f, Record(f, 1) + 72, sizeOf(f, 1, 72) + 1); },
         true, "inflate", 0},
        {"a packed size one too few", [&](Bytes& f) { Put32(f, Record(f, 2) + 72, sizeOf(f, 2, 72) - 1); },
         true, "inflate", 0},
        {"a packed stream cut short", [&](Bytes& f) { Put32(f, Record(f, 2) + 76, sizeOf(f, 2, 76) - 1); },
         true, "inflate", 0},
        {"a size no packed body can give", field(1, 72, 0x7FFFFFFF), true, "can give", 0},
        {"an unknown packer", [](Bytes& f) { std::memcpy(f.data() + Record(f, 1) + 80, "lzma", 5); }, true,
         "unknown packer", 0},
        {"an unterminated name", [](Bytes& f) { std::memset(f.data() + Record(f, 0) + 4, 'n', 64); }, true,
         "name not terminated", 0},
        {"an unterminated packer", [](Bytes& f) { std::memset(f.data() + Record(f, 0) + 80, 'p', 12); }, true,
         "packer not terminated", 0},
        {"a pocket table entry without its carriage return",
         [](Bytes& f) { f[size_t(Get32(f, Record(f, 3))) + 13] = 'x'; }, true, "pocket table", 1},
        {"a pocket table that is not a STRING", [](Bytes& f) { Put16(f, Record(f, 3) + 92, 2); }, true,
         "not a STRING", 0},
        {"a changed body byte", [](Bytes& f) { f[338] = 'A'; }, true, nullptr, 1},
        {"a wrong checksum of a packed body", field(1, 68, 0), true, nullptr, 1},
        {"a raw body covered over its whole region", [&](Bytes& f) { Put32(f, Record(f, 0) + 72, 2); }, true,
         nullptr, 0},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Built anew for each damage, so that no change carries over into the next case.
        Bytes file = Sound();
        damage.apply(file);
        const packcheck::Report report = packcheck::CheckPackage(file, damage.strict);
        if (damage.error) {
            EXPECT_NE(report.error.find(damage.error), std::string::npos) << report.error;
        } else {
            EXPECT_EQ(report.error, "");
        }
        if (report.error.empty() || damage.badChecksums > 0) {
            EXPECT_EQ(report.badChecksums, damage.badChecksums);
        }
    }
}

} // namespace
