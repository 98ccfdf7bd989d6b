// The records in which directory scans return the entries of a folder: name, size, attributes and
// the last-write time in two forms. vFileRec adds the name in lower case, by which scans match
// entries without regard to case.
#pragma once

#include "kelmlib/base/Fobject.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/SysUtils.h"
#include "platform/Localtime.h"

#include <cstdint>

class kl;

class vFileRecord : public vNamedObject {
public:
    // Id: the entry's local last-write time as the file search packs it (date in the high 16 bits,
    // time in the low 16, two-second steps). Name: the entry's name without its folder.
    int32_t FileSize; // the low 32 bits of the size, as the search gives them
    uint16_t FileAttr;
    TDateTime StampTime; // Id as a date-time
    TDateTime WriteTime; // the last write in local time, with milliseconds

    vFileRecord();
    vFileRecord(const vFileRecord& other) = default;
    vFileRecord& operator=(const vFileRecord& other) = default;
    ~vFileRecord() override;

    // Size, attributes and both times 0; the number and the name stay.
    void Clear() override;
    // Name = the text of the kl (empty for a kl without a buffer).
    virtual void SetName(const kl& name);
};

class vFileRec : public vFileRecord {
public:
    AnsiString LowerName; // Name with A to Z made small, every other character as it is

    vFileRec() {}
    vFileRec(const vFileRec& other) = default;
    vFileRec& operator=(const vFileRec& other) = default;
    ~vFileRec() override;

    void SetName(const kl& name) override;
};

// Fills a record from what the file search reports of one entry: the packed local time, the name, the
// size, the attributes (low 16 bits kept; a scan that keeps none passes 0) and the last write as a
// local calendar time. A packed time that is no date (files older than 1980) gives a StampTime of 0.
void FillFileRecord(vFileRecord& record, int32_t packedTime, const kl& name, int64_t size,
                    uint32_t attributes, const platform::LocalTime& lastWrite);
