// Spreadsheet helpers that need no automation: a column's letters from its number.
#pragma once

#include "classlib/core/AnsiString.h"

// The spreadsheet's letters of column n, counted from 1: A to Z, then AA to ZZ, then AAA and so on
// (a letter per base-26 digit, without a zero digit). Numbers below 1 name no column: empty text.
AnsiString ConverToNamedExcelColumn(int n);
