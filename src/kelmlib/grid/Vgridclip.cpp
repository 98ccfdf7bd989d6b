// The sheet's own clipboard records.
#include "kelmlib/grid/Vgrid.h"

#include <vector>

// A record owns its file through a unique_ptr, so copying one duplicates the file's bytes rather
// than sharing them; the copy constructor builds an empty record and assigns to it, leaving
// operator= as the one place that copies.
ONEFILECLIPBOARDRECORD::ONEFILECLIPBOARDRECORD() : text(std::make_unique<mFile>(nullptr)) {}

ONEFILECLIPBOARDRECORD::ONEFILECLIPBOARDRECORD(const ONEFILECLIPBOARDRECORD& other) : ONEFILECLIPBOARDRECORD()
{
    *this = other;
}

ONEFILECLIPBOARDRECORD& ONEFILECLIPBOARDRECORD::operator=(const ONEFILECLIPBOARDRECORD& other)
{
    if (this == &other)
        return *this;
    column = other.column;
    row = other.row;
    auto copy = std::make_unique<mFile>(nullptr);
    // A file that never held anything has no stream (and its size reads as 1).
    const long size = other.text->stream ? other.text->GetSize() : 0;
    const long at = other.text->Tell();
    if (size > 0) {
        std::vector<char> bytes(static_cast<size_t>(size));
        other.text->Rewind();
        const unsigned got = other.text->Read(bytes.data(), 1, unsigned(size));
        // Reading moved the source's position, so it is put back; the copy is rewound to its start
        // instead.
        other.text->Seek(at, 0);
        copy->Write(bytes.data(), 1, got);
        copy->Rewind();
    }
    text = std::move(copy);
    return *this;
}

ONEFILECLIPBOARDRECORD::~ONEFILECLIPBOARDRECORD() {}
