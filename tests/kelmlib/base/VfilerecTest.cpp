/*
 * Tests the records a file scan fills: number, name, lower-case name, size, attributes and two
 * times held as day counts with a fraction. Packed and Local build the two forms of time that
 * FillFileRecord takes, one in two-second steps and one with milliseconds, so a test can feed both
 * the same moment and compare the results. Other tests pin down what Clear keeps, how names are
 * lowered, and what happens to sizes and stamps that do not fit.
 */
#include "kelmlib/base/Vfilerec.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Covers just the fields that Clear resets. Number and names are left to the caller, because Clear
// keeps them.
void ExpectCleared(const vFileRecord& r)
{
    EXPECT_EQ(r.FileSize, 0);
    EXPECT_EQ(r.FileAttr, 0);
    EXPECT_EQ(r.StampTime, 0);
    EXPECT_EQ(r.WriteTime, 0);
}

TEST(FileRecTest, NewRecordsAreEmpty)
{
    vFileRecord record;
    EXPECT_EQ(record.Id, 0);
    EXPECT_TRUE(record.Name.IsEmpty());
    ExpectCleared(record);

    vFileRec rec;
    EXPECT_EQ(rec.Id, 0);
    EXPECT_TRUE(rec.Name.IsEmpty());
    EXPECT_TRUE(rec.LowerName.IsEmpty());
    ExpectCleared(rec);
}

TEST(FileRecTest, ClearKeepsNumberAndNames)
{
    vFileRec rec;
    rec.Id = 5;
    rec.SetName(kl("Notes.txt"));
    rec.FileSize = 10;
    rec.FileAttr = 0x20;
    rec.StampTime = 40000.5;
    rec.WriteTime = 40000.6;
    vNamedObject& object = rec; // the virtual slot, as lists reach it
    object.Clear();
    ExpectCleared(rec);
    EXPECT_EQ(rec.Id, 5);
    EXPECT_EQ(rec.Name.str(), "Notes.txt");
    EXPECT_EQ(rec.LowerName.str(), "notes.txt");
}

TEST(FileRecTest, SetNameLowersOnlyLatinCapitals)
{
    struct Case {
        const char* name;
        const char* lower;
    };
    // The third name holds the neighbours of the Latin capitals in ASCII, @ just before A and [
    // just after Z, so a range check that is off by one would show.
    const Case cases[] = {
        {"ReadMe.TXT", "readme.txt"},
        {"ОТЧЁТ.DOC", "ОТЧЁТ.doc"}, // letters of the upper half of the code page stay
        {"A-Z_[@]^.x", "a-z_[@]^.x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vFileRec rec;
        vFileRecord& record = rec; // reached through the base, as the scanners do
        record.SetName(kl(c.name));
        EXPECT_EQ(rec.Name.str(), c.name);
        EXPECT_EQ(rec.LowerName.str(), c.lower);
    }
}

TEST(FileRecTest, KlWithoutBufferGivesEmptyNames)
{
    vFileRec rec;
    // Gives both names a value first, so that empty names afterwards prove they were overwritten
    // and not merely skipped.
    rec.SetName(kl("old"));
    kl none;
    ASSERT_EQ(none.data, nullptr);
    rec.SetName(none);
    EXPECT_TRUE(rec.Name.IsEmpty());
    EXPECT_TRUE(rec.LowerName.IsEmpty());

    vFileRecord plain;
    plain.SetName(kl("Only.Name"));
    EXPECT_EQ(plain.Name.str(), "Only.Name");
}

TEST(FileRecTest, CopiesCarryEveryField)
{
    vFileRec rec;
    rec.Id = 0x3A8F6C21;
    rec.SetName(kl("Big.Bin"));
    // Negative on purpose: the field is signed and 32 bits wide, and sizes from 2 GiB on can
    // appear in it this way.
    rec.FileSize = -5;
    rec.FileAttr = 0x21;
    rec.StampTime = 1.5;
    rec.WriteTime = 2.5;
    vFileRec copy(rec);
    EXPECT_EQ(copy.Id, rec.Id);
    EXPECT_EQ(copy.Name, rec.Name);
    EXPECT_EQ(copy.LowerName.str(), "big.bin");
    EXPECT_EQ(copy.FileSize, -5);
    EXPECT_EQ(copy.FileAttr, 0x21);
    EXPECT_EQ(copy.StampTime, 1.5);
    EXPECT_EQ(copy.WriteTime, 2.5);
}

TEST(FileRecTest, AnOwningListFreesItsRecords)
{
    FOBJLIST<vFileRec> list;
    for (const char* name : {"b.txt", "A.txt"}) {
        auto* rec = new vFileRec;
        rec->SetName(kl(name));
        // The list takes ownership, so the test deletes nothing itself.
        list.Add(rec);
    }
    EXPECT_EQ(list.Join(",").str(), "b.txt,A.txt");
    EXPECT_EQ(list.GetAt(1)->LowerName.str(), "a.txt");
}

// The packed local time of the search: date (years since 1980, month, day) high, time (hour,
// minute, seconds / 2) low.
int32_t Packed(int year, int month, int day, int hour, int minute, int second)
{
    // For 2009-05-17 13:45:31 the date is 29 << 9 | 5 << 5 | 17 = 0x3AB1 and the time 13 << 11 |
    // 45 << 5 | 15 = 0x6DAF, together 0x3AB16DAF. Years before 1980 would wrap around.
    uint32_t date = uint32_t(year - 1980) << 9 | uint32_t(month) << 5 | uint32_t(day);
    uint32_t time = uint32_t(hour) << 11 | uint32_t(minute) << 5 | uint32_t(second / 2);
    // Shifting while unsigned matters from 2044 on, when the year reaches the top bit and the
    // result turns negative.
    return int32_t(date << 16 | time);
}

platform::LocalTime Local(int year, int month, int day, int hour, int minute, int second, int ms)
{
    platform::LocalTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.millisecond = ms;
    return t;
}

TEST(FileRecTest, FillTakesTheSearchRecordsFields)
{
    vFileRec rec;
    // Both time arguments describe the same moment, but the packed one halves 31 seconds to 15 and
    // so reads back as 30.
    int32_t packed = Packed(2009, 5, 17, 13, 45, 31);
    FillFileRecord(rec, packed, kl("Photo.JPG"), 123456, 0x21, Local(2009, 5, 17, 13, 45, 31, 250));

    EXPECT_EQ(rec.Id, packed);
    EXPECT_EQ(rec.Name.str(), "Photo.JPG");
    EXPECT_EQ(rec.LowerName.str(), "photo.jpg");
    EXPECT_EQ(rec.FileSize, 123456);
    EXPECT_EQ(rec.FileAttr, 0x21);

    // The packed stamp has two-second steps; the write time keeps the milliseconds.
    EXPECT_DOUBLE_EQ(rec.StampTime, EncodeDate(2009, 5, 17) + EncodeTime(13, 45, 30, 0));
    EXPECT_DOUBLE_EQ(rec.WriteTime, EncodeDate(2009, 5, 17) + EncodeTime(13, 45, 31, 250));
    // A day has 86400 seconds, so this turns the gap into seconds: 31.25 - 30 = 1.25, inside one
    // step of the packed form.
    double apart = (rec.WriteTime - rec.StampTime) * 86400;
    EXPECT_GT(apart, 0);
    EXPECT_LT(apart, 2);
}

TEST(FileRecTest, SizesFromTwoGibibytesOnKeepOnlyTheirLow32Bits)
{
    struct Case {
        int64_t size;
        int32_t kept;
    };
    // Only the low half survives, read as signed: 3 GiB is 3221225472, less 2^32 gives
    // -1073741824, while 4 GiB + 5 leaves just 5.
    const Case cases[] = {
        {0x7FFFFFFF, 0x7FFFFFFF},
        {0x80000000LL, INT32_MIN},
        {3LL << 30, -(1 << 30)},
        {(4LL << 30) + 5, 5},
    };
    for (const Case& c : cases) {
        vFileRec rec;
        FillFileRecord(rec, Packed(2020, 1, 1, 0, 0, 0), kl("huge.iso"), c.size, 0x20,
                       Local(2020, 1, 1, 0, 0, 0, 0));
        EXPECT_EQ(rec.FileSize, c.kept) << c.size;
    }
}

// Files dated before 1980 have no packed form; the search leaves a value that is no date. The scan
// goes on with a stamp of 0 rather than raising the class library's conversion error.
TEST(FileRecTest, AStampThatIsNoDateGivesZero)
{
    // Zero has month 0 and day 0. Month 13, 30 February and hour 24 still fit their bit fields, so
    // they reach the conversion unaltered and must be refused there.
    for (int32_t packed :
         {0, Packed(1990, 13, 1, 0, 0, 0), Packed(1990, 2, 30, 0, 0, 0), Packed(1990, 1, 1, 24, 0, 0)}) {
        vFileRec rec;
        EXPECT_NO_THROW(FillFileRecord(rec, packed, kl("old.txt"), 1, 0, Local(1970, 1, 1, 3, 0, 0, 0)));
        EXPECT_EQ(rec.StampTime, 0) << packed;
        // The write time comes from the other argument, so a bad stamp must not spoil it.
        EXPECT_DOUBLE_EQ(rec.WriteTime, EncodeDate(1970, 1, 1) + EncodeTime(3, 0, 0, 0));
    }
}

TEST(FileRecTest, AScanWithoutAttributesPassesZero)
{
    vFileRec rec;
    // Set beforehand to show that the 0 is really stored over an old value.
    rec.FileAttr = 0x10;
    FillFileRecord(rec, Packed(2001, 2, 3, 4, 5, 6), kl("preset.cfg"), 10, 0, Local(2001, 2, 3, 4, 5, 6, 7));
    EXPECT_EQ(rec.FileAttr, 0);
}

} // namespace
