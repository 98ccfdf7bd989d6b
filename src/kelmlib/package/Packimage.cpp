// The package image: a memory copy of a package's file that is changed aside and then takes the
// file's place whole.
#include "kelmlib/package/Packimage.h"

#include "kelmlib/package/Fpacketinternal.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <vector>

namespace {

using I = FpackInternals;

// The image's bytes, read whole; empty when they cannot be had.
std::vector<uint8_t> FileBytes(FPACK& pack)
{
    const int64_t size = pack.GetFileSize();
    std::vector<uint8_t> bytes;
    if (size <= 0 || size > INT32_MAX)
        return bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (pack.GetBody(bytes.data(), size) != size)
        return {};
    return bytes;
}

bool WriteWhole(xFile& file, const std::vector<uint8_t>& bytes)
{
    if (file.Seek(0, 0) != 0)
        return false;
    constexpr size_t piece = size_t(1) << 20;
    for (size_t done = 0; done < bytes.size(); done += piece) {
        const size_t n = std::min(piece, bytes.size() - done);
        if (file.Write(bytes.data() + done, unsigned(n), 1) != 1)
            return false;
    }
    return true;
}

} // namespace

bool vPackageImage::Copy(FPACK& source)
{
    if (!source.IsOpen())
        return false;
    const std::vector<uint8_t> bytes = FileBytes(source);
    file_.Assign(AnsiString("packageImage"));
    if (bytes.empty() || !WriteWhole(file_, bytes))
        return false;
    pack.UseFile(&file_);
    if (!pack.Open(source.Name, nullptr, INT32_MAX, true))
        return false;
    pack.CurrentPocket = source.CurrentPocket;
    pack.Packer = source.Packer == &source.Compressor ? &pack.Compressor : source.Packer;
    return true;
}

bool vPackageImage::PutInPlaceOf(FPACK& target)
{
    if (!I::Ready(target) || !pack.IsOpen())
        return false;
    const std::vector<uint8_t> bytes = FileBytes(pack);
    if (bytes.empty())
        return false;
    xFile& f = I::File(target);
    vPackageStore& store = I::Store(target);
    const AnsiString place(f.name);
    std::unique_ptr<xFile> out = store.BeginReplacement(place, f.isMemoryFile != 0);
    if (!out)
        return false;
    if (!WriteWhole(*out, bytes)) {
        store.AbandonReplacement(std::move(out));
        return false;
    }
    if (!store.CommitReplacement(std::move(out), place, &f)) {
        // The old file stays; when the package could not take it up again it is closed.
        I::SetOpen(target, f.GetSize() > 0);
        return false;
    }
    const int32_t pocket = target.CurrentPocket;
    const AnsiString name = target.Name;
    const bool opened = target.Open(name, nullptr, INT32_MAX, true);
    target.CurrentPocket = pocket;
    return opened;
}
