// Driving a spreadsheet program through automation: a workbook opened or made, an object found in one
// of the program's collections by name, and a text searched cell by cell over a range.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/win/Variant.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/components/Voffice.h"
#include "kelmlib/package/Fpacket.h"

class vExcel {
public:
    // The spreadsheet program's application object; set by the owner.
    Variant excel;
    // The workbook OpenBook opened.
    Variant book;
    // The sheet FindCell searches; set by the owner.
    Variant sheet;
    // The cell FindCell found last.
    Variant cell;
    // The range and the cell where the current search stands; unassigned when no search runs.
    Variant searchRange;
    Variant searchPosition;
    // Receives the error texts (two numbers, both 0); null for none.
    vPackMessageSink* messageSink = nullptr;

    // Opens the workbook of the file, or makes a new one and saves it under that name when the file
    // does not exist (deleted first when deleteFirst). False after an automation error, which goes to
    // the message sink.
    bool OpenBook(const AnsiString& fileName, bool deleteFirst);
    // The object of the collection (a property of the application "excel", the workbook "book", the
    // sheet "sheet" or the cell "cell") whose Name is name (case counts); unassigned when there is
    // none or the owner kind is another. Automation errors pass to the caller.
    Variant FindObjectInCollection(const AnsiString& ownerKind, const AnsiString& collection,
                                   const AnsiString& name);
    // The next cell of the range (an address such as "A1:D20") holding text: true with its text,
    // column and row (each given back when its pointer is not null). Repeated calls walk through the
    // matches in the program's search order; once the search comes back to the first cell found it
    // answers false and the next call starts a new search. Automation errors pass to the caller and
    // end the search, so the next call starts a new one too.
    bool FindCell(const AnsiString& text, kl* foundText, int* column, int* row,
                  const AnsiString& rangeAddress);

private:
    // Row and column of the first cell of the current search.
    int firstRow_ = 0;
    int firstColumn_ = 0;

    void EndSearch();
    bool FindNextCell(const AnsiString& text, kl* foundText, int* column, int* row,
                      const AnsiString& rangeAddress);
};
