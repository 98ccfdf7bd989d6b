// A display driver for tests on any system: it draws nothing and records every drawing call over a
// simulated device context (selected font, pen and brush, text and background colours, background
// mode, clip, current position). Text is measured by a simple model that depends on the selected
// font's height and weight, so that sizes change with the mark-up:
//   width of a character = (|height| + 1) / 2, 2 more for 'M' and 'W', 1 more when bold, plus the
//   extra character spacing;  height of a text = |height| + 3.
// The default font (height -11) gives 6 pixels a character and 14 a line.
//
// The simulated context exists while the canvas set has a DC (a paint bracket through a
// RecordingGdi, or SetCanvas with any non-null value); without one the drawing calls do nothing,
// as GDI's fail, and are not recorded.
//
// Also RecordingGdi: the GDI seam for the paint bracket and the caret, with windows that exist only
// for it; GDI objects go on to the system's implementation.
#pragma once

#include "kelmlib/display/Vdisplay.h"

#include "platform/Gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// One recorded call: its name, its integer arguments in order and its text (when it has one).
struct DrawCall {
    // The operation's name exactly as passed to Record. Drawn, Named and FirstDrawnOutside compare
    // it as plain text, so a name changed in one place silently drops the call from those results.
    std::string name;
    // The meaning goes by position and differs per name. FirstDrawnOutside reads these by index:
    // LineTo has start x, start y, end x, end y, then the pen colour; FillRect and TextRect begin
    // with left, top, right, bottom.
    std::vector<int32_t> args;
    std::string text;
    // The text colour, background colour and font height in force when the call was made.
    uint32_t ink = 0;
    uint32_t paper = 0;
    int32_t fontHeight = 0;
    bool bold = false;

    std::string Describe() const
    {
        std::ostringstream out;
        out << name << '(';
        for (size_t i = 0; i < args.size(); ++i)
            out << (i ? "," : "") << args[i];
        // An empty text is still shown for names containing "Text", so an empty output reads
        // TextOutA(3,4,'') and a call with text reads TextOutA(3,4,'ab'). Other names show quotes
        // only when there is a text.
        if (!text.empty() || name.find("Text") != std::string::npos)
            out << (args.empty() ? "" : ",") << '\'' << text << '\'';
        out << ')';
        return out.str();
    }
};

// Each operation first changes the simulated context dc and then logs itself through Record, which
// copies the state in force. Preset 0 of the fonts and brushes serves as scratch: changes to the
// selected object are built there. An Active index of -1 means that what is selected no longer
// stands for a numbered preset.
class RecordingDriver : public vDisplayDriver<TCanvas> {
public:
    struct Context {
        // The selected objects (their handles) and the records they were made from.
        void* fontHandle = nullptr;
        VLOGFONT font{};
        void* penHandle = nullptr;
        VLOGPEN pen{};
        void* brushHandle = nullptr;
        VLOGBRUSH brush{};
        uint32_t ink = 0;
        uint32_t paper = 0xFFFFFF;
        // The values follow GDI: 2 is OPAQUE and 1 is TRANSPARENT. A transparent TextRect switches
        // to 1, and it stays so until SetTextFlags sets another mode.
        uint8_t backgroundMode = 2;
        int32_t charExtra = 0;
        bool clipped = false;
        // In device coordinates, with XOffset and YOffset already added; it has a meaning only
        // while clipped is true.
        vRect<int32_t> clip;
        // Also in device coordinates, so LineTo records it as the start point without adding the
        // offsets again.
        vPoint<int32_t> position;
    };

    std::vector<DrawCall> calls;
    Context dc;
    bool clipActive = false;

    // The presets must be there before the first SetCanvas, which dereferences font, pen and brush
    // preset 0 without a check.
    RecordingDriver() { LoadPresets(); }

    // Only drawing calls: TextOutA, TextOutRect, TextRect, DrawTextA, LineTo, FillRect, InvertRect.
    std::vector<DrawCall> Drawn() const
    {
        std::vector<DrawCall> out;
        for (const DrawCall& c : calls)
            if (c.name == "TextOutA" || c.name == "TextOutRect" || c.name == "TextRect" ||
                c.name == "DrawTextA" || c.name == "LineTo" || c.name == "FillRect" || c.name == "InvertRect")
                out.push_back(c);
        return out;
    }
    std::vector<DrawCall> Named(const std::string& name) const
    {
        std::vector<DrawCall> out;
        for (const DrawCall& c : calls)
            if (c.name == name)
                out.push_back(c);
        return out;
    }
    std::string Log() const
    {
        std::string out;
        for (const DrawCall& c : calls)
            out += c.Describe() + "\n";
        return out;
    }

    // The model's metrics for the selected font.
    int32_t CharWidthOf(char c) const
    {
        // A bold 'M' at height -11 gives (11 + 1) / 2 + 2 + 1 = 9, and 10 with a character spacing
        // of 1. A weight of 700 or more counts as bold, the same limit that ChangeFontBold and
        // Record use.
        int32_t h = std::abs(dc.font.lfHeight);
        int32_t w = (h + 1) / 2 + (c == 'M' || c == 'W' ? 2 : 0) + (dc.font.lfWeight >= 700 ? 1 : 0);
        return w + dc.charExtra;
    }
    int32_t TextHeight() const { return std::abs(dc.font.lfHeight) + 3; }

    // --- The operations ---

    vDisplayDriver* CreateCopy() override
    {
        // The copy has its own calls vector, so what is drawn through it does not appear in this
        // object's log.
        auto* copy = new RecordingDriver;
        copy->Assign(this);
        return copy;
    }
    void SetCanvas(void* handle)
    {
        SetHandle(handle);
        if (handle) {
            // A fresh context: the objects of the scratch presets are selected.
            Select(*FontAt(0));
            dc.penHandle = PenAt(0)->Handle, dc.pen = PenAt(0)->Log;
            dc.brushHandle = BrushAt(0)->Handle, dc.brush = BrushAt(0)->Log;
        }
    }
    void BeforePaint(OLDCANVASSTATE& state, bool restore) override
    {
        // Called in pairs: restore false saves the selected handles into state, restore true puts
        // them back. Putting back needs a live canvas, saving does not.
        if (!restore) {
            state.Font = dc.fontHandle, state.Pen = dc.penHandle, state.Brush = dc.brushHandle;
            return;
        }
        if (Live())
            dc.fontHandle = state.Font, dc.penHandle = state.Pen, dc.brushHandle = state.Brush;
    }
    void SetClipRect(const vRect<int32_t>& r) override
    {
        // A clip still in force is taken off first, so two clips in a row appear in the log with a
        // RemoveClippings between them.
        if (clipActive)
            RemoveClippings(false);
        dc.clipped = true;
        dc.clip = {r.left + XOffset, r.top + YOffset, r.right + XOffset, r.bottom + YOffset};
        clipActive = true;
        Record("SetClipRect", {dc.clip.left, dc.clip.top, dc.clip.right, dc.clip.bottom});
    }
    void RemoveClippings(bool force) override
    {
        // With force the removal is carried out and logged even when no clip is active; without a
        // canvas it does nothing either way.
        if (!IsHandleAssigned() || !(force || clipActive))
            return;
        dc.clipped = false;
        clipActive = false;
        Record("RemoveClippings", {});
    }
    void SetTextCharacterExtra(int32_t extra) override
    {
        if (Live())
            dc.charExtra = extra;
    }
    int32_t GetTextCharacterExtra() override { return Live() ? dc.charExtra : 0; }
    void TextExtent(const kl& text, int32_t& width, int32_t& height, int32_t count) override
    {
        // For a negative count the length comes from text.count less one, so a count of 4 measures
        // 3 characters; a count of 0 measures none. A null data pointer is measured as an empty
        // string.
        const char* s = text.data ? text.data : "";
        TextExtent(const_cast<char*>(s), width, height,
                   count < 0 ? (text.count > 0 ? text.count - 1 : 0) : count);
    }
    void TextExtent(const char* text, int32_t& width, int32_t& height, int32_t count) override
    {
        // Both results are set before the canvas check, so a caller without a canvas gets 0 by 0
        // and not its old values.
        width = 0;
        height = 0;
        if (!Live())
            return;
        // A negative count means up to the terminating zero. With the default font "abc" gives 3 *
        // 6 = 18 wide and 14 high; an empty text is 0 wide but still 14 high.
        int32_t n = count < 0 ? int32_t(std::char_traits<char>::length(text)) : count;
        for (int32_t i = 0; i < n; ++i)
            width += CharWidthOf(text[i]);
        height = TextHeight();
        Record("TextExtent", {width, height}, std::string(text, size_t(n)));
    }
    int32_t GetCharWidthA(char c) override { return Live() ? CharWidthOf(c) : 0; }
    void TextOutA(int32_t x, int32_t y, const char* text, int32_t count) override
    {
        int32_t n = count < 0 ? int32_t(std::char_traits<char>::length(text)) : count;
        Record("TextOutA", {x + XOffset, y + YOffset}, std::string(text, size_t(n)));
    }
    void TextOutRect(int32_t x, int32_t y, const char* text, vRect<int32_t>* rect, int32_t count) override
    {
        // Only x and y get the offsets; the edges of the rectangle are recorded as the caller gave
        // them.
        int32_t n = count < 0 ? int32_t(std::char_traits<char>::length(text)) : count;
        vRect<int32_t> r = rect ? *rect : vRect<int32_t>{};
        Record("TextOutRect", {x + XOffset, y + YOffset, r.left, r.top, r.right, r.bottom},
               std::string(text, size_t(n)));
    }
    void DrawTextA(vRect<int32_t>& rect, const char* text) override
    {
        Record("DrawTextA", {rect.left, rect.top, rect.right, rect.bottom}, text);
    }
    void ChangeFont(const kl& name) override
    {
        if (!Live() || !dc.fontHandle)
            return;
        // The selected font is turned into preset 0 first and the name set afterwards, so the old
        // face name cannot overwrite the new one. The record is then rebuilt, the handle made from
        // it, and Select takes both over; each step uses the result of the one before.
        vFont& scratch = *FontAt(0);
        VLOGFONTToVFont(&dc.font, &scratch, false);
        // 0x80000000 marks a font without a paper colour of its own. That mark is kept, and any
        // other value is replaced by the paper now in force.
        if (scratch.Paper != 0x80000000)
            scratch.Paper = dc.paper;
        scratch.Name = name;
        VFontToVLOGFONT(&scratch, &scratch.Log);
        scratch.CreateHandleFromLog();
        Select(scratch);
        ActiveFont = 0;
        Record("ChangeFont", {}, name.data ? name.data : "");
    }
    kl GetFontName() override
    {
        if (!Live() || !dc.fontHandle)
            return kl();
        return kl(dc.font.lfFaceName);
    }
    void ChangeFontInk(uint32_t colour) override
    {
        if (!Live())
            return;
        // The ink is kept in dc and not in the font record, so no new handle is needed. The log
        // entry made below already carries the new ink.
        dc.ink = colour;
        ActiveFont = -1;
        Record("ChangeFontInk", {int32_t(colour)});
    }
    void ChangeFontPaper(uint32_t colour) override
    {
        if (!Live())
            return;
        dc.paper = colour;
        Record("ChangeFontPaper", {int32_t(colour)});
    }
    void ChangeFontBold(bool on) override
    {
        // Asking for the state already in force makes no new handle and no log entry. A weight of
        // 600 counts as not bold, so switching bold off leaves it at 600.
        if (!Live() || !dc.fontHandle || (dc.font.lfWeight >= 700) == on)
            return;
        VLOGFONT log = dc.font;
        log.lfWeight = on ? 700 : 400;
        SelectScratch(log);
        ActiveFont = -1;
        Record("ChangeFontBold", {on});
    }
    void ChangeFontItalic(bool on) override
    {
        if (!Live() || !dc.fontHandle)
            return;
        // The spacing is cleared before the early return, so even a call that changes nothing else
        // can alter widths: with a spacing of 2, a default character goes from 8 back to 6 pixels.
        dc.charExtra = 0;
        if ((dc.font.lfItalic != 0) == on)
            return;
        VLOGFONT log = dc.font;
        log.lfItalic = on;
        SelectScratch(log);
        ActiveFont = -1;
        Record("ChangeFontItalic", {on});
    }
    void ChangeFontUnderline(bool on) override
    {
        if (!Live() || !dc.fontHandle || (dc.font.lfUnderline != 0) == on)
            return;
        VLOGFONT log = dc.font;
        log.lfUnderline = on;
        SelectScratch(log);
        ActiveFont = -1;
        Record("ChangeFontUnderline", {on});
    }
    void ChangeFontSize(int32_t points) override
    {
        if (!Live() || !dc.fontHandle)
            return;
        vFont& scratch = *FontAt(0);
        VLOGFONT log = dc.font;
        // The conversion uses the resolution held in preset 0. Unlike the bold, italic and
        // underline changes there is no test for an unchanged value, so each call on a live canvas
        // with a font is logged.
        log.lfHeight = vFontHeightFromSize(points, scratch.PixelsPerInch);
        scratch.Size = points;
        // FontHeight holds the height with its sign turned: a record height of -11 gives 11.
        // ApplyFont keeps it the same way.
        FontHeight = -log.lfHeight;
        SelectScratch(log);
        ActiveFont = -1;
        Record("ChangeFontSize", {points});
    }
    // This is the record's height and not the points given to ChangeFontSize: -11 for the default
    // font, and 0 without a canvas or a font.
    int32_t GetFontSize() override { return Live() && dc.fontHandle ? dc.font.lfHeight : 0; }
    bool IsHandleAssigned() override { return CheckHandle() != nullptr; }
    void GetPenFromCanvas(int32_t n) override
    {
        vPen* pen = PenAt(n);
        if (!Live() || !pen)
            return;
        VLOGPENToVPen(&dc.pen, pen);
    }
    void GetBrushFromCanvas(int32_t n) override
    {
        if (vBrush* brush = BrushAt(n))
            CopyBrushTo(*brush);
    }
    void CopyFontTo(vFont& font) override
    {
        if (!Live())
            return;
        if (dc.fontHandle) {
            VLOGFONTToVFont(&dc.font, &font, true);
            if (font.Paper != 0x80000000)
                font.Paper = dc.paper;
        }
        // The ink is copied even when no font is selected, because it belongs to the context and
        // not to the font.
        font.Ink = dc.ink;
    }
    void CopyBrushTo(vBrush& brush) override
    {
        if (!Live() || !dc.brushHandle)
            return;
        VLOGBRUSH log = dc.brush;
        VLOGBRUSHToVBrush(&log, &brush);
    }
    void TextRect(vRect<int32_t>& rect, int32_t x, int32_t y, const kl& text, bool transparent) override
    {
        // The mode outlasts this call. The flag itself is also recorded as the seventh value, 1 or
        // 0.
        if (transparent && Live())
            dc.backgroundMode = 1;
        Record("TextRect",
               {rect.left, rect.top, rect.right, rect.bottom, x + XOffset, y + YOffset, transparent},
               text.data ? text.data : "");
    }
    void SetTextFlags(uint8_t mode) override
    {
        if (Live())
            dc.backgroundMode = mode;
        vDisplayDriver::SetTextFlags(mode);
    }
    void MoveTo(int32_t x, int32_t y) override
    {
        if (!Live())
            return;
        // LastPoint takes the old position before it is overwritten. With XOffset 10, MoveTo(5, 0)
        // records 15 and stores 15.
        LastPoint = dc.position;
        dc.position = {x + XOffset, y + YOffset};
        Record("MoveTo", {x + XOffset, y + YOffset});
    }
    void LineTo(int32_t x, int32_t y) override
    {
        if (!Live())
            return;
        // Recorded before the position moves on, since the start point is the old position. The
        // fifth value is the colour from the selected pen's record.
        Record("LineTo", {dc.position.x, dc.position.y, x + XOffset, y + YOffset, int32_t(dc.pen.lopnColor)});
        dc.position = {x + XOffset, y + YOffset};
    }
    void SetBrushColorAsFontPaper() override
    {
        if (!Live())
            return;
        // Preset 0 becomes a copy of the active brush, or of the brush selected in the context
        // when no preset is active; if preset 0 is itself the active one it is used as it is. Only
        // the colour is then replaced.
        vBrush* scratch = BrushAt(0);
        if (vBrush* active = BrushAt(ActiveBrush); active && active != scratch)
            *scratch = *active;
        else if (!active)
            CopyBrushTo(*scratch);
        scratch->Color = dc.paper;
        // The handle is made from the record, so the record must be refreshed first. Nothing is
        // logged here; the change shows as the fifth value of the next FillRect.
        VBrushToVLOGBRUSH(scratch, &scratch->Log);
        scratch->CreateHandleFromLog();
        dc.brushHandle = scratch->Handle, dc.brush = scratch->Log;
        ActiveBrush = 0;
    }
    void ApplyPen(int32_t n) override
    {
        if (vPen* pen = PenAt(n)) {
            ApplyPen(*pen);
            // Set after the call, because the overload taking a pen sets ActivePen to -1. A number
            // without a preset changes nothing.
            ActivePen = n;
        }
    }
    void ApplyPen(const vPen& pen) override
    {
        if (!Live())
            return;
        // Handles are compared, not contents: applying the pen that is already selected adds no
        // SelectPen to the log.
        if (dc.penHandle != pen.Handle) {
            dc.penHandle = pen.Handle, dc.pen = pen.Log;
            Record("SelectPen", {int32_t(pen.Color)});
        }
        ActivePen = -1;
    }
    void ApplyBrush(int32_t n) override
    {
        if (vBrush* brush = BrushAt(n)) {
            ApplyBrush(*brush);
            // As with pens, the number must be stored after the overload has set ActiveBrush to
            // -1.
            ActiveBrush = n;
        }
    }
    void ApplyBrush(const vBrush& brush) override
    {
        if (!Live())
            return;
        if (dc.brushHandle != brush.Handle) {
            dc.brushHandle = brush.Handle, dc.brush = brush.Log;
            Record("SelectBrush", {int32_t(brush.Color)});
        }
        ActiveBrush = -1;
    }
    void ApplyFont(int32_t n) override
    {
        if (vFont* font = FontAt(n)) {
            ApplyFont(*font);
            ActiveFont = n;
        }
    }
    void ApplyFont(const vFont& font) override
    {
        if (!Live())
            return;
        // The log entry is made before the colours below are taken over, so a SelectFont call
        // carries the new font height but the ink and paper of the font before it.
        if (dc.fontHandle != font.Handle) {
            Select(font);
            FontHeight = -font.Log.lfHeight;
            Record("SelectFont", {font.Log.lfHeight});
        }
        // The colours are applied even when the handle is unchanged, since fonts with one handle
        // can differ in ink and paper.
        dc.ink = font.Ink;
        // A font marked as having no paper leaves the current background colour in force.
        if (font.Paper != 0x80000000)
            dc.paper = font.Paper;
        ActiveFont = -1;
    }
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        if (!Live())
            return;
        // The fill colour comes from the selected brush's record, so a test can read it as the
        // fifth value without following the SelectBrush calls.
        Record("FillRect",
               {left + XOffset, top + YOffset, right + XOffset, bottom + YOffset, int32_t(dc.brush.lbColor)});
    }
    // Forwards to the overload with four edges, which does the logging, so one inversion gives one
    // entry.
    void InvertRect(const vRect<int32_t>& r) override { InvertRect(r.left, r.top, r.right, r.bottom); }
    void InvertRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        if (!Live())
            return;
        Record("InvertRect", {left + XOffset, top + YOffset, right + XOffset, bottom + YOffset});
    }

private:
    bool Live() { return IsHandleAssigned(); }

    void Select(const vFont& font)
    {
        // The handle and the record always change together here: the handle decides whether a
        // later ApplyFont reselects, the record feeds the measuring. Ink and paper are left alone.
        dc.fontHandle = font.Handle;
        dc.font = font.Log;
    }
    // Font preset 0 rebuilt from the record and selected.
    void SelectScratch(const VLOGFONT& log)
    {
        // Callers pass a changed copy of dc.font and not dc.font itself. Unlike ChangeFont, this
        // passes true to the conversion and makes no separate call to create the handle.
        vFont& scratch = *FontAt(0);
        VLOGFONTToVFont(&log, &scratch, true);
        Select(scratch);
    }
    void Record(const char* name, std::vector<int32_t> args, std::string text = {})
    {
        // The one gate for calls made without a canvas: TextOutA, TextOutRect, DrawTextA and
        // TextRect have no early return of their own and rely on it.
        if (!Live())
            return;
        DrawCall call;
        call.name = name;
        call.args = std::move(args);
        call.text = std::move(text);
        // The state is copied by value at this moment, so later changes of font or colour do not
        // alter entries already in the log.
        call.ink = dc.ink;
        call.paper = dc.paper;
        call.fontHeight = dc.font.lfHeight;
        call.bold = dc.font.lfWeight >= 700;
        calls.push_back(std::move(call));
    }
};

// The first recorded call that draws outside r, or null when none does: lines (without their end
// point), fills, inversions and the clip rectangles of texts, each cut by the clip in force when it
// was made (SetClipRect, RemoveClippings). Texts clipped to 10000 pixels or more (to nothing less than
// the device) are not checked.
inline const DrawCall* FirstDrawnOutside(const std::vector<DrawCall>& calls, const vRect<int32_t>& r)
{
    // The clip is replayed from the log, so pass the whole of calls. Drawn leaves out SetClipRect
    // and RemoveClippings, and a fill reaching beyond r but cut by a clip would then be reported.
    // r is compared with the recorded coordinates, and the pointer returned points into the
    // caller's vector.
    bool clipped = false;
    vRect<int32_t> clip;
    for (const DrawCall& c : calls) {
        vRect<int32_t> box;
        if (c.name == "SetClipRect") {
            clipped = true;
            // A new clip replaces the earlier one; the two are not intersected.
            vRect<int32_t>{c.args[0], c.args[1], c.args[2], c.args[3]}.NormalizeTo(clip);
            continue;
        }
        if (c.name == "RemoveClippings") {
            clipped = false;
            continue;
        }
        if (c.name == "LineTo") {
            const int32_t x1 = c.args[0], y1 = c.args[1], x2 = c.args[2], y2 = c.args[3];
            // Steps one pixel back from the end point, which a line does not draw. From 0 to 10
            // the last pixel is 9; from 10 to 0 it is 1; an unchanged coordinate stays.
            const int32_t lastX = x2 - (x2 > x1) + (x2 < x1), lastY = y2 - (y2 > y1) + (y2 < y1);
            if (x1 == x2 && y1 == y2)
                continue;
            // The right and bottom edges are exclusive, hence the 1 added. A line from (0,0) to
            // (10,0) gives the box 0,0,10,1, and the reverse gives 1,0,11,1. The width of the pen
            // is not considered.
            box = {std::min(x1, lastX), std::min(y1, lastY), std::max(x1, lastX) + 1,
                   std::max(y1, lastY) + 1};
        } else if (c.name == "FillRect" || c.name == "InvertRect" ||
                   (c.name == "TextRect" && c.args[2] < 10000)) {
            box = {c.args[0], c.args[1], c.args[2], c.args[3]};
        } else {
            // Everything else passes unchecked, including TextOutA, TextOutRect and DrawTextA.
            continue;
        }
        if (clipped)
            box = {std::max(box.left, clip.left), std::max(box.top, clip.top),
                   std::min(box.right, clip.right), std::min(box.bottom, clip.bottom)};
        // A box left empty by the clip has drawn nothing and cannot be outside. A fill of
        // 0,0,50,50 under a clip of 10,10,20,20 is judged as 10,10,20,20.
        if (box.left < box.right && box.top < box.bottom &&
            (box.left < r.left || box.top < r.top || box.right > r.right || box.bottom > r.bottom))
            return &c;
    }
    return nullptr;
}

// The GDI seam for tests: windows are the values given to AddWindow; a window's device context is a
// token; every call is counted. Caret and blink time are kept here.
class RecordingGdi : public platform::Gdi {
public:
    std::mutex lock;
    std::vector<void*> windows;
    // Counted together with releaseDC so that a test can see whether each context taken was given
    // back.
    int getDC = 0;
    int releaseDC = 0;
    std::vector<std::string> events;
    uint32_t blinkTime = 530;
    bool blinkRefused = false;
    struct Caret {
        bool exists = false;
        bool shown = false;
        void* window = nullptr;
        int32_t x = 0, y = 0, width = 0, height = 0;
    } caret;

    void AddWindow(void* window) { windows.push_back(window); }
    // The device context given out for a window.
    static void* DCOf(void* window) { return static_cast<char*>(window) + 1; }

    void* MakeFont(const platform::LogFont& r) override { return platform::SystemGdi().MakeFont(r); }
    void* MakePen(const platform::LogPen& r) override { return platform::SystemGdi().MakePen(r); }
    void* MakeBrush(const platform::LogBrush& r) override { return platform::SystemGdi().MakeBrush(r); }
    // Goes to the same implementation that made the object in the three calls above, so these
    // handles are real ones and need freeing.
    void FreeObject(void* object) override { platform::SystemGdi().FreeObject(object); }
    bool IsWindowHandle(void* window) override
    {
        std::lock_guard<std::mutex> hold(lock);
        // Null is refused before the search, so it does not count as a window even if it was
        // added.
        return window && std::find(windows.begin(), windows.end(), window) != windows.end();
    }
    void* WindowDC(void* window) override
    {
        std::lock_guard<std::mutex> hold(lock);
        ++getDC;
        events.push_back("GetDC");
        return DCOf(window);
    }
    void ReleaseWindowDC(void*, void*) override
    {
        std::lock_guard<std::mutex> hold(lock);
        ++releaseDC;
        events.push_back("ReleaseDC");
    }
    void InvalidateWindowRect(void*, const platform::LogRect* rect, bool erase) override
    {
        std::ostringstream out;
        out << "Invalidate(";
        // A null rectangle leaves the place empty: the event reads "Invalidate()" or, with erase,
        // "Invalidate(,erase)".
        if (rect)
            out << rect->left << ',' << rect->top << ',' << rect->right << ',' << rect->bottom;
        out << (erase ? ",erase)" : ")");
        // The text is built before the lock is taken, so the lock is held only for adding the
        // event.
        std::lock_guard<std::mutex> hold(lock);
        events.push_back(out.str());
    }
    bool MakeCaret(void* window, int32_t width, int32_t height) override
    {
        // Replaces whatever caret there was and, as in Windows, starts hidden until ShowCaretIn is
        // called. The position goes back to 0,0.
        caret = Caret{true, false, window, 0, 0, width, height};
        events.push_back("CreateCaret(" + std::to_string(width) + "," + std::to_string(height) + ")");
        return true;
    }
    bool ShowCaretIn(void*) override
    {
        // Without a caret the event is still logged, but shown stays false and the result is
        // false. This is a plain flag: one show undoes any number of hides, whereas Windows counts
        // them.
        caret.shown = caret.exists;
        events.push_back("ShowCaret");
        return caret.exists;
    }
    bool HideCaretIn(void*) override
    {
        caret.shown = false;
        events.push_back("HideCaret");
        return caret.exists;
    }
    bool PlaceCaret(int32_t x, int32_t y) override
    {
        caret.x = x, caret.y = y;
        events.push_back("SetCaretPos(" + std::to_string(x) + "," + std::to_string(y) + ")");
        return caret.exists;
    }
    bool DestroyThreadCaret() override
    {
        // Read before the reset, so the result tells whether there was a caret to destroy.
        bool had = caret.exists;
        caret = Caret{};
        events.push_back("DestroyCaret");
        return had;
    }
    uint32_t CaretBlinkTime() override { return blinkTime; }
    bool SetCaretBlinkTimeTo(uint32_t milliseconds) override
    {
        // Logged before the refusal is considered, so a refused attempt is visible in events while
        // blinkTime keeps its old value.
        events.push_back("SetCaretBlinkTime(" + std::to_string(milliseconds) + ")");
        if (blinkRefused)
            return false;
        blinkTime = milliseconds;
        return true;
    }
};

} // namespace testsupport
