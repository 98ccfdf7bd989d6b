// The groups of host benchmark cases; each runs the selected ones of its cases and prints their rows.
#pragma once

#include "Harness.h"

#include <string>

namespace bench {

// 1 settings text, 2 settings file load, 3 hostile settings shapes.
void RunSettingsCases(const TempDir& dir);
// 4 kl, 5 array growth, 6 sorts, 8 shell drop blocks.
void RunBaseCases();
// 7 include expansion.
void RunIncludeCase(const TempDir& dir);
// 9 bookmark category texts.
void RunBookmarkCases();
// 10 package objects against SQLite, 11 zlib_best against zlib, 12 package readers.
void RunPackageCases(const TempDir& dir);
// 13 the formula engine against muparser, and its script reader.
void RunFormulaCases();
// 14 the edit engine's syntax colouring.
void RunEditCases();
// 15 the edit engine's editing operations and text loading.
void RunEditOpsCases();
// 16 the cell grid's paint with formulas and its row insertion.
void RunGridCases();
// 17 the cell grid's sort and its text tables through the clipboard.
void RunGridSortCases();
// 18 a workbook saved into and loaded from a package file.
void RunBookCases(const TempDir& dir);
// 19 a folder listed and its files ordered by an order file.
void RunFolderCases(const TempDir& dir);
// 20 the localisation engine translating texts and a form.
void RunLocaliseCases(const TempDir& dir);
// 21 the cell grid's deletion of many selected rows and the storage of its cell objects.
void RunGridLinesCases();

// The settings reader's parse of a text (prepared, spaces dropped), timed; with complete the text must
// read to its end.
Result SettingsTextParse(const std::string& text, bool complete);

} // namespace bench
