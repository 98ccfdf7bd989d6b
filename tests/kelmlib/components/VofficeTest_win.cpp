// vExcel against a spreadsheet program of the tests' own: an automation server with workbooks,
// sheets, cells and a range search that wraps round as the real program's does.
#include "kelmlib/components/Voffice_win.h"

#include "classlib/core/FileSys.h"
#include "classlib/core/WideString.h"
#include "support/FakeDispatch_win.h"
#include "support/OwnTestProcess_win.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

using testsupport::FakeDispatch;
using testsupport::FakeRefusal;
using testsupport::Hold;

namespace {

struct Sheet {
    std::wstring name;
    std::map<std::pair<int, int>, std::string> cells; // (row, column) to text
    bool byColumns = false;                           // the search order the program remembers
    int rowCalls = 0;                                 // the calls of the cells' Row so far
    int refusedRowCall = 0;                           // the one of them the program refuses, 0 none
};

struct Book {
    std::wstring name;
    std::vector<std::shared_ptr<Sheet>> sheets;
};

// What the fake program holds; its automation objects are made on each request and look here.
struct Program {
    std::vector<std::shared_ptr<Book>> books;
    std::vector<std::string> opened;  // files given to Workbooks.Open
    std::vector<std::string> savedAs; // files given to SaveAs
    int added = 0;
};

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

Variant Arg(const std::vector<Variant>& args, size_t i)
{
    if (i >= args.size())
        throw FakeRefusal{L"missing argument"};
    return args[i];
}

// "B3" or "A1:D20" as (top row, left column, bottom row, right column).
struct Area {
    int top, left, bottom, right;
};

int Column(const std::string& s, size_t& i)
{
    int c = 0;
    while (i < s.size() && s[i] >= 'A' && s[i] <= 'Z')
        c = c * 26 + (s[i++] - 'A' + 1);
    return c;
}

Area ParseAddress(const std::string& address)
{
    Area a{};
    size_t i = 0;
    a.left = Column(address, i);
    a.top = std::stoi(address.substr(i));
    const size_t colon = address.find(':');
    if (colon == std::string::npos) {
        a.right = a.left;
        a.bottom = a.top;
    } else {
        i = colon + 1;
        a.right = Column(address, i);
        a.bottom = std::stoi(address.substr(i));
    }
    return a;
}

IDispatch* NewCollection(std::function<int()> count, std::function<Variant(int)> item)
{
    auto* c = new FakeDispatch;
    c->Add(L"Count", [count](const std::vector<Variant>&, WORD) { return Variant(count()); });
    c->Add(L"Item", [count, item](const std::vector<Variant>& args, WORD) {
        const int i = Arg(args, 0).AsInteger();
        if (i < 1 || i > count())
            throw FakeRefusal{L"no such item"};
        return item(i);
    });
    return c;
}

IDispatch* NewRange(std::shared_ptr<Sheet> sheet, Area area);

// The program's Find: from the cell after "after" (the range's first cell when none is given) in the
// sheet's search order, wrapping round to the start of the range, the first cell whose text holds
// what; Nothing when none does.
Variant Find(const std::shared_ptr<Sheet>& sheet, const Area& area, const std::string& what, int afterRow,
             int afterColumn)
{
    std::vector<std::pair<int, int>> order;
    if (sheet->byColumns) {
        for (int c = area.left; c <= area.right; ++c)
            for (int r = area.top; r <= area.bottom; ++r)
                order.push_back({r, c});
    } else {
        for (int r = area.top; r <= area.bottom; ++r)
            for (int c = area.left; c <= area.right; ++c)
                order.push_back({r, c});
    }
    size_t start = 0;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == std::make_pair(afterRow, afterColumn))
            start = i + 1;
    for (size_t n = 0; n < order.size(); ++n) {
        const auto at = order[(start + n) % order.size()];
        const auto cell = sheet->cells.find(at);
        if (cell != sheet->cells.end() && cell->second.find(what) != std::string::npos)
            return Hold(
                static_cast<FakeDispatch*>(NewRange(sheet, {at.first, at.second, at.first, at.second})));
    }
    return Variant(static_cast<IDispatch*>(nullptr));
}

IDispatch* NewRange(std::shared_ptr<Sheet> sheet, Area area)
{
    auto* r = new FakeDispatch;
    r->Add(L"Row", [sheet, area](const std::vector<Variant>&, WORD) {
        if (++sheet->rowCalls == sheet->refusedRowCall)
            throw FakeRefusal{L"busy"};
        return Variant(area.top);
    });
    r->Add(L"Column", [area](const std::vector<Variant>&, WORD) { return Variant(area.left); });
    r->Add(L"Text", [sheet, area](const std::vector<Variant>&, WORD) {
        const auto cell = sheet->cells.find({area.top, area.left});
        return Variant(cell == sheet->cells.end() ? "" : cell->second.c_str());
    });
    r->Add(L"Find", [sheet, area](const std::vector<Variant>& args, WORD) {
        const std::string what = Arg(args, 0).AsString().c_str();
        if (args.size() < 2)
            return Find(sheet, area, what, area.top, area.left);
        const Variant after = args[1];
        return Find(sheet, area, what, after.OlePropertyGet("Row").AsInteger(),
                    after.OlePropertyGet("Column").AsInteger());
    });
    return r;
}

IDispatch* NewSheet(std::shared_ptr<Sheet> sheet)
{
    auto* s = new FakeDispatch;
    s->Add(L"Name", [sheet](const std::vector<Variant>&, WORD) {
        return Variant(AnsiString(WideString(sheet->name.c_str())));
    });
    s->Add(L"Range", [sheet](const std::vector<Variant>& args, WORD) {
        return Hold(
            static_cast<FakeDispatch*>(NewRange(sheet, ParseAddress(Arg(args, 0).AsString().c_str()))));
    });
    return s;
}

IDispatch* NewBook(std::shared_ptr<Program> program, std::shared_ptr<Book> book)
{
    auto* b = new FakeDispatch;
    b->Add(L"Name", [book](const std::vector<Variant>&, WORD) {
        return Variant(AnsiString(WideString(book->name.c_str())));
    });
    b->Add(L"SaveAs", [program, book](const std::vector<Variant>& args, WORD) {
        const std::string file = Arg(args, 0).AsString().c_str();
        std::ofstream(file, std::ios::binary) << "new workbook";
        program->savedAs.push_back(file);
        return Variant();
    });
    b->Add(L"Worksheets", [book](const std::vector<Variant>&, WORD) {
        return Hold(static_cast<FakeDispatch*>(NewCollection([book] { return int(book->sheets.size()); },
                                                             [book](int i) {
                                                                 return Hold(static_cast<FakeDispatch*>(
                                                                     NewSheet(book->sheets[size_t(i - 1)])));
                                                             })));
    });
    return b;
}

Variant AddBook(const std::shared_ptr<Program>& program, const std::wstring& name)
{
    auto book = std::make_shared<Book>();
    book->name = name;
    for (const wchar_t* sheetName : {L"Sheet1", L"Sheet2"}) {
        book->sheets.push_back(std::make_shared<Sheet>());
        book->sheets.back()->name = sheetName;
    }
    program->books.push_back(book);
    return Hold(static_cast<FakeDispatch*>(NewBook(program, book)));
}

Variant NewProgram(const std::shared_ptr<Program>& program)
{
    auto* app = new FakeDispatch;
    app->Add(L"Workbooks", [program](const std::vector<Variant>&, WORD) {
        auto* books = static_cast<FakeDispatch*>(NewCollection(
            [program] { return int(program->books.size()); },
            [program](int i) {
                return Hold(static_cast<FakeDispatch*>(NewBook(program, program->books[size_t(i - 1)])));
            }));
        books->Add(L"Open", [program](const std::vector<Variant>& args, WORD) {
            const std::string file = Arg(args, 0).AsString().c_str();
            if (file.find("broken") != std::string::npos)
                throw FakeRefusal{L"The file is damaged"};
            if (file.find("number") != std::string::npos)
                return Variant(5); // a program that answers with something else than a workbook
            if (file.find("dies") != std::string::npos)
                ExitProcess(3); // in the middle of the call
            program->opened.push_back(file);
            return AddBook(program, Wide(file.substr(file.find_last_of("\\/") + 1)));
        });
        books->Add(L"Add", [program](const std::vector<Variant>&, WORD) {
            return AddBook(program, L"Book" + std::to_wstring(++program->added));
        });
        return Hold(books);
    });
    // A collection whose count is no number.
    app->Add(L"Junk", [](const std::vector<Variant>&, WORD) {
        auto* junk = new FakeDispatch;
        junk->Add(L"Count", [](const std::vector<Variant>&, WORD) { return Variant("many"); });
        return Hold(junk);
    });
    // A member that fails with an error of its own rather than a refusal.
    app->Add(L"Faulty",
             [](const std::vector<Variant>&, WORD) { return Variant(Variant("many").AsInteger()); });
    // Ends the message loop of a program that serves another process.
    app->Add(L"Quit", [](const std::vector<Variant>&, WORD) {
        PostQuitMessage(0);
        return Variant();
    });
    return Hold(app);
}

class Messages : public vPackMessageSink {
public:
    std::vector<std::string> texts;
    void PackMessage(const AnsiString& text, int32_t first, int32_t second) override
    {
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 0);
        texts.push_back(text.c_str());
    }
};

std::string Content(const AnsiString& file)
{
    std::ifstream in(file.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// A fake program with its application object in a vExcel, a folder for the files, and the first sheet
// of a book "Data" as the sheet to search.
class VofficeTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::shared_ptr<Program> program = std::make_shared<Program>();
    vExcel excel;
    std::shared_ptr<Sheet> sheet;

    void SetUp() override
    {
        excel.excel = NewProgram(program);
        AddBook(program, L"Data");
        sheet = program->books[0]->sheets[0];
        excel.sheet = Hold(static_cast<FakeDispatch*>(NewSheet(sheet)));
    }
    AnsiString FileWith(const std::string& leaf, const std::string& content)
    {
        const AnsiString name = folder.Name(leaf);
        std::ofstream(name.c_str(), std::ios::binary) << content;
        return name;
    }
};

TEST_F(VofficeTest, OpenBookOpensAnExistingFileAndMakesAMissingOne)
{
    const AnsiString existing = FileWith("old.xls", "old content");
    const AnsiString missing = folder.Name("new.xls");

    ASSERT_TRUE(excel.OpenBook(existing, false));
    EXPECT_EQ(program->opened, std::vector<std::string>{existing.c_str()});
    EXPECT_EQ(excel.book.OlePropertyGet("Name").AsString(), "old.xls");
    EXPECT_TRUE(program->savedAs.empty());

    ASSERT_TRUE(excel.OpenBook(missing, false));
    EXPECT_EQ(program->opened.size(), 1u);
    EXPECT_EQ(program->savedAs, std::vector<std::string>{missing.c_str()});
    EXPECT_EQ(excel.book.OlePropertyGet("Name").AsString(), "Book1");
    EXPECT_EQ(Content(missing), "new workbook");
}

TEST_F(VofficeTest, OpenBookWithDeleteFirstReplacesTheFileByANewBook)
{
    const AnsiString file = FileWith("report.xls", "old content");

    ASSERT_TRUE(excel.OpenBook(file, true));
    EXPECT_TRUE(program->opened.empty());
    EXPECT_EQ(program->savedAs, std::vector<std::string>{file.c_str()});
    EXPECT_EQ(Content(file), "new workbook");
}

TEST_F(VofficeTest, OpenBookTurnsAnAutomationErrorIntoFalseAndAMessage)
{
    const AnsiString file = FileWith("broken.xls", "x");

    EXPECT_FALSE(excel.OpenBook(file, false)); // no sink: nothing else happens
    Messages messages;
    excel.messageSink = &messages;
    EXPECT_FALSE(excel.OpenBook(file, false));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], std::string("[GC ERROR] {excel} Ошибка при открытии книги:") + file.c_str());

    // No program at all: the same.
    vExcel none;
    none.messageSink = &messages;
    EXPECT_FALSE(none.OpenBook(file, false));
    EXPECT_EQ(messages.texts.size(), 2u);
}

TEST_F(VofficeTest, FindObjectInCollectionMatchesTheOwnerKindAndTheNameExactly)
{
    excel.book = AddBook(program, L"Report");

    EXPECT_EQ(excel.FindObjectInCollection("excel", "Workbooks", "Report").OlePropertyGet("Name").AsString(),
              "Report");
    EXPECT_EQ(excel.FindObjectInCollection("book", "Worksheets", "Sheet2").OlePropertyGet("Name").AsString(),
              "Sheet2");
    const struct {
        const char* kind;
        const char* collection;
        const char* name;
    } nothing[] = {
        {"Book", "Worksheets", "Sheet2"}, // the kinds are compared exactly
        {"book", "Worksheets", "sheet2"}, // and so are the names
        {"excel", "Workbooks", "Missing"},
        {"table", "Workbooks", "Report"},
    };
    for (const auto& n : nothing) {
        SCOPED_TRACE(std::string(n.kind) + " " + n.name);
        EXPECT_TRUE(excel.FindObjectInCollection(n.kind, n.collection, n.name).IsEmpty());
    }
    // An unknown collection is the program's error, passed on.
    EXPECT_THROW(excel.FindObjectInCollection("book", "Charts", "x"), EOleSysError);
}

namespace {

struct Found {
    int row, column;
    std::string text;
    bool operator==(const Found&) const = default;
};

// Every answer of FindCell until the first false, and whether the search then starts again.
std::vector<Found> FindAll(vExcel& excel, const char* what, const char* range)
{
    std::vector<Found> all;
    kl text;
    int column = -1, row = -1;
    while (all.size() < 10 && excel.FindCell(what, &text, &column, &row, range))
        all.push_back({row, column, text.ToAnsiString().c_str()});
    return all;
}

} // namespace

TEST_F(VofficeTest, FindCellWalksTheMatchesInTheProgramsOrderThenEnds)
{
    sheet->cells = {{{1, 1}, "key one"}, {{2, 3}, "key two"}, {{4, 2}, "key three"}, {{3, 3}, "other"}};

    // By rows: the program starts after the range's first cell, so A1 comes last.
    const std::vector<Found> byRows{{2, 3, "key two"}, {4, 2, "key three"}, {1, 1, "key one"}};
    EXPECT_EQ(FindAll(excel, "key", "A1:D5"), byRows);
    EXPECT_TRUE(excel.searchPosition.IsNothing());
    EXPECT_TRUE(excel.searchRange.IsNothing());
    // The next call starts a new search.
    EXPECT_EQ(FindAll(excel, "key", "A1:D5"), byRows);

    // By columns the second match stands in an earlier row than the first: still not the end.
    sheet->byColumns = true;
    const std::vector<Found> byColumns{{4, 2, "key three"}, {2, 3, "key two"}, {1, 1, "key one"}};
    EXPECT_EQ(FindAll(excel, "key", "A1:D5"), byColumns);

    // One match: found once, then the search comes back to it and ends.
    EXPECT_EQ(FindAll(excel, "three", "A1:D5"), (std::vector<Found>{{4, 2, "key three"}}));
    EXPECT_EQ(excel.cell.OlePropertyGet("Row").AsInteger(), 4);
    // None.
    EXPECT_TRUE(FindAll(excel, "absent", "A1:D5").empty());
    // Only within the range.
    EXPECT_EQ(FindAll(excel, "key", "B2:D5").size(), 2u);
}

TEST_F(VofficeTest, AnAutomationErrorInTheMiddleOfASearchEndsIt)
{
    sheet->cells = {{{1, 1}, "key one"}, {{2, 3}, "key two"}, {{4, 2}, "key three"}};
    const std::vector<Found> byRows{{2, 3, "key two"}, {4, 2, "key three"}, {1, 1, "key one"}};
    // Each call of Row in turn is refused, wherever the search stands then: the error reaches the
    // caller and the next call starts a new search that gives every match once.
    for (int refused = 1; refused <= 12; ++refused) {
        SCOPED_TRACE(refused);
        sheet->rowCalls = 0;
        sheet->refusedRowCall = refused;
        bool raised = false;
        for (int call = 0; call < 10 && !raised; ++call) {
            try {
                excel.FindCell("key", nullptr, nullptr, nullptr, "A1:D5");
            } catch (const EOleException&) {
                raised = true;
            }
        }
        ASSERT_TRUE(raised);
        EXPECT_TRUE(excel.searchPosition.IsNothing());
        EXPECT_TRUE(excel.searchRange.IsNothing());
        EXPECT_EQ(FindAll(excel, "key", "A1:D5"), byRows);
    }
}

TEST_F(VofficeTest, FindCellGivesBackOnlyWhatItIsAskedFor)
{
    sheet->cells = {{{2, 2}, "x"}, {{3, 3}, "x"}};
    EXPECT_TRUE(excel.FindCell("x", nullptr, nullptr, nullptr, "A1:C3"));
    EXPECT_TRUE(excel.FindCell("x", nullptr, nullptr, nullptr, "A1:C3"));
    EXPECT_FALSE(excel.FindCell("x", nullptr, nullptr, nullptr, "A1:C3"));
}

// The same program in a process of its own, as a spreadsheet program runs: its application object is
// marshalled into a file that the test process unmarshals, and every call crosses the processes.
namespace {

const char serverTest[] = "VofficeServer.DISABLED_ServesItsApplicationObject";
const wchar_t serverFileVariable[] = L"QLVN_FAKE_SPREADSHEET";

} // namespace

// Run by the test below in a second process: serves until its application object's Quit.
TEST(VofficeServer, DISABLED_ServesItsApplicationObject)
{
    wchar_t file[MAX_PATH] = {};
    ASSERT_NE(GetEnvironmentVariableW(serverFileVariable, file, MAX_PATH), 0u);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        auto program = std::make_shared<Program>();
        const Variant application = NewProgram(program);
        IStream* stream = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
        ASSERT_EQ(CoMarshalInterface(stream, IID_IDispatch, application.Dispatch(), MSHCTX_LOCAL, nullptr,
                                     MSHLFLAGS_NORMAL),
                  S_OK);
        HGLOBAL memory = nullptr;
        GetHGlobalFromStream(stream, &memory);
        ULARGE_INTEGER size{};
        const LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_CUR, &size);
        {
            const std::wstring partial = std::wstring(file) + L".part";
            std::ofstream out(std::filesystem::path(partial), std::ios::binary);
            out.write(static_cast<const char*>(GlobalLock(memory)), std::streamsize(size.QuadPart));
            GlobalUnlock(memory);
            out.close();
            ASSERT_TRUE(MoveFileW(partial.c_str(), file));
        }
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        stream->Release();
    }
    CoUninitialize();
}

TEST_F(VofficeTest, AProgramInAnotherProcessThatAnswersNonsenseOrDiesGivesErrorsNotCrashes)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const AnsiString shared = folder.Name("server.bin");
    SetEnvironmentVariableW(serverFileVariable, WideString(shared).c_bstr());
    PROCESS_INFORMATION server{};
    ASSERT_TRUE(testsupport::StartOwnTest(serverTest, server));
    for (int i = 0; i < 600 && !FileExists(shared); ++i)
        Sleep(50);
    ASSERT_TRUE(FileExists(shared));
    {
        const std::string bytes = Content(shared);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        memcpy(GlobalLock(memory), bytes.data(), bytes.size());
        GlobalUnlock(memory);
        IStream* stream = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(memory, TRUE, &stream), S_OK);
        IDispatch* remote = nullptr;
        ASSERT_EQ(CoUnmarshalInterface(stream, IID_IDispatch, reinterpret_cast<void**>(&remote)), S_OK);
        stream->Release();

        vExcel other;
        other.excel = Variant(remote);
        remote->Release();
        Messages messages;
        other.messageSink = &messages;

        // Across the processes: the other program makes and saves the workbook.
        const AnsiString made = folder.Name("made.xls");
        EXPECT_TRUE(other.OpenBook(made, false));
        EXPECT_EQ(Content(made), "new workbook");
        // A workbook that is no object is no success.
        EXPECT_FALSE(other.OpenBook(FileWith("number.xls", "x"), false));
        // A count that is no number raises to the caller.
        EXPECT_THROW(other.FindObjectInCollection("excel", "Junk", "x"), EVariantError);
        // A member that fails inside the other program answers the call with an error, and the
        // program goes on serving.
        EXPECT_THROW(other.FindObjectInCollection("excel", "Faulty", "x"), EOleSysError);
        EXPECT_TRUE(other.OpenBook(made, false));
        // The program dies in the middle of a call: an error, and so are the calls after it.
        EXPECT_FALSE(other.OpenBook(FileWith("dies.xls", "x"), false));
        EXPECT_EQ(WaitForSingleObject(server.hProcess, 30000), WAIT_OBJECT_0);
        EXPECT_FALSE(other.OpenBook(made, false));
        EXPECT_THROW(other.FindObjectInCollection("excel", "Workbooks", "Book1"), EOleSysError);
        EXPECT_EQ(messages.texts.size(), 3u);
    }
    DWORD exitCode = 0;
    if (WaitForSingleObject(server.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(server.hProcess, 1);
    GetExitCodeProcess(server.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 3u);
    CloseHandle(server.hThread);
    CloseHandle(server.hProcess);
    CoUninitialize();
}
