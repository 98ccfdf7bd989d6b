/*
 * Checks how an image source turns a name into a picture, using a bitmap resource linked into the
 * program and .bmp files written on the spot. A name is matched against the images of a host
 * control, then against the cache, and after that loaded from a resource or from a file in the
 * source's folder. Draw and DrawHDC go through the same lookup and leave the size found in
 * LastWidth and LastHeight, or zero when nothing was found. Drawn pixels are read back from a
 * memory surface whose untouched pixels are expected to be white.
 */
#include "kelmlib/display/Vimagesource_win.h"

#include "kelmlib/display/DibSurface_win.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The program's own bitmap resource (Testimages.rc): 4 x 3, rows from the top.
const char* const resourceName = "VTESTIMAGE";
// Values are 0xRRGGBB. The bottom-left pixel, 0xFF00FF, occurs once, and it is the colour that the
// drawing test expects to be left out.
const uint32_t resourcePixels[3][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00},
                                       {0x00FFFF, 0x800000, 0x008000, 0x000080},
                                       {0xFF00FF, 0x0A141E, 0x28323C, 0x46505A}};

// A 24-bit bottom-up .bmp of width x height whose pixel (x, y) from the top is colour(x, y), 0xRRGGBB.
template <class Colour>
std::string BmpBytes(int width, int height, Colour colour)
{
    // Rows in a .bmp are padded to a multiple of four bytes. For width 5 the 15 bytes of pixels
    // become (15 + 3) / 4 * 4 = 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = uint32_t(stride * height);
    std::string b;
    // Appends the n lowest bytes of v, lowest first, as the format requires: le(24, 2) adds the
    // bytes 24 and 0.
    auto le = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b += char(v >> (8 * i));
    };
    // A file header of 14 bytes and an info header of 40 put the first pixel at byte 54. A 2 x 2
    // picture has a stride of 8, so its file is 54 + 16 = 70 bytes long.
    b += "BM";
    le(14 + 40 + pixelBytes, 4);
    le(0, 4);
    le(14 + 40, 4);
    le(40, 4);
    le(uint32_t(width), 4);
    // A positive height says that the rows are stored from the bottom up, which is why the loop
    // below starts at the last row.
    le(uint32_t(height), 4);
    le(1, 2);
    le(24, 2);
    le(0, 4);
    le(pixelBytes, 4);
    le(2835, 4);
    le(2835, 4);
    le(0, 4);
    le(0, 4);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            // The format stores blue first, then green, then red.
            b += char(c & 0xFF);
            b += char(c >> 8 & 0xFF);
            b += char(c >> 16 & 0xFF);
        }
        // Fills the row up to the stride. Nothing is added when the row already ends on a multiple
        // of four.
        b.append(size_t(stride - width * 3), '\0');
    }
    return b;
}

void WritePicture(const std::filesystem::path& path, const std::string& bytes)
{
    // Needed for names such as a/b.bmp, whose folder does not exist yet.
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps a byte of value 10 from being widened to a line break of two bytes. The
    // unnamed stream closes at the end of the statement, so the file is complete when the source
    // opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file picture of width x height in one colour.
std::string Plain(int width, int height, uint32_t colour)
{
    return BmpBytes(width, height, [colour](int, int) { return colour; });
}

// A source that finds resources in this program and files in a folder of its own.
struct Source {
    // Declared first, so it is destroyed after the source that reads from it.
    TempFolder folder;
    vNamedImageSource source;

    Source()
    {
        // The handle of the running program itself. It is not counted, so nobody has to release
        // it.
        source.Module = GetModuleHandleA(nullptr);
        source.Folder = AnsiString(folder.Path().string());
    }
    std::filesystem::path File(const std::string& leaf) const { return folder.Path() / leaf; }
};

} // namespace

TEST(ImageSource, ModuleIsTheModuleOfTheLibrarysCode)
{
    // The library is linked into this test program.
    vNamedImageSource source;
    EXPECT_EQ(source.Module, GetModuleHandleA(nullptr));
    EXPECT_TRUE(source.CacheFiles);
    EXPECT_TRUE(source.LookUpByName);
    EXPECT_EQ(source.HostControl, nullptr);
}

TEST(ImageSource, HostImagesByExactHintComeFirst)
{
    Source s;
    TPanel host(nullptr);
    // The host is the owner passed to the constructor of both children and deletes them in its own
    // destructor, hence no delete here.
    auto* other = new TPanel(&host); // not a TImage: never taken
    other->Hint = resourceName;
    other->Parent = &host;
    auto* hosted = new TImage(&host);
    hosted->Hint = resourceName;
    hosted->Parent = &host;
    // 7 x 5 differs from the resource's 4 x 3, so the size reported below tells which of the two
    // images was used.
    hosted->Picture->Bitmap->SetSize(7, 5);
    s.source.HostControl = &host;

    TImage* cached = s.source.LoadFromResourceName(resourceName); // in the cache, and a resource
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(s.source.GetImage(resourceName), hosted);
    // With the last argument true, Draw only measures, so it manages without a canvas.
    s.source.Draw(nullptr, 0, 0, resourceName, true);
    EXPECT_EQ(s.source.LastWidth, 7);
    EXPECT_EQ(s.source.LastHeight, 5);
    // The hint is compared exactly; the cache is not.
    EXPECT_EQ(s.source.GetImage("vtestimage"), cached);
    EXPECT_EQ(s.source.Images.Count, 1);
}

TEST(ImageSource, ResourceCachedByNameInAnyCase)
{
    Source s;
    TImage* first = s.source.GetImage(resourceName);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(s.source.Images.Count, 1);
    EXPECT_EQ(std::string(first->GetHint().c_str()), resourceName);
    EXPECT_EQ(s.source.GetImage("VTestImage"), first);
    EXPECT_EQ(s.source.GetImageFromAlredyLoaded(kl("vtestimage")), first);
    EXPECT_EQ(s.source.Images.Count, 1);

    // Without the lookup a name is loaded afresh each time. The pointer got earlier no longer
    // belongs to a cache entry, and the test uses it only as an address to compare.
    s.source.LookUpByName = false;
    TImage* again = s.source.GetImage(resourceName);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first); // loaded again, replacing the entry of the same name
    EXPECT_EQ(s.source.Images.Count, 1);
    EXPECT_EQ(s.source.Images.GetFirst()->Image, again);
}

TEST(ImageSource, ResourceBitmapIsTransparentAtItsBottomLeftColour)
{
    Source s;
    DibSurface surface(16, 8);
    s.source.DrawHDC(surface.Dc(), 3, 2, resourceName, false);
    EXPECT_EQ(s.source.LastWidth, 4);
    EXPECT_EQ(s.source.LastHeight, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // The pixel in the bottom-left colour is not drawn, so the white of the surface shows
            // there.
            const uint32_t wanted = resourcePixels[y][x] == 0xFF00FF ? 0xFFFFFF : resourcePixels[y][x];
            EXPECT_EQ(surface.Pixel(3 + x, 2 + y), wanted) << x << "," << y;
        }
    EXPECT_EQ(surface.Pixel(7, 2), 0xFFFFFFu);
}

TEST(ImageSource, MissingResourceGivesNullAndLeavesNothing)
{
    Source s;
    // A failed load is reported by null, not by an exception, and must not leave a half-made entry
    // in the cache.
    EXPECT_EQ(s.source.LoadFromResourceName("NOSUCHIMAGE"), nullptr);
    EXPECT_EQ(s.source.LoadFromResourceName(""), nullptr);
    EXPECT_EQ(s.source.Images.Count, 0);
    s.source.Module = nullptr; // the system's own module has no such bitmap either
    EXPECT_EQ(s.source.LoadFromResourceName(resourceName), nullptr);
    EXPECT_EQ(s.source.Images.Count, 0);
}

TEST(ImageSource, BitmapFromResourceName)
{
    TBitmap bitmap;
    bitmap.LoadFromResourceName(GetModuleHandleA(nullptr), resourceName);
    EXPECT_EQ(int(bitmap.Width), 4);
    EXPECT_EQ(int(bitmap.Height), 3);
    EXPECT_EQ(ColorToRGB(bitmap.Canvas->Pixels[1][1]), 0x000080u); // red 128, as TColor BGR
    // Unlike the image source, the bitmap class reports a missing resource by throwing.
    EXPECT_THROW(bitmap.LoadFromResourceName(GetModuleHandleA(nullptr), "NOSUCHIMAGE"), EResNotFound);
    EXPECT_EQ(int(bitmap.Width), 4); // left as it was
}

TEST(ImageSource, FileFromTheFolderCachedByPath)
{
    Source s;
    WritePicture(s.File("pic.bmp"), Plain(6, 2, 0x102030));
    TImage* image = s.source.GetImage("pic.bmp");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::string(image->GetHint().c_str()), "pic.bmp");
    // This is the size of the image control, not of the 6 x 2 picture inside it, so it must not be
    // used for layout.
    EXPECT_EQ(int(image->Width), 1);
    EXPECT_EQ(int(image->Height), 1);
    ASSERT_EQ(s.source.Images.Count, 1);
    // The cache entry is named by the full path, while the image's hint keeps the name that was
    // asked for.
    EXPECT_EQ(std::string(s.source.Images.GetFirst()->Name.c_str()),
              std::string(s.source.Folder.c_str()) + "\\pic.bmp");
    // With the file gone, the next call can succeed only through the cache, and the other spelling
    // shows that case is ignored there.
    std::filesystem::remove(s.File("pic.bmp"));
    EXPECT_EQ(s.source.GetImage("PIC.BMP"), image); // from the cache, by its path
    EXPECT_EQ(s.source.Images.Count, 1);
}

TEST(ImageSource, OnlyBareNamesWithAnExtensionAreLoadedFromFiles)
{
    Source s;
    const std::string picture = Plain(2, 2, 0x00FF00);
    // Each of these files exists where the name would lead if it were not refused.
    WritePicture(s.File("plain"), picture);
    WritePicture(s.File("dot."), picture);
    WritePicture(s.File("a/b.bmp"), picture);
    WritePicture(s.File("c..bmp"), picture);
    // Lies beside the folder, so the name going up through .. really leads to a file. Null for
    // that name therefore means refusal, not absence.
    WritePicture(s.folder.Path().parent_path() / (s.folder.Path().filename().string() + "-x.bmp"), picture);
    const std::string up = "..\\" + s.folder.Path().filename().string() + "-x.bmp";
    // The refused forms are a name without an extension or with an empty one, any path separator,
    // a drive or stream colon, and two dots in a row. The last entry is an ordinary name for which
    // no file was written.
    const std::string names[] = {"plain",          "dot.",   "a\\b.bmp",     "a/b.bmp", up,        "C:x.bmp",
                                 "\\\\srv\\x.bmp", "c..bmp", "x.bmp:stream", "",        "text.txt"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(s.source.GetImage(AnsiString(name)), nullptr);
        s.source.Draw(nullptr, 0, 0, AnsiString(name), true);
        EXPECT_EQ(s.source.LastWidth, 0);
        EXPECT_EQ(s.source.Images.Count, 0);
    }
    // This file is outside the temporary folder, so it is removed by hand. The checks above are
    // EXPECTs, which carry on after a failure, so a failed one does not skip this line.
    std::filesystem::remove(s.folder.Path().parent_path() / (s.folder.Path().filename().string() + "-x.bmp"));
}

TEST(ImageSource, WithoutFileCachingTheEarlierFileEntryGoes)
{
    Source s;
    WritePicture(s.File("a.bmp"), Plain(3, 3, 0xFF0000));
    WritePicture(s.File("b.bmp"), Plain(5, 4, 0x0000FF));
    ASSERT_NE(s.source.GetImage("a.bmp"), nullptr);
    s.source.CacheFiles = false;
    ASSERT_NE(s.source.GetImage("b.bmp"), nullptr);
    // Even with caching off, the latest file image stays in the list, where it takes the place of
    // the earlier file's entry. An image pointer from GetImage is therefore good only until the
    // next file is loaded.
    ASSERT_EQ(s.source.Images.Count, 1);
    EXPECT_EQ(std::string(s.source.Images.GetFirst()->Image->GetHint().c_str()), "b.bmp");
    // A file is still tried when it is not cached.
    s.source.Draw(nullptr, 0, 0, "a.bmp", true);
    EXPECT_EQ(s.source.LastWidth, 3);
    EXPECT_EQ(s.source.Images.Count, 1);
}

TEST(ImageSource, DrawMeasuresWithoutDrawingAndUnknownNamesGiveZero)
{
    Source s;
    WritePicture(s.File("red.bmp"), Plain(5, 4, 0xFF0000));
    DibSurface surface(16, 8);
    TCanvas canvas;
    canvas.Handle = surface.Dc();
    s.source.Draw(&canvas, 2, 1, "red.bmp", true);
    EXPECT_EQ(s.source.LastWidth, 5);
    EXPECT_EQ(s.source.LastHeight, 4);
    EXPECT_EQ(surface.Pixel(2, 1), 0xFFFFFFu);
    s.source.Draw(&canvas, 2, 1, "red.bmp", false);
    // The 5 x 4 picture at (2, 1) covers x 2 to 6 and y 1 to 4, so (6, 4) is its last pixel and
    // (7, 4) is already outside.
    EXPECT_EQ(surface.Pixel(2, 1), 0xFF0000u);
    EXPECT_EQ(surface.Pixel(6, 4), 0xFF0000u);
    EXPECT_EQ(surface.Pixel(7, 4), 0xFFFFFFu);
    for (bool onDc : {false, true}) {
        // Starting from 9 shows that the zeros are written by the call and not left over.
        s.source.LastWidth = s.source.LastHeight = 9;
        if (onDc)
            s.source.DrawHDC(surface.Dc(), 0, 0, "missing.bmp", false);
        else
            s.source.Draw(&canvas, 0, 0, "missing", false);
        EXPECT_EQ(s.source.LastWidth, 0);
        EXPECT_EQ(s.source.LastHeight, 0);
    }
    // The context belongs to the surface, so the canvas gives it up before its own destructor
    // runs.
    canvas.Handle = nullptr;
}

TEST(ImageSource, DrawHdcDrawsThePixelsAndLeavesTheContextAsItWas)
{
    Source s;
    // Each pixel gets a colour of its own, from 0x100140 at (0, 0) to 0x500340 at (4, 2), so a
    // flip, a shift or swapped channels would show.
    auto colour = [](int x, int y) { return uint32_t(0x100000 * (x + 1) + 0x000100 * (y + 1) + 0x40); };
    WritePicture(s.File("grid.bmp"), BmpBytes(5, 3, colour));
    DibSurface surface(16, 8);
    HDC dc = surface.Dc();
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN), brush = GetCurrentObject(dc, OBJ_BRUSH),
            font = GetCurrentObject(dc, OBJ_FONT);
    s.source.DrawHDC(dc, 4, 3, "grid.bmp", true);
    EXPECT_EQ(surface.Pixel(4, 3), 0xFFFFFFu);
    s.source.DrawHDC(dc, 4, 3, "grid.bmp", false);
    EXPECT_EQ(s.source.LastWidth, 5);
    EXPECT_EQ(s.source.LastHeight, 3);
    // The bottom-left pixel, 0x100340, is expected to be drawn too. The transparency applied to
    // resource bitmaps does not apply to pictures from files.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(surface.Pixel(4 + x, 3 + y), colour(x, y)) << x << "," << y;
    EXPECT_EQ(surface.Pixel(9, 3), 0xFFFFFFu);
    EXPECT_EQ(surface.Pixel(4, 6), 0xFFFFFFu);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
}

TEST(ImageSource, ImageWithoutOwner)
{
    // Without an owner nothing else deletes the image, so the test holds it in a unique_ptr.
    auto image = std::make_unique<TImage>(nullptr);
    image->SetBounds(0, 0, 1, 1);
    image->Hint = "x";
    image->Picture->Bitmap->SetSize(2, 2);
    EXPECT_EQ(int(image->Picture->Width), 2);
    EXPECT_EQ(image->Owner, nullptr);
}
