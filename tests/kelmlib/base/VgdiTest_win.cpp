/*
 * Pins how the font, pen and brush wrappers keep their plain fields, the GDI record in Log and the
 * GDI object in Handle in step. Most tests set fields first, then assign or convert, and only then
 * look at Log and Handle. For fonts the check goes a full circle: fields fill the record, the
 * record makes the handle, and GDI is asked for the record behind that handle. Conversions differ
 * in what they rebuild, so the tests also check what must stay untouched. The tests share no
 * state, and the last one repeats the operations while watching the number of live GDI objects.
 */
#include "kelmlib/base/Vgdi_win.h"

#include "support/GdiObjects_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Names are compared as ANSI bytes, so the tests can use plain literals. The names used here are
// all ASCII and do not depend on the code page.
std::string Text(const kl& s)
{
    return s.ToAnsiString().str();
}

// GetObjectType gives 0 for a handle that GDI no longer knows, so this also tells a deleted font
// from a live one.
bool IsFont(void* h)
{
    return h && GetObjectType(h) == OBJ_FONT;
}

// The record GDI keeps for a font handle.
VLOGFONT Realised(void* h)
{
    VLOGFONT log;
    // Bytes that GetObjectA does not write must be zero, because SameRecord compares the whole
    // structure. If the call fails, the caller gets an all-zero record.
    std::memset(&log, 0, sizeof log);
    GetObjectA(h, sizeof log, &log);
    return log;
}

// A bytewise comparison, which includes the part of lfFaceName after its terminator. Two records
// with the same name but different leftovers there count as different, so both sides must be
// zero-filled before the name is copied in.
bool SameRecord(const VLOGFONT& a, const VLOGFONT& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(VgdiFont, DefaultFontHoldsItsRecordAndHandle)
{
    vFont font;
    EXPECT_EQ(Text(font.Name), "Tahoma");
    // The height follows from size and resolution: 8 * 99 / 72 = 11 exactly, negated because GDI
    // reads a negative lfHeight as character height rather than cell height.
    EXPECT_EQ(font.Height, -11);
    EXPECT_EQ(font.Size, 8);
    EXPECT_EQ(font.PixelsPerInch, 99);
    EXPECT_EQ(font.Ink, 0u);
    EXPECT_EQ(font.Paper, 0x80000000u);
    EXPECT_TRUE(font.Style.IsEmpty());
    EXPECT_EQ(font.Log.lfHeight, -11);
    EXPECT_EQ(font.Log.lfWeight, 400);
    EXPECT_EQ(font.Log.lfCharSet, 1);
    EXPECT_EQ(font.Log.lfPitchAndFamily, 0);
    EXPECT_STREQ(font.Log.lfFaceName, "Tahoma");
    EXPECT_EQ(font.Log.lfWidth, 0);
    EXPECT_EQ(font.Log.lfQuality, 0);
    ASSERT_TRUE(IsFont(font.Handle));
    // Comparing with GDI's own copy shows that the handle was made from Log, not just that some
    // font exists.
    EXPECT_TRUE(SameRecord(Realised(font.Handle), font.Log));
}

TEST(VgdiFont, HeightFromSizeTruncatesTowardZero)
{
    // Expected heights are -(size * ppi) / 72 with the fraction dropped. 12 at 99 gives -1188 / 72
    // = -16.5, so -16; a formula that rounds to nearest, as MulDiv does, would give -17.
    struct Case {
        int32_t size, ppi, height;
    } cases[] = {
        {10, 99, -13}, // -990 / 72 = -13.75
        {9, 96, -12},  {8, 99, -11}, {12, 99, -16},
        {7, 72, -7},   {1, 71, 0}, // -0.986: no rounding away from zero
        {-10, 99, 13},             // a negative size gives a positive height, truncated the same way
        {0, 99, 0},
    };
    for (const Case& c : cases) {
        vFont source;
        source.Size = c.size;
        source.PixelsPerInch = c.ppi;
        source.Height = 12345; // never taken from the source
        vFont target;
        // Assignment works out the height again from the size and resolution just copied, so the
        // 12345 must vanish from both the field and the record.
        target = source;
        EXPECT_EQ(target.Height, c.height) << c.size << " pt at " << c.ppi;
        EXPECT_EQ(target.Log.lfHeight, c.height) << c.size << " pt at " << c.ppi;
        ASSERT_TRUE(IsFont(target.Handle));
        // The handle is made from the record: GDI gives the same height back.
        EXPECT_EQ(Realised(target.Handle).lfHeight, c.height) << c.size << " pt at " << c.ppi;
    }
}

TEST(VgdiFont, AssignmentTakesTheSourceResolution)
{
    vFont source;
    source.Name = kl("Arial");
    source.Size = 10;
    source.PixelsPerInch = 120;
    source.Ink = 0x123456;
    source.Paper = 0x00FF00;
    source.Charset = 204;
    source.Pitch = FIXED_PITCH | FF_MODERN;
    source.Style.Include(fsBold).Include(fsStrikeOut);
    vFont target;
    // The target starts at another resolution, so the check after the assignment cannot pass by
    // accident. With 99 kept, 10 points would give -13 instead of -16.
    ASSERT_EQ(target.PixelsPerInch, 99);
    target = source;
    EXPECT_EQ(target.PixelsPerInch, 120);
    EXPECT_EQ(target.Height, -16); // -1200 / 72 = -16.67
    EXPECT_EQ(Text(target.Name), "Arial");
    EXPECT_EQ(target.Ink, 0x123456u);
    EXPECT_EQ(target.Paper, 0x00FF00u);
    EXPECT_EQ(target.Log.lfCharSet, 204);
    EXPECT_EQ(target.Log.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
    // Bold in the style set becomes weight 700 in the record; without it the weight is 400.
    EXPECT_EQ(target.Log.lfWeight, 700);
    EXPECT_EQ(target.Log.lfStrikeOut, 1);
    EXPECT_EQ(target.Log.lfItalic, 0);
    EXPECT_STREQ(target.Log.lfFaceName, "Arial");
    // Both objects delete their own handle at the end, so a shared one would be deleted twice.
    EXPECT_NE(target.Handle, source.Handle);
    EXPECT_TRUE(SameRecord(Realised(target.Handle), target.Log));
}

TEST(VgdiFont, CopiesAndSelfAssignmentOwnTheirHandles)
{
    vFont font;
    font.Name = kl("Courier New");
    font.Size = 14;
    // Self-assignment is also the way to bring Log and Handle up to date after fields were set. It
    // must not lose the name or the size while replacing the handle.
    font = font;
    EXPECT_EQ(Text(font.Name), "Courier New");
    EXPECT_EQ(font.Size, 14);
    // 14 * 99 / 72 = 19.25, truncated to 19.
    EXPECT_EQ(font.Height, -19);
    ASSERT_TRUE(IsFont(font.Handle));
    EXPECT_STREQ(Realised(font.Handle).lfFaceName, "Courier New");

    // Kept as a raw value so that GDI can be asked about it after the copy has gone out of scope.
    void* original = font.Handle;
    {
        vFont copy(font);
        EXPECT_NE(copy.Handle, original);
        EXPECT_EQ(Text(copy.Name), "Courier New");
    }
    // The copy's end did not take our handle with it.
    EXPECT_TRUE(IsFont(original));
}

TEST(VgdiFont, RecordFromFontCapsTheFaceName)
{
    vFont font;
    std::string forty(40, 'x');
    // The letters run through the alphabet, so a name that starts at the wrong offset or is cut at
    // the wrong place shows up; 40 equal letters would hide the offset.
    for (size_t i = 0; i < forty.size(); ++i)
        forty[i] = char('a' + i % 26);
    font.Name = kl(forty.c_str());
    VLOGFONT log;
    // Filled with a nonzero pattern, so the zeros expected below can only come from the conversion
    // and not from the memory's earlier content.
    std::memset(&log, 0x55, sizeof log);
    VFontToVLOGFONT(&font, &log);
    // lfFaceName has 32 bytes and the last is needed for the terminator, which leaves 31 of the 40
    // characters.
    EXPECT_EQ(std::string(log.lfFaceName), forty.substr(0, 31));
    EXPECT_EQ(log.lfFaceName[31], 0);
    // Everything the font does not set is zero.
    EXPECT_EQ(log.lfWidth, 0);
    EXPECT_EQ(log.lfEscapement, 0);
    EXPECT_EQ(log.lfOutPrecision, 0);

    // The record still holds the long name from the first call, so an empty name must actively
    // overwrite it.
    font.Name = kl("");
    VFontToVLOGFONT(&font, &log);
    EXPECT_EQ(log.lfFaceName[0], 0);
}

TEST(VgdiFont, FontFromRecord)
{
    // Bold begins at exactly 700: 699 is not bold. Weights in between are not kept, since the font
    // has only the bold flag to hold them.
    struct Case {
        LONG weight;
        bool bold;
    } cases[] = {{600, false}, {699, false}, {700, true}, {900, true}, {0, false}};
    for (const Case& c : cases) {
        vFont font;
        // Flags set beforehand show that the record replaces the style. Underline must go because
        // the record has none, and bold must go for weights below 700.
        font.Style.Include(fsBold).Include(fsUnderline);
        VLOGFONT log;
        std::memset(&log, 0, sizeof log);
        log.lfHeight = -40;
        log.lfWeight = c.weight;
        // Any nonzero byte counts as italic. The rebuilt record then carries 1, not the 0xFF that
        // came in.
        log.lfItalic = 0xFF;
        log.lfCharSet = 204;
        log.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        std::strcpy(log.lfFaceName, "Verdana");
        VLOGFONTToVFont(&log, &font, true);
        EXPECT_EQ(font.Style.Contains(fsBold), c.bold) << c.weight;
        EXPECT_TRUE(font.Style.Contains(fsItalic));
        EXPECT_FALSE(font.Style.Contains(fsUnderline));
        EXPECT_EQ(font.Height, -40);
        EXPECT_EQ(font.Size, 8); // the size is not worked out from the height
        EXPECT_EQ(font.PixelsPerInch, 99);
        EXPECT_EQ(Text(font.Name), "Verdana");
        EXPECT_EQ(font.Charset, 204);
        EXPECT_EQ(font.Pitch, VARIABLE_PITCH | FF_SWISS);
        // Rebuilt: the record is the font's own (weight 700 or 400), and so is the handle.
        EXPECT_EQ(font.Log.lfWeight, c.bold ? 700 : 400) << c.weight;
        EXPECT_EQ(font.Log.lfItalic, 1);
        EXPECT_EQ(font.Log.lfHeight, -40);
        EXPECT_TRUE(SameRecord(Realised(font.Handle), font.Log));
    }
}

TEST(VgdiFont, FontFromRecordWithoutRebuildKeepsLogAndHandle)
{
    vFont font;
    // Log and Handle are saved first because, with the last argument false, only the plain fields
    // may follow the record. Log and fields then disagree until something rebuilds the record.
    VLOGFONT before = font.Log;
    void* handle = font.Handle;
    VLOGFONT log = before;
    log.lfHeight = -30;
    std::strcpy(log.lfFaceName, "Arial");
    VLOGFONTToVFont(&log, &font, false);
    EXPECT_EQ(font.Height, -30);
    EXPECT_EQ(Text(font.Name), "Arial");
    EXPECT_TRUE(SameRecord(font.Log, before));
    EXPECT_EQ(font.Handle, handle);
}

TEST(VgdiFont, FontFromRecordWithAFullFaceName)
{
    // 32 characters and no zero: the name stops at the record's end.
    VLOGFONT log;
    std::memset(&log, 0, sizeof log);
    // lfFaceName is the last member of the record, so reading on for a terminator would leave the
    // structure. The conversion has to stop after 32 characters by itself.
    std::memset(log.lfFaceName, 'Q', sizeof log.lfFaceName);
    vFont font;
    VLOGFONTToVFont(&log, &font, true);
    // The font's name can hold all 32 characters, but the rebuilt record keeps 31 because it must
    // end in a zero.
    EXPECT_EQ(Text(font.Name), std::string(32, 'Q'));
    EXPECT_EQ(std::string(font.Log.lfFaceName), std::string(31, 'Q'));
}

TEST(VgdiFont, FastAssignCopiesOnlyColoursAndRecord)
{
    vFont source;
    source.Name = kl("Arial");
    source.Size = 20;
    source.Ink = 0xFF;
    source.Paper = 0xFF00;
    source = source; // its Log now says Arial, 20 points
    vFont target;
    void* handle = target.Handle;
    // After this call the target's Log describes Arial while its name, size and handle still
    // belong to Tahoma. Code that uses the handle sees no change until CreateHandleFromLog is
    // called.
    target.FastAssign(source);
    EXPECT_EQ(Text(target.Name), "Tahoma");
    EXPECT_EQ(target.Size, 8);
    EXPECT_EQ(target.Height, -11);
    EXPECT_EQ(target.Handle, handle);
    EXPECT_EQ(target.Ink, 0xFFu);
    EXPECT_EQ(target.Paper, 0xFF00u);
    EXPECT_TRUE(SameRecord(target.Log, source.Log));
    EXPECT_STREQ(Realised(target.Handle).lfFaceName, "Tahoma");
    // Builds from Log alone and does not refill it from the fields; otherwise the font would be
    // Tahoma again.
    target.CreateHandleFromLog();
    EXPECT_STREQ(Realised(target.Handle).lfFaceName, "Arial");
}

TEST(VgdiFont, OrderedBySizeAlone)
{
    vFont a, b;
    a.Name = kl("Arial");
    b.Name = kl("Verdana");
    // Different names do not count, so neither operator holds for equal sizes. That means equal
    // rank, not equal fonts.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a > b);
    b.Size = 9;
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    // The comparison is signed: -1 sorts below 9, where an unsigned one would put it above.
    a.Size = -1;
    EXPECT_TRUE(a < b);
}

TEST(VgdiFont, DeleteHandleLeavesNone)
{
    vFont font;
    void* handle = font.Handle;
    font.DeleteHandle();
    EXPECT_EQ(font.Handle, nullptr);
    EXPECT_FALSE(IsFont(handle));
    // A second delete with no handle left must do nothing, and Log must outlive both so that the
    // next line can make the font again.
    font.DeleteHandle();
    font.CreateHandleFromLog();
    EXPECT_TRUE(IsFont(font.Handle));
}

TEST(VgdiPen, DefaultsAndRecord)
{
    vPen pen;
    EXPECT_EQ(pen.Color, 0u);
    EXPECT_EQ(pen.Mode, 4);
    EXPECT_EQ(pen.Style, 0);
    EXPECT_EQ(pen.Width, 1);
    EXPECT_EQ(pen.Log.lopnStyle, 0u);
    EXPECT_EQ(pen.Log.lopnWidth.x, 1);
    EXPECT_EQ(pen.Log.lopnWidth.y, 1);
    ASSERT_TRUE(pen.Handle);
    EXPECT_EQ(GetObjectType(pen.Handle), DWORD(OBJ_PEN));

    // Only the conversion is tried with this style; it is not a style GDI could make a pen from.
    pen.Style = -1;
    pen.Width = 3;
    pen.Color = 0x0000FF;
    VLOGPEN log;
    VPenToVLOGPEN(&pen, &log);
    EXPECT_EQ(log.lopnStyle, 0xFFFFFFFFu); // sign-extended
    EXPECT_EQ(log.lopnWidth.x, 3);
    // The pen has one width and the conversion writes it to both x and y, although GDI itself
    // reads only x.
    EXPECT_EQ(log.lopnWidth.y, 3);
    EXPECT_EQ(log.lopnColor, 0x0000FFu);
}

TEST(VgdiPen, AssignmentCopiesAndRebuilds)
{
    vPen source;
    source.Color = 0x00FF00;
    source.Mode = 9;
    source.Style = PS_DOT;
    // A dotted pen needs width 1: for anything wider CreatePen falls back to a solid one, and the
    // style read back below would no longer be PS_DOT.
    source.Width = 1;
    vPen target;
    target = source;
    EXPECT_EQ(target.Color, 0x00FF00u);
    EXPECT_EQ(target.Mode, 9);
    EXPECT_EQ(target.Style, PS_DOT);
    EXPECT_EQ(target.Log.lopnStyle, UINT(PS_DOT));
    EXPECT_NE(target.Handle, source.Handle);
    VLOGPEN realised;
    // The returned byte count is asserted first, since realised is uninitialised and means nothing
    // if GDI did not fill it.
    ASSERT_EQ(GetObjectA(target.Handle, sizeof realised, &realised), int(sizeof realised));
    EXPECT_EQ(realised.lopnColor, 0x00FF00u);
    EXPECT_EQ(realised.lopnStyle, UINT(PS_DOT));
}

TEST(VgdiPen, PenFromRecordLeavesModeLogAndHandle)
{
    vPen pen;
    VLOGPEN before = pen.Log;
    void* handle = pen.Handle;
    // The style has bits above the low byte and y differs from x, so the checks show what is
    // dropped: 0x1203 becomes 0x03, and the width is 7, not 99.
    VLOGPEN log = {UINT(0x1203), {7, 99}, 0x00ABCDEF};
    VLOGPENToVPen(&log, &pen);
    EXPECT_EQ(pen.Style, 0x03); // the low byte
    EXPECT_EQ(pen.Width, 7);
    EXPECT_EQ(pen.Color, 0x00ABCDEFu);
    EXPECT_EQ(pen.Mode, 4);
    EXPECT_EQ(pen.Handle, handle);
    EXPECT_EQ(std::memcmp(&pen.Log, &before, sizeof before), 0);
}

TEST(VgdiBrush, DefaultsAssignmentAndRecord)
{
    vBrush brush;
    EXPECT_EQ(brush.Color, 0u);
    EXPECT_EQ(brush.Style, 0);
    EXPECT_EQ(brush.Log.lbStyle, UINT(BS_SOLID));
    EXPECT_EQ(brush.Log.lbHatch, 0u);
    ASSERT_TRUE(brush.Handle);
    EXPECT_EQ(GetObjectType(brush.Handle), DWORD(OBJ_BRUSH));

    vBrush source;
    source.Color = 0x112233;
    source.Style = BS_NULL;
    brush = source;
    EXPECT_EQ(brush.Color, 0x112233u);
    EXPECT_EQ(brush.Log.lbStyle, UINT(BS_NULL));
    EXPECT_EQ(brush.Log.lbColor, 0x112233u);

    // The style is signed and is widened with its sign: -2 becomes 0xFFFFFFFE.
    source.Style = -2;
    VLOGBRUSH log;
    VBrushToVLOGBRUSH(&source, &log);
    EXPECT_EQ(log.lbStyle, 0xFFFFFFFEu);
    EXPECT_EQ(log.lbHatch, 0u);
}

TEST(VgdiBrush, BrushFromHatchedRecordIsReadyAtOnce)
{
    vBrush brush;
    void* old = brush.Handle;
    VLOGBRUSH log = {BS_HATCHED, 0x0000FF, HS_DIAGCROSS};
    // Unlike the font conversion there is no flag here, and unlike the pen conversion Log and
    // Handle are replaced at once. Style and colour are taken over; the hatch is not, so
    // Log.lbHatch is 0 despite HS_DIAGCROSS.
    VLOGBRUSHToVBrush(&log, &brush);
    EXPECT_EQ(brush.Style, BS_HATCHED);
    EXPECT_EQ(brush.Color, 0x0000FFu);
    EXPECT_EQ(brush.Log.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(brush.Log.lbHatch, 0u);
    ASSERT_TRUE(brush.Handle);
    EXPECT_NE(brush.Handle, old);
    VLOGBRUSH realised;
    ASSERT_EQ(GetObjectA(brush.Handle, sizeof realised, &realised), int(sizeof realised));
    EXPECT_EQ(realised.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(realised.lbColor, 0x0000FFu);
}

TEST(VgdiConversions, NullPointersChangeNothing)
{
    vFont font;
    vPen pen;
    vBrush brush;
    VLOGFONT fontLog;
    VLOGPEN penLog;
    VLOGBRUSH brushLog;
    // A recognisable pattern makes any write visible: an untouched 32-bit field reads 0x5A5A5A5A.
    std::memset(&fontLog, 0x5A, sizeof fontLog);
    std::memset(&penLog, 0x5A, sizeof penLog);
    std::memset(&brushLog, 0x5A, sizeof brushLog);
    const VLOGFONT fontLogBefore = fontLog;
    const VLOGFONT fontOwnBefore = font.Log;
    void* fontHandle = font.Handle;
    void* brushHandle = brush.Handle;

    // Each conversion is called once with a null source and once with a null target. Either must
    // return before touching the other side, which includes rebuilding handles.
    VFontToVLOGFONT(nullptr, &fontLog);
    VFontToVLOGFONT(&font, nullptr);
    VLOGFONTToVFont(nullptr, &font, true);
    VLOGFONTToVFont(&fontLog, nullptr, true);
    VPenToVLOGPEN(nullptr, &penLog);
    VPenToVLOGPEN(&pen, nullptr);
    VLOGPENToVPen(nullptr, &pen);
    VLOGPENToVPen(&penLog, nullptr);
    VBrushToVLOGBRUSH(nullptr, &brushLog);
    VBrushToVLOGBRUSH(&brush, nullptr);
    VLOGBRUSHToVBrush(nullptr, &brush);
    VLOGBRUSHToVBrush(&brushLog, nullptr);
    AssignVFont(font, nullptr);
    AssignTFont(nullptr, font);

    EXPECT_EQ(std::memcmp(&fontLog, &fontLogBefore, sizeof fontLog), 0);
    EXPECT_TRUE(SameRecord(font.Log, fontOwnBefore));
    EXPECT_EQ(font.Handle, fontHandle);
    EXPECT_EQ(Text(font.Name), "Tahoma");
    EXPECT_EQ(pen.Width, 1);
    EXPECT_EQ(penLog.lopnWidth.x, 0x5A5A5A5A);
    EXPECT_EQ(brush.Handle, brushHandle);
    EXPECT_EQ(brushLog.lbColor, 0x5A5A5A5Au);
}

TEST(VgdiClassLibrary, AssignVFontFromTFont)
{
    TFont source;
    source.Name = "Arial";
    source.Size = 12;
    source.Color = clRed;
    source.Charset = 204;
    source.Style = TFontStyles() << fsItalic << fsUnderline;
    vFont font;
    font.Paper = 0x00FFFF;
    // Bold is set only to be removed: the class library font's style replaces this one and is not
    // merged with it. Paper has no counterpart in TFont and has to survive.
    font.Style.Include(fsBold);
    AssignVFont(font, &source);
    EXPECT_EQ(Text(font.Name), "Arial");
    EXPECT_EQ(font.Size, 12);
    EXPECT_EQ(font.Height, -16); // at the vFont's 99 pixels per inch, not the TFont's
    EXPECT_EQ(font.PixelsPerInch, 99);
    EXPECT_EQ(font.Paper, 0x00FFFFu);
    EXPECT_EQ(font.Ink, uint32_t(clRed));
    EXPECT_EQ(font.Charset, 204);
    EXPECT_FALSE(font.Style.Contains(fsBold));
    EXPECT_TRUE(font.Style.Contains(fsItalic));
    EXPECT_TRUE(font.Style.Contains(fsUnderline));
    EXPECT_EQ(font.Log.lfHeight, -16);
    EXPECT_EQ(font.Log.lfWeight, 400);
    EXPECT_TRUE(SameRecord(Realised(font.Handle), font.Log));

    // A system colour is stored as it is.
    source.Color = clWindowText;
    AssignVFont(font, &source);
    EXPECT_EQ(font.Ink, 0x80000008u);
}

TEST(VgdiClassLibrary, AssignTFontFromVFont)
{
    vFont font;
    font.Name = kl("Verdana");
    font.Size = 15;
    font.Ink = 0x00FF00;
    font.Charset = 238;
    font.Style.Include(fsBold).Include(fsStrikeOut);
    TFont target;
    // Italic must be cleared by the assignment, since the vFont does not have it.
    target.Style = TFontStyles() << fsItalic;
    AssignTFont(&target, font);
    EXPECT_EQ(AnsiString(target.Name).str(), "Verdana");
    EXPECT_EQ(int(target.Size), 15);
    EXPECT_EQ(TColor(target.Color), TColor(0x00FF00));
    EXPECT_EQ(TFontCharset(target.Charset), 238);
    TFontStyles styles = target.Style;
    EXPECT_TRUE(styles.Contains(fsBold));
    EXPECT_FALSE(styles.Contains(fsItalic));
    EXPECT_FALSE(styles.Contains(fsUnderline));
    EXPECT_TRUE(styles.Contains(fsStrikeOut));
}

// Pitches are kept in the record's numbering: the class library's fixed pitch reaches GDI as fixed,
// and comes back to the class library as fixed.
TEST(VgdiClassLibrary, PitchRoundTrip)
{
    // The two numberings are crossed: fpVariable is 1 and fpFixed 2, while FIXED_PITCH is 1 and
    // VARIABLE_PITCH 2. A plain cast would turn fixed into variable and back, and the round trip
    // alone would not notice, so the record is checked as well.
    struct Case {
        TFontPitch pitch;
        BYTE record;
    } cases[] = {
        {fpDefault, DEFAULT_PITCH},
        {fpVariable, VARIABLE_PITCH},
        {fpFixed, FIXED_PITCH},
    };
    for (const Case& c : cases) {
        TFont source;
        source.Pitch = c.pitch;
        vFont font;
        AssignVFont(font, &source);
        EXPECT_EQ(font.Log.lfPitchAndFamily, c.record) << int(c.pitch);
        EXPECT_EQ(Realised(font.Handle).lfPitchAndFamily, c.record) << int(c.pitch);
        TFont back;
        // Starts from a pitch other than the expected one, so the check fails if AssignTFont
        // leaves the pitch alone.
        back.Pitch = c.pitch == fpFixed ? fpVariable : fpFixed;
        AssignTFont(&back, font);
        EXPECT_EQ(TFontPitch(back.Pitch), c.pitch);
    }
    // A record's pitch with its family bits reaches the class library as the pitch alone.
    struct RecordCase {
        // The pitch sits in the low two bits and the family above them: FIXED_PITCH | FF_MODERN is
        // 0x31, and masking leaves 1. The value 3 matches neither fixed nor variable and ends up
        // as default.
        BYTE record;
        TFontPitch pitch;
    } records[] = {
        {FIXED_PITCH | FF_MODERN, fpFixed},
        {VARIABLE_PITCH | FF_ROMAN, fpVariable},
        {DEFAULT_PITCH | FF_SWISS, fpDefault},
        {3, fpDefault},
    };
    for (const RecordCase& c : records) {
        VLOGFONT log;
        std::memset(&log, 0, sizeof log);
        log.lfPitchAndFamily = c.record;
        vFont font;
        VLOGFONTToVFont(&log, &font, true);
        EXPECT_EQ(font.Log.lfPitchAndFamily, c.record);
        TFont target;
        AssignTFont(&target, font);
        EXPECT_EQ(TFontPitch(target.Pitch), c.pitch) << int(c.record);
    }
}

TEST(VgdiLeaks, TenThousandCyclesLeaveNoGdiObject)
{
    TFont classFont;
    classFont.Size = 11;
    VLOGBRUSH hatched = {BS_HATCHED, 0xFF, HS_CROSS};
    VLOGFONT record;
    std::memset(&record, 0, sizeof record);
    record.lfHeight = -20;
    {
        // Whatever GDI sets up on first use is not counted as ours.
        vFont f;
        vPen p;
        vBrush b;
    }
    // Taken after the warm-up objects are gone and after classFont is set up, so later growth
    // comes from the loop.
    const int start = LiveGdiObjects();
    for (int i = 0; i < 10000; ++i) {
        // Every cycle goes through construction, assignment, self-assignment, copying and each
        // rebuilding conversion. Losing just one handle per cycle would add up to 10000.
        vFont a, b;
        b.Size = 8 + i % 5;
        a = b;
        a = a;
        vFont c(a);
        AssignVFont(c, &classFont);
        VLOGFONTToVFont(&record, &c, true);
        c.FastAssign(b);
        c.CreateHandleFromLog();

        vPen p, q;
        q.Color = uint32_t(i);
        p = q;
        vPen r(p);

        vBrush x, y;
        y.Color = uint32_t(i);
        x = y;
        VLOGBRUSHToVBrush(&hatched, &x);
        vBrush z(x);
        // Running out of GDI objects shows up as a null handle, so the loop stops at the first
        // cycle where that happens.
        ASSERT_TRUE(c.Handle && r.Handle && z.Handle) << "cycle " << i;
    }
    EXPECT_EQ(LiveGdiObjects(), start);
}
