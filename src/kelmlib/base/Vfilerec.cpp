#include "kelmlib/base/Vfilerec.h"

#include "kelmlib/base/Vdatemisc.h"
#include "kelmlib/base/kl.h"

vFileRecord::vFileRecord()
{
    // The base left Id 0 and the name empty; the rest is this class's reset.
    Clear();
}

vFileRecord::~vFileRecord() {}

void vFileRecord::Clear()
{
    FileSize = 0;
    FileAttr = 0;
    StampTime = 0;
    WriteTime = 0;
}

void vFileRecord::SetName(const kl& name)
{
    Name = name.ToAnsiString();
}

vFileRec::~vFileRec() {}

void vFileRec::SetName(const kl& name)
{
    vFileRecord::SetName(name);
    std::string lower = Name.str();
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    LowerName = AnsiString(lower);
}

namespace {

// The packed local time of the file search as a date-time: date in the high 16 bits (day 0-4, month
// 5-8, years since 1980 9-15), time in the low 16 (seconds / 2 0-4, minutes 5-10, hours 11-15). A
// value that is no date or time gives 0 rather than an error out of a directory scan.
TDateTime PackedTimeToDateTime(int32_t packed)
{
    uint32_t bits = uint32_t(packed);
    uint16_t date = uint16_t(bits >> 16);
    uint16_t time = uint16_t(bits);
    double day = 0;
    double clock = 0;
    uint16_t year = uint16_t(1980 + (date >> 9));
    if (!QDoEncodeDate(year, uint16_t(date >> 5 & 0x0F), uint16_t(date & 0x1F), day) ||
        !QDoEncodeTime(uint16_t(time >> 11), uint16_t(time >> 5 & 0x3F), uint16_t((time & 0x1F) * 2), 0,
                       clock))
        return 0;
    return day + clock;
}

} // namespace

void FillFileRecord(vFileRecord& record, int32_t packedTime, const kl& name, int64_t size,
                    uint32_t attributes, const platform::LocalTime& lastWrite)
{
    record.Id = packedTime;
    record.SetName(name);
    // The record keeps 32 bits of the size, as the search record does.
    record.FileSize = int32_t(uint32_t(uint64_t(size)));
    record.StampTime = PackedTimeToDateTime(packedTime);
    double day = 0;
    double clock = 0;
    if (QDoEncodeDate(uint16_t(lastWrite.year), uint16_t(lastWrite.month), uint16_t(lastWrite.day), day) &&
        QDoEncodeTime(uint16_t(lastWrite.hour), uint16_t(lastWrite.minute), uint16_t(lastWrite.second),
                      uint16_t(lastWrite.millisecond), clock))
        record.WriteTime = day + clock;
    else
        record.WriteTime = 0;
    record.FileAttr = uint16_t(attributes);
}
