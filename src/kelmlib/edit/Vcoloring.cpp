// Syntax colouring: the rules, the colouring of a line into appearance records, and what the records
// do to the drawing state while a line is drawn (with the stack of nested highlights).
#include "kelmlib/edit/Vcoloring.h"

#include "kelmlib/edit/Veditengine.h"

#include <cstdint>
#include <cstring>

namespace {

// The characters of a text before its terminating zero.
int32_t Length(const kl& text)
{
    return text.data && text.count > 0 ? text.count - 1 : 0;
}

// c is one of the text's characters (its terminating zero is none of them).
bool OneOf(const kl& set, char c)
{
    const int32_t n = Length(set);
    return n > 0 && std::memchr(set.data, c, size_t(n)) != nullptr;
}

// The saved drawing state of the innermost highlight (depth d > 0), or of the entry d names.
vFont& Slot(vEditEngine& e, int32_t index)
{
    return e.SavedFonts[index < 0 ? 0 : index > 3 ? 3 : index];
}

// Bold or not, the font's record and handle made again.
void SetBold(vFont& font, bool on)
{
    if (on)
        font.Style.Include(fsBold);
    else
        font.Style.Exclude(fsBold);
    VFontToVLOGFONT(&font, &font.Log);
    font.CreateHandleFromLog();
}

void SetSize(vFont& font, int32_t size)
{
    font.Size = size;
    font.Height = vFontHeightFromSize(size, font.PixelsPerInch);
    VFontToVLOGFONT(&font, &font.Log);
    font.CreateHandleFromLog();
}

} // namespace

bool vCustomColoringInfoHolder::IsNeedHighLightAt(int32_t, kl&, int32_t&, int32_t&)
{
    return false;
}

bool vSBrColoringInfoHolder::IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end)
{
    // The last character of a line never opens a string.
    if (pos < 0 || !line.data || pos >= line.count - 2)
        return false;
    const char c = line.data[pos];
    if (c != OpenChar && c != CloseChar)
        return false;
    // Either quote closes it, whatever the rule's own characters are.
    int32_t right = -1;
    line.GetQuoteBounds(nullptr, &right, pos + 1);
    start = pos;
    end = right >= 0 ? right + 1 : line.count - 1;
    return true;
}

bool vSymbolColoringInfoHolder::IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end)
{
    if (pos < 0 || pos >= Length(line) || !OneOf(Symbols, line.data[pos]))
        return false;
    start = pos;
    end = pos + 1;
    return true;
}

bool vELCommentColoringInfoHolder::IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end)
{
    if (pos < 0 || !line.data || pos >= line.count - 2 || line.data[pos] != '/' || line.data[pos + 1] != '/')
        return false;
    start = pos;
    end = line.count - 1;
    return true;
}

// The first word whose text stands at pos decides, so that a word listed before a longer one that
// begins with it hides the longer one. An empty entry would match everywhere: it never matches.
bool vWordsColoringInfoHolder::IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end)
{
    const int32_t length = Length(line);
    if (pos < 0 || pos >= length)
        return false;
    for (int32_t w = 0; w < Words.count; ++w) {
        const kl& word = Words.data[w];
        const int32_t n = Length(word);
        if (n == 0 || word.data[0] != line.data[pos] || int64_t(pos) + n > length ||
            std::memcmp(line.data + pos, word.data, size_t(n)) != 0)
            continue;
        start = pos;
        end = pos + n;
        const bool leftBound = pos == 0 || OneOf(Delimiters, line.data[pos - 1]);
        const bool rightBound = end == length || OneOf(Delimiters, line.data[end]);
        return leftBound && rightBound;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------

// One pass over the line: each rule is asked at the position the scan stands on, and the scan goes on
// after the token it found, so that tokens never nest and the work grows with the line's length.
void vEditEngine::DoSyntaxHighLight(int32_t line)
{
    vEditLine* l = Lines.GetAt(line);
    if (!l)
        return;
    l->PackedAppear.SetSize(0);
    l->CharChanges.Resize(l->count > 0 ? l->count : 0);
    const int32_t length = Length(*l);
    if (length == 0)
        return;
    const int32_t rules =
        ColoringRules.Count < ColoringRules.Index.count ? ColoringRules.Count : ColoringRules.Index.count;
    int32_t pos = 0;
    while (pos < length && l->data[pos] != 0) {
        int32_t next = pos + 1;
        for (int32_t i = 0; i < rules; ++i) {
            int32_t start = pos, end = pos;
            if (!ColoringRules.Index.data[i]->IsNeedHighLightAt(pos, *l, start, end))
                continue;
            l->MarkAppearDiap(start, end, vacRuleFont, uint16_t(i + 1), false);
            // A rule that answers with an end behind the scan must not hold it up.
            if (end > pos)
                next = end;
            break;
        }
        pos = next;
    }
    l->PackAppear();
}

// Only lines of the text are coloured: a range reaching past it costs nothing for the lines it names
// that do not exist.
void vEditEngine::DoSyntaxHighLightAt(int32_t from, int32_t to)
{
    if (to >= Lines.Count)
        to = Lines.Count - 1;
    for (int32_t i = from < 0 ? 0 : from; i <= to; ++i)
        DoSyntaxHighLight(i);
}

// While a highlight is active, paper, ink, bold and size changes go to the state saved by the
// innermost highlight, so that they take effect when it ends. Colour indices that RegisterColors does
// not hold change nothing. The end records of italic and underline return to the plain font's.
void vEditEngine::ProcessAppearanceChange(vEditLine& line, int32_t pos)
{
    if (pos < 0 || pos >= line.CharChanges.count)
        return;
    ObjArray<VDOChange>& list = line.CharChanges.data[pos];
    for (int32_t r = 0; r < list.count; ++r) {
        const VDOChange change = list.data[r];
        const bool isEnd = (change.Code & vAppearEnd) != 0;
        const int32_t v = change.Code & ~vAppearEnd;
        const int32_t d = SavedFontDepth;
        vDisplayDriver<TCanvas>* driver = Driver;
        switch (change.Operation) {
        case vacRuleFont:
            if (!isEnd)
                ChangeFont(change.Code);
            else if (d > 0)
                ChangeFont(0);
            else if (driver) {
                driver->ApplyFont(Font);
                driver->SetBrushColorAsFontPaper();
            }
            break;
        case vacPaper: {
            if (v < 1 || v > RegisterColors.count)
                break;
            const uint32_t paper = RegisterColors.data[v - 1];
            if (d > 0)
                Slot(*this, d - 1).Paper = paper;
            else if (driver)
                driver->ChangeFontPaper(paper);
            if (driver)
                driver->SetBrushColorAsFontPaper();
            break;
        }
        case vacInk: {
            if (!isEnd && (v < 1 || v > RegisterColors.count))
                break;
            const uint32_t ink = isEnd ? Font.Ink : RegisterColors.data[v - 1];
            if (d > 0)
                Slot(*this, d - 1).Ink = ink;
            else if (driver)
                driver->ChangeFontInk(ink);
            break;
        }
        case vacBold:
        case vacDriverBold: {
            const bool on = isEnd ? Font.Style.Contains(fsBold) : v != 0;
            if (d > 0 && change.Operation == vacBold)
                SetBold(Slot(*this, d - 1), on);
            else if (driver)
                driver->ChangeFontBold(on);
            break;
        }
        case vacItalic:
            if (driver)
                driver->ChangeFontItalic(isEnd ? Font.Style.Contains(fsItalic) : v != 0);
            break;
        case vacUnderline:
            if (driver)
                driver->ChangeFontUnderline(isEnd ? Font.Style.Contains(fsUnderline) : v != 0);
            break;
        case vacHighlight:
            ChangeHightLight(change.Code);
            break;
        case vacHighlightPop:
            RestoreHightLight(false);
            break;
        case vacSize:
        case vacDriverSize: {
            const int32_t size = isEnd ? Font.Size : v;
            if (d > 0 && change.Operation == vacSize)
                SetSize(Slot(*this, d - 1), size);
            else if (driver)
                driver->ChangeFontSize(size);
            break;
        }
        default: // vacNone, vacNoEffect and any higher value
            break;
        }
    }
}

// The stack holds four saved drawing states: a fifth nested start record changes nothing.
void vEditEngine::ChangeHightLight(uint16_t code)
{
    const int32_t v = code & ~vAppearEnd;
    if (code & vAppearEnd) {
        RestoreHightLight(v != ActiveHighlight);
        return;
    }
    if (SavedFontDepth >= 4)
        return;
    ++SavedFontDepth;
    // A highlight that loses to the active one stays counted, so that its end record pops it.
    const int32_t a = ActiveHighlight;
    if (a != 0 && (HigherCodeWins ? a > v : a < v))
        return;
    ActiveHighlight = v;
    vFont& slot = Slot(*this, SavedFontDepth - 1);
    slot.Paper = 0;
    if (Driver)
        Driver->CopyFontTo(slot);
    // Only the colours of the highlight font are used; face, size and style stay.
    const vFont& f = HighlightFont(uint16_t(v));
    if (Driver) {
        Driver->ChangeFontPaper(f.Paper);
        Driver->SetBrushColorAsFontPaper();
        Driver->ChangeFontInk(f.Ink);
    }
}

// A pop of an empty stack does nothing.
void vEditEngine::RestoreHightLight(bool keepIfNested)
{
    if (SavedFontDepth <= 0)
        return;
    --SavedFontDepth;
    // An inner highlight ended that is not the one last applied: the drawing state stays.
    if (SavedFontDepth > 0 && keepIfNested)
        return;
    if (SavedFontDepth == 0)
        ActiveHighlight = 0;
    const vFont& saved = Slot(*this, SavedFontDepth);
    if (Driver) {
        Driver->ChangeFontInk(saved.Ink);
        Driver->ChangeFontPaper(saved.Paper);
        Driver->SetBrushColorAsFontPaper();
    }
}

// Inside a highlight a rule's font keeps the highlight's background (the paper of highlight code 1),
// and the saved state remembers the rule's font so that the end of the highlight returns to it. A
// code that names neither a rule nor a font preset of the driver changes nothing.
void vEditEngine::ChangeFont(uint32_t code)
{
    if (!Driver)
        return;
    const uint32_t v = code & ~uint32_t(vAppearEnd);
    const int32_t d = SavedFontDepth;
    const int32_t rules =
        ColoringRules.Count < ColoringRules.Index.count ? ColoringRules.Count : ColoringRules.Index.count;
    const vFont* ruleFont =
        v >= 1 && v <= uint32_t(rules) ? &ColoringRules.Index.data[v - 1]->RuleFont : nullptr;
    if (!ruleFont && (v > 0x7FFFFFFFu || !Driver->FontAt(int32_t(v))))
        return;
    const vFont& chosen = ruleFont ? *ruleFont : Font;
    if (d > 0) {
        vFont* scratch = Driver->FontAt(0);
        if (!scratch)
            return;
        const uint32_t highlightPaper = HighlightFont(1).Paper;
        Slot(*this, d - 1) = chosen;
        *scratch = chosen;
        scratch->Paper = highlightPaper;
        Driver->ApplyFont(0);
    } else if (ruleFont) {
        Driver->ApplyFont(*ruleFont);
    } else {
        Driver->ApplyFont(int32_t(v));
    }
    Driver->SetBrushColorAsFontPaper();
}

int32_t vEditEngine::QuerryRegisterColor(uint32_t colour)
{
    const int32_t found = RegisterColors.IndexOf(colour);
    if (found >= 0)
        return found;
    RegisterColors.Add(colour);
    return RegisterColors.count - 1;
}

// Lines of blanks only are passed over; a tab counts as not blank.
int32_t vEditEngine::DetectXSkip(int32_t line)
{
    if (line < 0)
        return 0;
    for (int32_t l = line < Lines.Count ? line : Lines.Count - 1; l >= 0; --l) {
        const vEditLine* text = Lines.GetAt(l);
        const int32_t length = Length(*text);
        for (int32_t i = 0; i < length && text->data[i] != 0; ++i)
            if (text->data[i] != ' ')
                return i;
    }
    return 0;
}
