/*
 * Drives a spreadsheet program by calling its automation objects by name. The owner sets excel
 * before OpenBook, which fills book, and sets sheet before FindCell, which fills cell. A search
 * lives between calls in searchRange and searchPosition: an unassigned searchPosition makes the
 * next call start afresh, and EndSearch restores that state after the last match or an exception.
 */
#include "kelmlib/components/Voffice_win.h"

#include "classlib/core/FileSys.h"

#include <windows.h>

bool vExcel::OpenBook(const AnsiString& fileName, bool deleteFirst)
{
    try {
        // The result is not looked at: FileExists below decides whether the file is still there,
        // and so between opening and adding.
        if (deleteFirst)
            DeleteFileA(fileName.c_str());
        const Variant books = excel.OlePropertyGet("Workbooks");
        if (FileExists(fileName)) {
            book = books.OleFunction("Open", fileName);
        } else {
            book = books.OleFunction("Add");
            book.OleProcedure("SaveAs", fileName);
        }
        // A program that answers with something else than a workbook has opened none.
        if (book.IsNothing())
            throw EVariantError("The program gave no workbook");
        return true;
    } catch (const Exception&) {
        if (messageSink)
            messageSink->PackMessage(AnsiString("[GC ERROR] {excel} Ошибка при открытии книги:") + fileName,
                                     0, 0);
        return false;
    }
}

Variant vExcel::FindObjectInCollection(const AnsiString& ownerKind, const AnsiString& collection,
                                       const AnsiString& name)
{
    const Variant* owner = nullptr;
    if (ownerKind == "excel")
        owner = &excel;
    else if (ownerKind == "book")
        owner = &book;
    else if (ownerKind == "sheet")
        owner = &sheet;
    else if (ownerKind == "cell")
        owner = &cell;
    if (!owner)
        return Variant();
    const Variant items = owner->OlePropertyGet(collection);
    const int count = items.OlePropertyGet("Count").AsInteger();
    // Automation collections count from 1, so count itself is a valid index; an empty collection
    // skips the loop.
    for (int i = 1; i <= count; ++i) {
        Variant item = items.OleFunction("Item", i);
        if (item.OlePropertyGet("Name").AsString() == name)
            return item;
    }
    return Variant();
}

void vExcel::EndSearch()
{
    searchPosition.Clear();
    searchRange.Clear();
}

bool vExcel::FindCell(const AnsiString& text, kl* foundText, int* column, int* row,
                      const AnsiString& rangeAddress)
{
    // After an automation error the search may stand at a cell it has not given, or lack its first
    // cell: it ends, and the next call starts a new one.
    try {
        return FindNextCell(text, foundText, column, row, rangeAddress);
    } catch (...) {
        EndSearch();
        throw;
    }
}

bool vExcel::FindNextCell(const AnsiString& text, kl* foundText, int* column, int* row,
                          const AnsiString& rangeAddress)
{
    if (searchPosition.IsNothing()) {
        searchRange = sheet.OleFunction("Range", rangeAddress);
        searchPosition = searchRange.OleFunction("Find", text);
        if (!searchPosition.IsNothing()) {
            firstRow_ = searchPosition.OlePropertyGet("Row").AsInteger();
            firstColumn_ = searchPosition.OlePropertyGet("Column").AsInteger();
        }
    } else {
        // The outputs get the cell given last before the search moves on, so the call that answers
        // false leaves column and row at the last match.
        if (row)
            *row = searchPosition.OlePropertyGet("Row").AsInteger();
        if (column)
            *column = searchPosition.OlePropertyGet("Column").AsInteger();
        // The last cell goes in as the place to search after. With matches in A2 and C5 the calls
        // give A2, then C5; the third search wraps to A2, which equals the stored first cell, and
        // answers false. A single match ends the same way at the second call.
        searchPosition = searchRange.OleFunction("Find", text, searchPosition);
        // The program's search wraps round to the start of the range: back at the first cell found,
        // every match has been given.
        if (!searchPosition.IsNothing() && searchPosition.OlePropertyGet("Row").AsInteger() == firstRow_ &&
            searchPosition.OlePropertyGet("Column").AsInteger() == firstColumn_)
            searchPosition.Clear();
    }
    if (searchPosition.IsNothing()) {
        EndSearch();
        return false;
    }
    if (foundText)
        *foundText = searchPosition.OlePropertyGet("Text").AsString();
    cell = searchPosition;
    if (column)
        *column = cell.OlePropertyGet("Column").AsInteger();
    if (row)
        *row = cell.OlePropertyGet("Row").AsInteger();
    return true;
}
