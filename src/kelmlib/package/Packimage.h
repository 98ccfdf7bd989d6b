// A package's whole new content made aside, in a memory copy of it, and put in its place in one step:
// the way to change many objects of a package so that it holds either all the changes or none.
#pragma once

#include "kelmlib/base/Dfile.h"
#include "kelmlib/package/Fpacket.h"

class vPackageImage {
public:
    // Open on a memory copy of the package's file, with its current pocket and packer, once Copy
    // answered true.
    FPACK pack;

    vPackageImage() = default;
    vPackageImage(const vPackageImage&) = delete;
    vPackageImage& operator=(const vPackageImage&) = delete;

    // The package's file read whole into the image. False when it cannot be read or opened.
    bool Copy(FPACK& source);
    // The image's file put in the package's place in one step (through the package's store, as a
    // compaction puts its new file in place), then read as the package's own; its name and current
    // pocket stay. False leaves the package and its file as they were.
    bool PutInPlaceOf(FPACK& target);

private:
    mFile file_{nullptr};
};
