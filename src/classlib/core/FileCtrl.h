// File-name helpers of the class library's file controls.
#pragma once

#include "classlib/core/AnsiString.h"

#include <functional>

// The file name shortened until textWidth says it fits in maxLen: the drive ("X:") is kept while it
// can be, and the folders are dropped from the left, each put as "...\": "C:\...\Reports\a.txt",
// then "...\a.txt", then the bare name, which is given even when it does not fit.
AnsiString MinimizeName(const AnsiString& fileName, const std::function<int(const AnsiString&)>& textWidth,
                        int maxLen);
