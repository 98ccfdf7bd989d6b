// The size text of the information strip: a file's size in bytes, kilobytes, megabytes or gigabytes.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>

// Below 1024 (negative numbers too) "n b"; below 1 MiB the kilobytes, below 1 GiB the megabytes and
// from 1 GiB the gigabytes, each with two decimals in the user's decimal separator ("1.50 MB"). Sizes
// are 64-bit: a file of 2 GiB and more shows its true size.
AnsiString FormatSizeText(int64_t size);
