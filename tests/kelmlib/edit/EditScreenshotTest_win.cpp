// The edit engine painting C++ text into a window through the GDI driver: each kind of token shows
// in its rule's ink, what it painted is saved as a screenshot, and repainting holds no GDI object.
#include "kelmlib/display/Vcldriver_win.h"
#include "kelmlib/edit/Veditengine.h"

#include "kelmlib/display/DibSurface_win.h"
#include "support/GdiObjects_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Inks as the system's colour values (0x00BBGGRR).
constexpr uint32_t kKeywordInk = RGB(0, 0, 255);
constexpr uint32_t kCommentInk = RGB(0, 128, 0);
constexpr uint32_t kStringInk = RGB(255, 0, 0);
constexpr uint32_t kPlainInk = RGB(0, 0, 0);
constexpr uint32_t kPaper = RGB(255, 255, 255);

const char* const kText[] = {
    "// greeting",
    "int main(int count, char** names)",
    "{",
    "    char* text = \"hello\";",
    "    return count; // done",
    "}",
};

// A font of 12 points drawn without smoothing, so that glyphs show their ink unblended.
void MakeSharp(vFont& font, uint32_t ink, uint32_t paper)
{
    font.Size = 12;
    font.Height = vFontHeightFromSize(12, font.PixelsPerInch);
    font.Ink = ink;
    font.Paper = paper;
    VFontToVLOGFONT(&font, &font.Log);
    font.Log.lfQuality = NONANTIALIASED_QUALITY;
    font.CreateHandleFromLog();
}

template <class Rule>
Rule* AddRule(vEditEngine& engine, uint32_t ink)
{
    auto* rule = new Rule;
    MakeSharp(rule->RuleFont, ink, 0x80000000);
    engine.ColoringRules.Add(rule);
    return rule;
}

// The client area of a window as 0x00BBGGRR values, row by row from the top.
std::vector<uint32_t> ClientPixels(HWND window, int width, int height)
{
    DibSurface surface(width, height);
    HDC dc = GetDC(window);
    BitBlt(surface.Dc(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    std::vector<uint32_t> pixels = surface.Pixels();
    for (uint32_t& p : pixels)
        p = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    return pixels;
}

// The folder screenshots go to: the one the build names, else edit-screenshots in the build folder
// (the test program lies in its tests folder).
std::wstring ScreenshotsHere()
{
    std::wstring folder = ScreenshotFolder();
    if (!folder.empty())
        return folder;
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring program(path);
    for (int up = 0; up < 2; ++up) {
        const size_t slash = program.find_last_of(L"\\/");
        if (slash == std::wstring::npos)
            return L"";
        program.resize(slash);
    }
    return program + L"\\edit-screenshots";
}

class EditScreenshotTest : public testing::Test {
protected:
    ShownForm form{120, 120, 420, 200};
    VCLDisplayDriver driver;
    vEditEngine engine;
    HWND window = nullptr;
    int width = 0, height = 0;

    EditScreenshotTest()
    {
        window = form.Handle;
        RECT client{};
        GetClientRect(window, &client);
        width = client.right;
        height = client.bottom;

        // Bound to the engine's canvas set, as the edit component binds the driver it makes.
        driver.Common = &engine.CanvasSet;
        engine.Driver = &driver;
        engine.OwnsDriver = false;
        engine.VisualWidth = width;
        engine.VisualHeight = height;
        engine.GuiterWidth = 12;
        engine.CharWidths.SetSize(256);
        engine.PrevCursorPos = engine.CursorPos = {0, 0};
        MakeSharp(engine.Font, kPlainInk, kPaper);

        // Strings, comments, then keywords; the first rule that answers at a position wins.
        AddRule<vSBrColoringInfoHolder>(engine, kStringInk);
        AddRule<vELCommentColoringInfoHolder>(engine, kCommentInk);
        auto* words = AddRule<vWordsColoringInfoHolder>(engine, kKeywordInk);
        for (const char* word : {"int", "char", "return"})
            words->Words.Add(kl(word));
        words->Delimiters = kl(" ()*,;{}");

        for (const char* text : kText) {
            auto* line = new vEditLine;
            line->kl::operator=(kl(text));
            engine.Lines.Add(line);
        }
        engine.DoSyntaxHighLightAt(0, engine.Lines.Count - 1);
    }
    ~EditScreenshotTest() override { engine.Driver = nullptr; }

    void PaintOnce()
    {
        vPainter<vCustomDisplayDriver> painter(&driver, window);
        engine.Paint(false, false);
    }
};

TEST_F(EditScreenshotTest, TokensShowTheirRulesInks)
{
    PaintOnce();
    const std::vector<uint32_t> pixels = ClientPixels(window, width, height);
    // The window's picture reaches the screen once the thread's messages have been handled.
    PumpPending();
    RECT area{};
    GetClientRect(window, &area);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    SaveScreenshotIn(ScreenshotsHere(), "EditScreenshotTest.TokensShowTheirRulesInks", &area);

    struct Token {
        int line;
        const char* text;
        uint32_t ink;
    };
    const Token tokens[] = {
        {0, "// greeting", kCommentInk}, {1, "int", kKeywordInk},      {1, "main", kPlainInk},
        {1, "char", kKeywordInk},        {3, "\"hello\"", kStringInk}, {3, "text", kPlainInk},
        {4, "return", kKeywordInk},      {4, "// done", kCommentInk},
    };
    const uint32_t inks[] = {kKeywordInk, kCommentInk, kStringInk, kPlainInk};
    for (const Token& token : tokens) {
        vEditLine& line = *engine.Lines.GetAt(token.line);
        const std::string text(line.data);
        const size_t at = text.find(token.text);
        ASSERT_NE(at, std::string::npos) << token.text;
        // The line's own widths give the token's cell.
        {
            vPainter<vCustomDisplayDriver> painter(&driver, window);
            int32_t column = 0;
            engine.DrawLine(line, 0, line.LineY, 0x7FFFFFFF, column, token.line, true, false, false);
        }
        int32_t left = engine.GuiterWidth + 2;
        for (size_t i = 0; i < at; ++i)
            left += engine.CharWidths.data[i];
        int32_t right = left;
        for (size_t i = at; i < at + std::strlen(token.text); ++i)
            right += engine.CharWidths.data[i];
        ASSERT_LT(left, right);
        ASSERT_LE(right, width);

        std::map<uint32_t, int> seen;
        for (int y = line.LineY; y < line.LineY + line.LineHeight && y < height; ++y)
            for (int x = left; x < right; ++x)
                ++seen[pixels[size_t(y) * size_t(width) + size_t(x)]];
        EXPECT_GE(seen[token.ink], 3) << token.text;
        for (uint32_t other : inks)
            EXPECT_TRUE(other == token.ink || seen[other] == 0)
                << token.text << " shows ink " << std::hex << other;
        EXPECT_GT(seen[kPaper], 0) << token.text;
    }
}

TEST_F(EditScreenshotTest, RepaintingHoldsNoGdiObject)
{
    PaintOnce();
    const int before = LiveGdiObjects();
    for (int i = 0; i < 1000; ++i)
        PaintOnce();
    EXPECT_EQ(LiveGdiObjects(), before);
}

} // namespace
