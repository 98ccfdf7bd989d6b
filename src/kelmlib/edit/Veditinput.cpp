// The engine's key and mouse handlers: each key press edits the text, becomes a set of directions
// that FindNextPosByDir turns into a cursor position, or is handed back to the host (HandBackKey);
// typed characters are inserted or written over the cursor; a left press places the cursor. Every
// key and character ends with RedrawChanges. Nothing here records anything to undo.
//
// Characters are 8-bit codes of the system code page in the low byte of the value given. Control
// characters (below 32, Backspace's 8 included) are never typed: Backspace deletes through the key
// press alone.
#include "kelmlib/edit/Veditengine.h"

#include <algorithm>
#include <cstdint>

namespace {

// Virtual-key codes the key table acts on.
constexpr uint16_t keyHostOwn = 1;
constexpr uint16_t keyHostRedraw = 2;
constexpr uint16_t keyBack = 8;
constexpr uint16_t keyReturn = 13;
constexpr uint16_t keyPageUp = 33;
constexpr uint16_t keyPageDown = 34;
constexpr uint16_t keyEnd = 35;
constexpr uint16_t keyHome = 36;
constexpr uint16_t keyLeft = 37;
constexpr uint16_t keyUp = 38;
constexpr uint16_t keyRight = 39;
constexpr uint16_t keyDown = 40;
constexpr uint16_t keyInsert = 45;
constexpr uint16_t keyDelete = 46;
constexpr uint16_t keyH = 72;
constexpr uint16_t keyK = 75;
constexpr uint16_t keyY = 89;

// The first code of a character that is typed.
constexpr uint8_t firstPrintable = 32;

int32_t LengthOf(const kl& text)
{
    return text.count > 0 ? text.count - 1 : 0;
}

// The modifier that makes a key or mouse press extend the selection: Shift, or Shift and Ctrl
// together when the engine is told so.
bool SelectionModifierHeld(const vEditEngine& engine, const vShiftState& shift)
{
    return shift.Contains(vssShift) && (!engine.CtrlShiftSelects || shift.Contains(vssCtrl));
}

// The state RedrawChanges compares against.
void RememberForRedraw(vEditEngine& engine)
{
    engine.PrevCursorPos = engine.CursorPos;
    engine.PrevXScroll = engine.XScroll;
    engine.PrevTopLine = engine.TopLine;
    engine.PrevSelStart = engine.SelStart;
    engine.PrevSelEnd = engine.SelEnd;
}

vEditLine* CursorLine(vEditEngine& engine)
{
    const int32_t l = engine.CursorPos.y;
    return l >= 0 && l < engine.Lines.Count ? engine.Lines.GetAt(l) : nullptr;
}

// Puts the character at the cursor column c of line (inserted, or written over in overwrite mode);
// the number of characters typed.
int32_t TypeInto(vEditEngine& engine, vEditLine& line, int32_t c, char character)
{
    // A line without a buffer gets its terminating zero first, so that every write below keeps one.
    if (line.count < 1)
        static_cast<kl&>(line) = kl("");
    const char text[2] = {character, 0};
    const kl s(text);
    const int32_t length = LengthOf(line);
    if (!engine.IsOverwrite) {
        if (c > length) {
            line += s;
            return 1;
        }
        // A line that cannot take one more character takes none.
        return line.InsertFrom(c, s, 1) ? 1 : 0;
    }
    if (c >= length && (!engine.IsAllowGrowText || int64_t(c) + 2 > vArrayEnd))
        return 0;
    // Past the end the line is filled with blanks up to the cursor, then the character extends it.
    if (c > length)
        line.SetLength(c, ' ');
    const uint8_t flags = line.flags;
    line.flags |= growOnAccess;
    line.OverwriteFrom(c, s, true, 1, 0);
    line.flags = flags;
    return 1;
}

} // namespace

bool vEditEngine::ProcessCommandKey(uint16_t key)
{
    if (key != keyH)
        return false;
    // Ctrl+K H shows or hides the selection; the character the same key press makes is swallowed.
    SelectionHidden = !SelectionHidden;
    NeedFullRepaint = true;
    PaintEdit();
    SkipCharCount = 1;
    return true;
}

void vEditEngine::KeyDown(uint16_t& key, vShiftState& shift, vBorders* borders)
{
    vInteractiveEngine::KeyDown(key, shift, borders);

    // Ctrl+K starts a command; the key after it is offered to ProcessCommandKey first.
    if (key == keyK && shift.Contains(vssCtrl)) {
        CommandPrefixPending = true;
        key = 0;
    } else if (CommandPrefixPending) {
        const bool command = ProcessCommandKey(key);
        CommandPrefixPending = false;
        if (command)
            return;
    }

    RememberForRedraw(*this);
    bool redraw = false;
    bool handled = false;
    if (KeyFilter) {
        KeyFilter->FilterKey(key, shift, handled, false, false);
        redraw = true;
    }
    const bool sel = SelectionModifierHeld(*this, shift);
    const bool ctrl = shift.Contains(vssCtrl);
    vBorders local;
    vBorders& dir = borders ? *borders : local;

    if (!handled) {
        switch (key) {
        case keyHostOwn:
            dir.Include(vbsNone);
            break;
        case keyHostRedraw:
            PrevCursorPos = {-1, -1};
            dir.Include(vbsNone);
            redraw = true;
            break;
        case keyBack:
            if (ctrl) {
                vBorders up;
                up.Include(vbsUp);
                DeleteWord(up);
                redraw = true;
            } else {
                // DeleteChar repaints the line itself or asks for a full repaint.
                DeleteChar(keyBack);
            }
            break;
        case keyReturn:
            if (TuneType != vepLINE)
                InsertLines(CursorPos.y, 0);
            break;
        case keyPageUp:
        case keyPageDown:
        case keyUp:
        case keyDown:
            // Vertical and page moves are the host's: it puts them into the directions itself.
            HandBackKey = true;
            break;
        case keyEnd:
            dir.Include(vbsLineEnd);
            redraw = true;
            break;
        case keyHome:
            dir.Include(vbsLineStart);
            redraw = true;
            break;
        case keyLeft:
        case keyRight: {
            const bool byCharacter = !ctrl || (CtrlShiftSelects && sel);
            if (key == keyLeft)
                dir.Include(byCharacter ? vbsLeft : vbsWordLeft);
            else
                dir.Include(byCharacter ? vbsRight : vbsWordRight);
            redraw = true;
            break;
        }
        case keyInsert:
            if (ctrl) {
                CopyRangeToClipboard(SelStart, SelEnd, false, true);
            } else if (sel) {
                PasteRangeFromClipboard(CursorPos.x, CursorPos.y, true);
                redraw = true;
            } else {
                IsOverwrite = !IsOverwrite;
                redraw = true;
            }
            break;
        case keyDelete:
            if (ctrl)
                CopyRangeToClipboard(SelStart, SelEnd, true, false);
            else if (sel)
                CopyRangeToClipboard(SelStart, SelEnd, true, true);
            else
                DeleteChar(keyDelete);
            redraw = true;
            break;
        case keyY:
            if (ctrl) {
                DeleteCursorLine();
                redraw = true;
            }
            break;
        default:
            break;
        }
    }

    DoCursorXYShifting();

    if (!dir.IsEmpty() && key != 0) {
        if (sel && DropSelectionOnSelectKey) {
            SelStart.x = vNoPosition;
            SelEnd.x = vNoPosition;
            HostSelectionMark = false;
        }
        const vPoint<int32_t> p = FindNextPosByDir(dir, sel);
        SelectModifier = sel;
        CursorPos = p;
        CorrectCursorPos();
        SelectModifier = false;
    }

    // A selecting move hands its key back only along an axis the host allows.
    if (sel) {
        if (!HorzHandBack && (dir.Contains(vbsRight) || dir.Contains(vbsLeft)))
            HandBackKey = false;
        if (!VertHandBack && (dir.Contains(vbsUp) || dir.Contains(vbsDown)))
            HandBackKey = false;
    }

    if (redraw || NeedFullRepaint)
        RedrawChanges(dir.Contains(vbsPageUp) || dir.Contains(vbsPageDown));
    DropSelectionOnSelectKey = false;
}

void vEditEngine::KeyUp(uint16_t& key, vShiftState& shift, vBorders* borders)
{
    vInteractiveEngine::KeyUp(key, shift, borders);
    if (KeyFilter) {
        bool handled = false;
        KeyFilter->FilterKey(key, shift, handled, true, false);
    }
}

void vEditEngine::DoChar(uint16_t& character, vShiftState& shift)
{
    if (SkipCharCount > 0) {
        --SkipCharCount;
        return;
    }
    if (uint8_t(character) < firstPrintable)
        return;
    // Without a cursor line there is nothing to type into.
    if (!CursorLine(*this))
        return;

    RememberForRedraw(*this);
    bool handled = false;
    if (KeyFilter)
        KeyFilter->FilterKey(character, shift, handled, false, true);
    // A filter may turn the character into a control character, which is not typed either.
    const auto code = uint8_t(character);
    vEditLine* line = CursorLine(*this);
    if (!handled && code >= firstPrintable && line) {
        // Recolouring rebuilds the appearance from the text: unpacking it first would only cost a
        // list per character of the line.
        if (!EnableSyntaxRelight)
            line->UnpackAppear();
        const int32_t l = CursorPos.y;
        const int32_t c = std::max(CursorPos.x, 0);
        const bool atSelEnd = SelEnd.y == l && SelEnd.x == LengthOf(*line);

        const int32_t oldLength = LengthOf(*line);
        const bool anchored = LayoutAnchorHolds(*line);
        RecolouredFrom = vNoPosition;
        const int32_t n = TypeInto(*this, *line, c, char(code));
        line->TextChanged();
        ProcessCharCountChange(c, n);
        const int32_t length = LengthOf(*line);
        if (!NoMoveCursorThenInput) {
            if (Mask) {
                vBorders right;
                right.Include(vbsRight);
                CursorPos.x = Mask->FindPos(c, right, false);
            } else {
                CursorPos.x = c + n;
            }
        }
        // Without growth the caret stays on the last character.
        if (!IsAllowGrowText && CursorPos.x >= length - 1)
            CursorPos.x = std::max(length - 1, 0);
        if (atSelEnd)
            SelEnd.x = length;
        // What changed: the character written at the cursor (or at the end, after the blanks that
        // fill the line up to the cursor); in overwrite mode it replaced the one under the cursor.
        const int32_t at = std::min(c, oldLength);
        if (EnableSyntaxRelight) {
            const int32_t replaced = n > 0 && IsOverwrite && c < oldLength ? 1 : 0;
            RecolourEdit(l, at, replaced, replaced + length - oldLength);
        }
        KeepLayoutAnchor(*line, anchored, at);
        ChangedLines.Add(l);
    }

    DoCursorXYShifting();
    RedrawChanges(false);
}

void vEditEngine::MouseDown(int32_t x, int32_t y, vShiftState& shift)
{
    MouseButtonDown = true;
    const int32_t lx = int32_t(int64_t(x) - XOffset);
    const int32_t ly = int32_t(int64_t(y) - YOffset);
    LastMousePos = {lx, ly};
    if (IgnoreCtrlShiftClick && CtrlShiftSelects && shift.Contains(vssShift) && shift.Contains(vssCtrl))
        return;
    if (!shift.Contains(vssLeftButton))
        return;
    RememberForRedraw(*this);
    SelectModifier = SelectionModifierHeld(*this, shift);
    // The layout that the hit test measures already shifts the text by XScroll: the point in the
    // engine's area is what it compares, not that point moved by the scroll a second time.
    MoveCursorToPixPoint(lx, ly, nullptr);
}

void vEditEngine::MouseUp(int32_t, int32_t, vShiftState&)
{
    MouseButtonDown = false;
}

void vEditEngine::MouseDblClick(int32_t, int32_t, vShiftState&) {}

// Dragging does not select: a move only notices a release that happened elsewhere.
void vEditEngine::MouseMove(int32_t, int32_t, vShiftState& shift)
{
    if (MouseButtonDown && !shift.Contains(vssLeftButton))
        MouseButtonDown = false;
}

bool vEditEngine::MouseLeave(int32_t, int32_t, vShiftState&)
{
    return true;
}

// The engine does not scroll with the wheel.
void vEditEngine::MouseWheel(vShiftState& shift, int32_t, int32_t, int32_t, bool&)
{
    ShiftState = shift;
}
