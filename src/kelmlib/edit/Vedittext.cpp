// Text loading and reading, line insertion, the editing operations that remove text and the
// clipboard of the edit engine.
//
// Whole texts enter and leave the engine with CR LF between lines. Loading and pasting are linear in
// the text's size: the text is split in one pass, new lines are linked after a node the operation
// holds (never found again by index), and sizes are worked out in 64 bits.
//
// Selection ends whose column or line is vNoPosition (no selection) are never moved by an operation
// here, so that a missing selection never turns into a position.
//
// Joins: when two lines become one (Delete at the end of a line, Backspace at its start), a selection
// end on the lower line moves onto the upper line and its column grows by the length the upper line
// had, so that it stays on the same character; ends on lines below move up one line; no other column
// changes.
//
// Tabs: a tab becomes the blanks that bring the character after it one column beyond the next
// multiple of 8 (column 9 for a tab at columns 0 to 7), both when a text is loaded and when one is
// pasted.
#include "kelmlib/edit/Veditengine.h"

#include "kelmlib/base/Objequ.h"

#include "platform/Clipboard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int32_t keyDelete = 46;
constexpr int32_t keyBackspace = 8;
constexpr int32_t tabWidth = 8;
// The locale the copied 8-bit text is tagged with, so that readers of wide text get its code page.
constexpr uint32_t clipboardLocale = 0x0419;
constexpr std::string_view lineBreak("\r\n");

int32_t LengthOf(const kl& s)
{
    return s.count > 0 ? s.count - 1 : 0;
}

bool IsNone(const vPoint<int32_t>& p)
{
    return p.x == vNoPosition || p.y == vNoPosition;
}

// The characters of a kl up to its first zero, never past its count.
std::string_view CharactersOf(const kl& s)
{
    if (!s.data || s.count < 1)
        return {};
    const void* zero = std::memchr(s.data, 0, size_t(s.count));
    return {s.data, zero ? size_t(static_cast<const char*>(zero) - s.data) : size_t(s.count)};
}

// The column after a tab found at column: one beyond the next multiple of the tab width.
int64_t TabStopAfter(int64_t column)
{
    return (column / tabWidth + 1) * tabWidth + 1;
}

// out becomes the piece with its tabs expanded, in out's own buffer. A piece without tabs (the common
// case) is one block copy.
void ExpandInto(kl& out, std::string_view piece)
{
    if (piece.find('\t') == std::string_view::npos) {
        const int32_t n = VCheckedCount(int64_t(piece.size()));
        out.SetSize(VCheckedCount(int64_t(n) + 1));
        if (n > 0)
            std::memcpy(out.data, piece.data(), piece.size());
        out.data[n] = 0;
        return;
    }
    int64_t length = 0;
    for (char c : piece)
        length = c == '\t' ? TabStopAfter(length) : length + 1;
    // Blanks first: what a tab leaves between its column and its stop stays blank.
    out.SetLength(VCheckedCount(length), ' ');
    int64_t at = 0;
    for (char c : piece) {
        if (c != '\t')
            out.data[at++] = c;
        else
            at = TabStopAfter(at);
    }
}

// The piece with its tabs expanded, as a text of its own.
kl Expanded(std::string_view piece)
{
    kl out;
    ExpandInto(out, piece);
    return out;
}

// Sets the line's characters; its metrics and appearance stay.
void SetCharacters(vEditLine& line, const kl& text)
{
    static_cast<kl&>(line) = text.count > 0 ? text : kl("");
    line.TextChanged();
}

// A new line holding the piece with its tabs expanded (metrics 0, no appearance).
std::unique_ptr<vEditLine> NewLine(std::string_view piece)
{
    auto line = std::make_unique<vEditLine>();
    ExpandInto(*line, piece);
    return line;
}

// Calls visit with each piece of a text between CR LF pairs, in order; a text ending in CR LF has a
// last, empty piece and an empty text one empty piece.
template <class Visit>
void ForEachPiece(std::string_view text, Visit&& visit)
{
    size_t start = 0;
    for (size_t found = text.find(lineBreak); found != std::string_view::npos;
         found = text.find(lineBreak, start)) {
        visit(text.substr(start, found - start));
        start = found + lineBreak.size();
    }
    visit(text.substr(start));
}

// The pieces of ForEachPiece as a list.
std::vector<std::string_view> SplitAtLineBreaks(std::string_view text)
{
    std::vector<std::string_view> pieces;
    ForEachPiece(text, [&pieces](std::string_view piece) { pieces.push_back(piece); });
    return pieces;
}

// Appends a line for each piece of the text (as ForEachPiece cuts it) to the list. The lines and
// their nodes are taken from one store, so that a load costs a few large allocations besides each
// line's characters; the store lets its memory go once every line made in it has been deleted.
// Nothing is linked before every line is made: a failed allocation leaves the list as it was.
void AppendPieces(FOBJLIST<vEditLine>& lines, std::string_view text)
{
    using Node = FLISTOBJECT<vEditLine>;
    vEntryStore store;
    FOBJLIST<vEditLine>::NodeChain chain;
    const int32_t room = INT32_MAX - std::max(lines.Count, 0);
    ForEachPiece(text, [&](std::string_view piece) {
        if (chain.Count() >= room)
            throw std::bad_alloc();
        std::unique_ptr<vEditLine> line(new (store) vEditLine);
        ExpandInto(*line, piece);
        Node* node = ::new (store.Allocate(sizeof(Node))) Node;
        node->Owns = 1;
        node->Item = line.release();
        chain.Append(node);
    });
    lines.AppendNodes(chain);
}

// The node that holds line index of the list (which must exist).
FLISTOBJECT<vEditLine>* NodeOf(FOBJLIST<vEditLine>& lines, int32_t index)
{
    lines.GetAt(index);
    return lines.CachedNode;
}

// Links the new line after line anchorIndex (which exists) and gives its node; the list's position
// reached by index is then the new line's, so the accesses around an edit step from there.
FLISTOBJECT<vEditLine>* LinkLineAfter(FOBJLIST<vEditLine>& lines, std::unique_ptr<vEditLine> line,
                                      int32_t anchorIndex)
{
    FLISTOBJECT<vEditLine>* node = lines.AddAfter(line.get(), anchorIndex);
    if (node)
        line.release();
    return node;
}

// The line at the index, or null when there is no such line.
vEditLine* LineAt(vEditEngine& engine, int32_t index)
{
    return index >= 0 && index < engine.Lines.Count ? engine.Lines.GetAt(index) : nullptr;
}

// The line lies between TopLine and TopLine + the visible rows, both included.
bool IsLineVisible(vEditEngine& engine, int32_t index)
{
    return index >= engine.TopLine &&
           int64_t(index) <= int64_t(engine.TopLine) + engine.GetVisibleRowCount(false);
}

// Appends line upper + 1 to line upper and deletes it; the selection follows the characters.
void JoinWithNextLine(vEditEngine& engine, int32_t upper)
{
    vEditLine& line = *LineAt(engine, upper);
    const vEditLine& next = *LineAt(engine, upper + 1);
    const int32_t joinColumn = LengthOf(line);
    for (vPoint<int32_t>* end : {&engine.SelStart, &engine.SelEnd}) {
        if (IsNone(*end) || end->y <= upper)
            continue;
        if (end->y == upper + 1)
            end->x = int32_t(std::min<int64_t>(int64_t(end->x) + joinColumn, vNoPosition - 1));
        --end->y;
    }
    if (line.count < 1)
        SetCharacters(line, kl(""));
    // What is laid out before the join stays where it was.
    const bool anchored = engine.SaveLayoutRecords(line);
    line += next;
    line.TextChanged();
    const int32_t joined = LengthOf(next);
    if (IsLineVisible(engine, upper + 1))
        engine.NeedFullRepaint = true;
    if (engine.ColouringMemo.Line == &next)
        engine.ColouringMemo.Line = nullptr;
    for (vEditEngine::vLayoutAnchor& gone : engine.LayoutAnchors)
        if (gone.Line == &next)
            gone.Line = nullptr;
    engine.Lines.DeleteRange(upper + 1, upper + 1);
    // The characters of the next line were inserted at the end: recoloured around the join when the
    // line's colouring is the one the engine remembers, else as a whole.
    if (engine.EnableSyntaxRelight)
        engine.RecolourEdit(upper, joinColumn, 0, joined);
    engine.RenewLayoutAnchor(line, anchored, joinColumn);
}

} // namespace

// --- Loading and reading ---

void vEditEngine::LoadText(const kl& text, bool append, bool asOneLine, bool relight)
{
    TopLine = 0;
    if (asOneLine) {
        if (Lines.Count > 1)
            DeleteRange(1, Lines.Count - 1, false);
        if (Lines.Count == 0) {
            auto line = std::make_unique<vEditLine>();
            SetCharacters(*line, text);
            Lines.Add(line.get());
            line.release();
        } else {
            SetCharacters(*Lines.GetAt(0), text);
        }
    } else {
        if (!append) {
            ColouringMemo.Line = nullptr;
            Lines.Clear();
        }
        for (vEditLine* line = Lines.GetFirst(); line; line = Lines.GetNext()) {
            const std::string_view characters = CharactersOf(*line);
            if (characters.find('\t') != std::string_view::npos)
                SetCharacters(*line, Expanded(characters));
        }
        AppendPieces(Lines, CharactersOf(text));
    }
    if (relight)
        DoSyntaxHighLightAt(0, Lines.Count - 1);
}

void vEditEngine::InsertLines(int32_t line, int32_t count)
{
    vEditLine* split = LineAt(*this, line);
    if (!split || count < 0)
        return;
    if (line >= TopLine)
        NeedFullRepaint = true;
    if (count > 0) {
        for (int32_t i = 0; i < count; ++i)
            LinkLineAfter(Lines, NewLine({}), line);
        return;
    }

    // Enter: the line is split at the cursor's column.
    const int32_t cursorColumn = CursorPos.x;
    const int32_t column = std::max(cursorColumn, 0);
    if (split->count < 1)
        SetCharacters(*split, kl(""));
    const bool anchored = SaveLayoutRecords(*split);
    // The characters behind the cursor move to the new line: the only copy of them.
    const int32_t length = LengthOf(*split);
    const int32_t cut = std::min(column, length);
    auto made = NewLine({});
    made->SetLength(length - cut, ' ');
    if (length > cut)
        std::memcpy(made->data, split->data + cut, size_t(length - cut));
    split->Remove(cut, length - cut);
    split->TextChanged();
    const int32_t splitColumn = LengthOf(*split);
    if (EnableSyntaxRelight)
        RecolourEdit(line, cut, length - cut, 0);
    const int32_t indent = std::max(DetectXSkip(line), 0);
    if (indent > 0) {
        made->Insert(0, indent);
        std::memset(made->data, ' ', size_t(indent));
    }

    vEditLine* next = LinkLineAfter(Lines, std::move(made), line)->Item;

    if (!Mask) {
        // Trailing blanks go, in place; the metrics stay and the unpacked appearance keeps one list a
        // position.
        int32_t kept = LengthOf(*split);
        while (kept > 0 && split->data[kept - 1] == ' ')
            --kept;
        split->Remove(kept, LengthOf(*split) - kept);
        split->TextChanged();
        if (split->CharChanges.count > 0)
            split->CharChanges.SetSize(split->count);
    }
    RenewLayoutAnchor(*split, anchored, LengthOf(*split));
    next->LineX = split->LineX;
    next->LineY = split->LineY + split->LineHeight;

    CursorPos.x = indent;
    CursorPos.y = std::min(line + 1, Lines.Count - 1);
    CorrectCursorPos();
    SelectModifier = false;
    if (EnableSyntaxRelight) {
        // The split line's colouring stays the one remembered, so that a join at its end (Backspace
        // at the start of the new line) recolours around the join only.
        vColouringMemo head = std::move(ColouringMemo);
        DoSyntaxHighLight(line + 1);
        ColouringMemo = std::move(head);
    }

    // The selection moves with the text split at splitColumn.
    if (IsNone(SelStart) || IsNone(SelEnd))
        return;
    const int32_t below = line + 1;
    if (SelStart.y == line && SelEnd.y == line) {
        NormalizeSelection(SelEnd, SelStart);
        if (SelStart.x < splitColumn && splitColumn < SelEnd.x)
            SelEnd = {LengthOf(*next), below};
        if (SelStart.x > splitColumn)
            SelStart = {0, below};
        if (splitColumn == 0) {
            // The whole line went down: what is still on it goes down too.
            for (vPoint<int32_t>* end : {&SelStart, &SelEnd})
                if (end->y == line)
                    end->y = below;
        }
    } else if (SelEnd.y == line) {
        if (splitColumn < SelEnd.x)
            SelEnd = {LengthOf(*next), below};
    } else {
        if (!(IsOverwrite && !IsAllowGrowText)) {
            NormalizeSelection(SelEnd, SelStart);
            for (vPoint<int32_t>* end : {&SelStart, &SelEnd})
                if (end->y > line)
                    ++end->y;
        }
        if (SelStart.y == line && cursorColumn == 0)
            SelStart.y = below;
    }
}

kl vEditEngine::GetText()
{
    int64_t length = 0;
    for (vEditLine* line = Lines.GetFirst(); line; line = Lines.GetNext())
        length += LengthOf(*line);
    if (Lines.Count > 1)
        length += int64_t(Lines.Count - 1) * int64_t(lineBreak.size());
    kl text = kl::WithLength(VCheckedCount(length));
    char* to = text.data;
    bool first = true;
    for (vEditLine* line = Lines.GetFirst(); line; line = Lines.GetNext()) {
        if (!first) {
            std::memcpy(to, lineBreak.data(), lineBreak.size());
            to += lineBreak.size();
        }
        first = false;
        const int32_t n = LengthOf(*line);
        if (n > 0)
            std::memcpy(to, line->data, size_t(n));
        to += n;
    }
    return text;
}

// --- Editing ---

void vEditEngine::NormalizeSelection(vPoint<int32_t>& later, vPoint<int32_t>& earlier)
{
    if (later.y < earlier.y || (later.y == earlier.y && later.x < earlier.x))
        std::swap(later, earlier);
}

void vEditEngine::ProcessCharCountChange(int32_t column, int32_t delta)
{
    // A character typed at the selection's start pushes it right; one typed at its end does not
    // extend it. An end inside a removed block goes to the block's start.
    auto follow = [&](vPoint<int32_t>& end, bool movesAtColumn) {
        if (IsNone(end) || end.y != CursorPos.y)
            return;
        if (!(column < end.x || (movesAtColumn && column == end.x)))
            return;
        int64_t x = int64_t(end.x) + delta;
        if (delta < 0 && x < column)
            x = column;
        end.x = int32_t(std::clamp<int64_t>(x, 0, vNoPosition - 1));
    };
    follow(SelEnd, false);
    follow(SelStart, delta > 0);
}

void vEditEngine::DeleteChar(int32_t key)
{
    if (!AllowDeleteChars)
        return;
    const int32_t l = CursorPos.y;
    const int32_t c = std::max(CursorPos.x, 0);
    vEditLine* line = LineAt(*this, l);
    const bool anchored = line && LayoutAnchorHolds(*line);
    RecolouredFrom = vNoPosition;
    if (line) {
        // Recolouring rebuilds the appearance of the line that keeps the cursor: unpacking it first
        // would only cost a list per character.
        if (!EnableSyntaxRelight)
            line->UnpackAppear();
        NormalizeSelection(SelEnd, SelStart);
    }
    // The characters removed: count of them at column (none: at the end of the line).
    int32_t removedAt = line ? LengthOf(*line) : 0, removedCount = 0;
    if (line && (key == keyDelete || key == keyBackspace)) {
        const int32_t length = LengthOf(*line);
        const bool atSelEnd = SelEnd.y == l && SelEnd.x == length;
        if (key == keyDelete) {
            if (c >= length) {
                if (l < Lines.Count - 1)
                    JoinWithNextLine(*this, l);
                return;
            }
            line->Remove(c, 1);
            line->TextChanged();
            removedAt = c;
            removedCount = 1;
            ProcessCharCountChange(c, -1);
        } else {
            if (c == 0) {
                if (l == 0)
                    return;
                const int32_t joinColumn = LengthOf(*LineAt(*this, l - 1));
                JoinWithNextLine(*this, l - 1);
                CursorPos = {joinColumn, l - 1};
                return;
            }
            CursorPos.x = c - 1;
            if (c - 1 < length) {
                line->Remove(c - 1, 1);
                line->TextChanged();
                removedAt = c - 1;
                removedCount = 1;
                ProcessCharCountChange(c - 1, -1);
            }
        }
        if (atSelEnd)
            SelEnd.x = LengthOf(*line);
    }

    // The cursor line is recoloured and repainted at once.
    if (EnableSyntaxRelight && LineAt(*this, CursorPos.y))
        RecolourEdit(CursorPos.y, removedAt, removedCount, 0);
    if (line)
        KeepLayoutAnchor(*line, anchored, removedAt);
    if (DrawingSuspended || !Driver)
        return;
    WorkRect = {GuiterWidth, 0, VisualWidth, VisualHeight};
    Driver->SetClipRect(WorkRect);
    if (vEditLine* cursorLine = LineAt(*this, CursorPos.y)) {
        int32_t column = 0;
        DrawLine(*cursorLine, cursorLine->LineX, cursorLine->LineY, VisualWidth, column, CursorPos.y, false,
                 true, false);
    }
    Driver->RemoveClippings(false);
}

void vEditEngine::DeleteWord(const vBorders& directions)
{
    // Only the set {vbsUp} in the low byte: what Ctrl+Backspace passes.
    if (directions.bits[0] != uint8_t(1u << vbsUp))
        return;
    vEditLine* line = LineAt(*this, CursorPos.y);
    if (!line || CursorPos.x <= 0)
        return;
    const int32_t length = LengthOf(*line);
    const bool atSelEnd = SelEnd.y == CursorPos.y && SelEnd.x == length;
    const int32_t startColumn = CursorPos.x;
    if (line->count < 1)
        SetCharacters(*line, kl(""));
    const int32_t c = std::min(startColumn, length);
    const char* delimiters = WordDelimiters.count > 0 && WordDelimiters.data ? WordDelimiters.data : "";
    line->PrevWordStart(delimiters, c);
    const int32_t w = std::clamp(line->CurPos, 0, c);
    const bool anchored = LayoutAnchorHolds(*line);
    RecolouredFrom = vNoPosition;
    CursorPos.x = w;
    // kl::Remove leaves the metrics and the appearance records of the line as they are.
    line->Remove(w, c - w);
    line->TextChanged();
    ProcessCharCountChange(w, w - startColumn);
    if (atSelEnd)
        SelEnd.x = LengthOf(*line);
    if (EnableSyntaxRelight)
        RecolourEdit(CursorPos.y, w, c - w, 0);
    KeepLayoutAnchor(*line, anchored, w);
    ChangedLines.Add(CursorPos.y);
}

void vEditEngine::DeleteRange(int32_t first, int32_t count, bool keepSelection)
{
    if (count <= 0 || first < 0 || first >= Lines.Count)
        return;
    const auto last = int32_t(std::min<int64_t>(int64_t(first) + count - 1, Lines.Count - 1));
    const int32_t removed = last - first + 1;
    if (IsLineVisible(*this, first) || IsLineVisible(*this, last))
        NeedFullRepaint = true;
    ColouringMemo.Line = nullptr;
    Lines.DeleteRange(first, last);
    if (keepSelection || (IsOverwrite && !IsAllowGrowText))
        return;
    NormalizeSelection(SelEnd, SelStart);
    for (vPoint<int32_t>* end : {&SelStart, &SelEnd}) {
        if (IsNone(*end))
            continue;
        if (end->y >= first && end->y <= last) {
            // The end of the line before the deleted block.
            end->y = std::max(first - 1, 0);
            const vEditLine* before = LineAt(*this, end->y);
            end->x = before ? LengthOf(*before) : 0;
        } else if (end->y > last) {
            end->y -= removed;
        }
    }
}

void vEditEngine::DeleteCursorLine()
{
    const int32_t l = CursorPos.y;
    vEditLine* line = LineAt(*this, l);
    if (!line)
        return;
    if (l == 0 && Lines.Count == 1) {
        SetCharacters(*line, kl(""));
        ChangedLines.Add(l);
        SelStart = SelEnd;
    } else {
        DeleteRange(l, 1, false);
    }
    // The line that followed, or the new last line.
    CursorPos = {0, std::min(l, Lines.Count - 1)};
    CorrectCursorPos();
    SelectModifier = false;
}

// --- Clipboard ---

bool vEditEngine::CopyRangeToClipboard(const vPoint<int32_t>& from, const vPoint<int32_t>& to,
                                       bool deleteRange, bool copy)
{
    vPoint<int32_t> earlier = from;
    vPoint<int32_t> later = to;
    NormalizeSelection(later, earlier);
    vEditLine* firstLine = IsNone(earlier) || IsNone(later) ? nullptr : LineAt(*this, earlier.y);
    if (!firstLine)
        return true; // no range in the text: nothing to copy or delete
    const int32_t l0 = earlier.y;
    const int32_t c0 = std::max(earlier.x, 0);
    int32_t l1 = later.y;
    int32_t c1 = std::max(later.x, 0);
    if (l1 > Lines.Count - 1) {
        l1 = Lines.Count - 1;
        c1 = LengthOf(*LineAt(*this, l1));
    }

    if (copy) {
        // The range's characters, CR LF between lines; columns past a line's end copy nothing there.
        std::string text;
        if (l0 == l1) {
            text = CharactersOf(firstLine->SubString(c0, c1 - c0));
        } else {
            // Walked node by node: the list's own cursor may stand anywhere.
            FLISTOBJECT<vEditLine>* const firstNode = NodeOf(Lines, l0);
            int64_t size = 0;
            FLISTOBJECT<vEditLine>* node = firstNode;
            for (int32_t l = l0; l <= l1; ++l, node = node->Next)
                size += LengthOf(*node->Item) + int64_t(lineBreak.size());
            if (uint64_t(size) > text.max_size())
                throw std::bad_alloc();
            text.reserve(size_t(size));
            node = firstNode;
            for (int32_t l = l0; l <= l1; ++l, node = node->Next) {
                const std::string_view characters = CharactersOf(*node->Item);
                if (l > l0)
                    text += lineBreak;
                if (l == l0)
                    text += characters.substr(std::min<size_t>(size_t(c0), characters.size()));
                else if (l == l1)
                    text += characters.substr(0, size_t(c1));
                else
                    text += characters;
            }
        }
        if (!text.empty()) {
            // When the clipboard refuses, nothing is deleted.
            if (!platform::PutClipboardText(Driver ? Driver->GetWinHandle() : nullptr, text, clipboardLocale))
                return false;
        }
    }

    if (!deleteRange)
        return true;
    // What is laid out before the range stays where it was.
    const bool anchored = SaveLayoutRecords(*firstLine);
    if (l0 == l1) {
        firstLine->Remove(c0, c1 - c0);
        firstLine->TextChanged();
        if (EnableSyntaxRelight)
            DoSyntaxHighLight(l0);
        RenewLayoutAnchor(*firstLine, anchored, c0);
        ChangedLines.Add(l0);
    } else {
        firstLine->Remove(c0, LengthOf(*firstLine) - c0);
        vEditLine* lastLine = LineAt(*this, l1);
        lastLine->Remove(0, c1);
        lastLine->TextChanged();
        if (firstLine->count < 1)
            SetCharacters(*firstLine, kl(""));
        *firstLine += *lastLine;
        firstLine->TextChanged();
        if (EnableSyntaxRelight)
            DoSyntaxHighLight(l0);
        RenewLayoutAnchor(*firstLine, anchored, c0);
        DeleteRange(l0 + 1, l1 - l0, false);
        SelStart = SelEnd;
        if (!NeedFullRepaint)
            ChangedLines.Add(l0);
    }
    CursorPos = {c0, l0};
    CorrectCursorPos();
    SelectModifier = false;
    return true;
}

void vEditEngine::PasteRangeFromClipboard(int32_t column, int32_t line, bool select)
{
    vEditLine* target = LineAt(*this, line);
    if (!target)
        return;
    platform::Clipboard& clipboard = platform::ClipboardSeam.Current();
    if (!clipboard.Open(Driver ? Driver->GetWinHandle() : nullptr))
        return;
    std::string text;
    const bool got = clipboard.HasText() && clipboard.GetText(text);
    clipboard.Close();
    if (!got)
        return;

    const std::vector<std::string_view> pieces = SplitAtLineBreaks(text);
    // The lines the text will have must be countable; line + pieces - 1 is then too.
    VCheckedCount(int64_t(Lines.Count) + int64_t(pieces.size()) - 1);
    const auto last = int32_t(int64_t(line) + int64_t(pieces.size()) - 1);
    const int32_t c = std::max(column, 0);
    if (target->count < 1)
        SetCharacters(*target, kl(""));
    // What is laid out before the column stays where it was.
    const bool anchored = SaveLayoutRecords(*target);
    const kl tail = target->SubString(c, LengthOf(*target) - c);
    target->Remove(c, LengthOf(*target) - c);
    target->TextChanged();
    if (select)
        SelStart = {LengthOf(*target), line};
    *target += Expanded(pieces[0]);

    vEditLine* lastLine = target;
    for (size_t i = 1; i < pieces.size(); ++i)
        lastLine = LinkLineAfter(Lines, NewLine(pieces[i]), int32_t(int64_t(line) + int64_t(i) - 1))->Item;
    const int32_t e = LengthOf(*lastLine);
    *lastLine += tail;
    lastLine->TextChanged();
    if (select)
        SelEnd = {e, last};

    if (EnableSyntaxRelight)
        DoSyntaxHighLightAt(line, last);
    RenewLayoutAnchor(*target, anchored, c);
    CalcSizes(line, last);
    CursorPos = {e, last};
    CorrectCursorPos();
    SelectModifier = false;
    // The last pasted line is brought into view, as the last row but one; with fewer than two rows
    // it becomes the top line.
    if (int64_t(last) > int64_t(TopLine) + GetVisibleRowCount(true))
        TopLine = int32_t(std::clamp<int64_t>(int64_t(last) - GetVisibleRowCount(false) + 2, 0, last));
    if (last != line)
        NeedFullRepaint = true;
}
