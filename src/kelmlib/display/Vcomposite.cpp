// Composite drawing of the display driver: framed rectangles, the segmented progress bar, one-line
// formulas and marked-up cell texts, all built from the driver's own virtual operations so that they
// draw on any driver.
//
// Coordinates are worked in 64 bits and handed to the driver clamped to 32 bits: nothing a cell text
// asks for can wrap a position around.
#include "kelmlib/display/Vdisplay.h"

#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vuseful.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

int32_t Clamp32(int64_t value)
{
    return int32_t(std::min<int64_t>(std::max<int64_t>(value, INT32_MIN), INT32_MAX));
}

// value brought into [low, high]; high below low gives low.
int64_t Bound(int64_t value, int64_t low, int64_t high)
{
    return std::max(low, std::min(value, high));
}

// The characters of a text up to its first zero (the drivers draw a text as a C string, so measuring
// and drawing then see the same characters).
std::string_view CharsOf(const kl& text)
{
    if (!text.data || text.count <= 1)
        return {};
    return {text.data, strnlen(text.data, size_t(text.count - 1))};
}

kl MakeText(std::string_view chars)
{
    kl text = kl::WithLength(int32_t(chars.size()));
    if (!chars.empty())
        std::memcpy(text.data, chars.data(), chars.size());
    return text;
}

// A number of the mark-up: decimal, or hexadecimal after "0x" or "$"; what does not read as a number
// is 0. The library's reader takes "$" only before two digits or more, so "$" is read as "0x".
long double ReadNumber(std::string_view chars)
{
    std::string text(chars);
    if (!text.empty() && text[0] == '$')
        text.replace(0, 1, "0x");
    long double value = atoN(text.c_str());
    return std::isnan(value) ? 0 : value;
}

// Truncated toward zero into [low, high]; not a number counts as 0.
int64_t TruncatedInto(long double value, int64_t low, int64_t high)
{
    value = std::isnan(value) ? 0 : std::trunc(value);
    if (value <= (long double)low)
        return low;
    if (value >= (long double)high)
        return std::max(low, high);
    return int64_t(value);
}

// The value of the first definition "[name#value]" in the body; false when the body has none, or
// when nothing closes it.
bool FindDefinition(std::string_view body, std::string_view name, std::string_view& value)
{
    for (size_t at = body.find('['); at != std::string_view::npos; at = body.find('[', at + 1)) {
        if (body.compare(at + 1, name.size(), name) != 0 || body.size() <= at + 1 + name.size() ||
            body[at + 1 + name.size()] != '#')
            continue;
        size_t start = at + name.size() + 2;
        size_t end = body.find(']', start);
        if (end == std::string_view::npos)
            return false;
        value = body.substr(start, end - start);
        return true;
    }
    return false;
}

} // namespace

// Each style's strokes in drawing order; a stroke is Line (MoveTo, LineTo) or LineTo from the current
// position, so the end point of each is not drawn.
template <class C>
void vDisplayDriver<C>::DrawRect(const vRect<int32_t>& r, const vFrameStyle style, bool fill)
{
    const int64_t L = r.left, T = r.top, R = r.right, B = r.bottom;
    auto line = [this](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        Line(Clamp32(x1), Clamp32(y1), Clamp32(x2), Clamp32(y2));
    };
    auto to = [this](int64_t x, int64_t y) { LineTo(Clamp32(x), Clamp32(y)); };
    auto fillRect = [this, fill](int64_t left, int64_t top, int64_t right, int64_t bottom) {
        if (fill)
            FillRect(Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom));
    };
    // Raised and sunken edges: top and left in one pen, bottom and right in the other.
    auto edges = [&](int32_t topLeft, int32_t bottomRight) {
        ApplyPen(topLeft);
        line(R, T, L, T), to(L, B);
        ApplyPen(bottomRight);
        to(R, B), to(R, T - 1);
        fillRect(L + 1, T + 1, R, B);
    };
    // The tabs: 13 has a dark top line and its sides start one pixel lower.
    auto tab = [&](bool darkTop) {
        fillRect(L + 1, T, R - 1, B - 1);
        ApplyPen(4);
        line(L, B - 1, L, B), to(L + 1, B);
        line(R, B - 1, R, B), to(R - 1, B);
        const int64_t sideTop = darkTop ? T + 1 : T;
        ApplyPen(1);
        line(L, sideTop, L, B - 1);
        ApplyPen(2);
        line(L + 1, B - 1, R - 1, B - 1);
        line(R - 1, sideTop, R - 1, B - 1);
        ApplyPen(3);
        if (darkTop)
            line(L, T, R, T);
        line(L + 2, B, R - 2, B), to(R, B - 2), to(R, T - 1);
    };
    switch (style) {
    case vfsRaised:
        edges(1, 2);
        break;
    case vfsCurrentPen:
        line(R, T, L, T), to(L, B), to(R, B), to(R, T - 1);
        break;
    case vfsTopLight:
        ApplyPen(1);
        line(L, T, R, T);
        ApplyPen(2);
        to(R, B), to(L - 1, B);
        fillRect(L, T + 1, R, B);
        break;
    case vfsLeftLight:
        ApplyPen(1);
        line(L, T, L, B);
        ApplyPen(2);
        to(R, B), to(R, T);
        fillRect(L + 1, T, R, B);
        break;
    case vfsFaceBottomRight:
        ApplyPen(4);
        line(L, B, R, B), to(R, T - 1);
        fillRect(L, T, R, B);
        break;
    case vfsSunken:
        edges(2, 4);
        break;
    case vfsFaceBottom:
        ApplyPen(4);
        line(L, B, R + 1, B);
        fillRect(L, T, R + 1, B);
        break;
    case vfsFaceRight:
        ApplyPen(4);
        line(R, B, R, T - 1);
        fillRect(L, T, R, B + 1);
        break;
    case vfsPlainFill:
        fillRect(L, T, R + 1, B + 1);
        break;
    case vfsButton:
        ApplyPen(1);
        line(R - 2, T, L, T), to(L, B - 1);
        ApplyPen(2);
        line(L + 1, B - 1, R - 1, B - 1), to(R - 1, T);
        ApplyPen(3);
        line(L, B, R, B), to(R, T - 1);
        fillRect(L + 1, T + 1, R - 1, B - 1);
        break;
    case vfsInverted:
        InvertRect(r);
        break;
    case vfsTab:
        tab(false);
        break;
    case vfsTabDarkTop:
        tab(true);
        break;
    case vfsPressedButton:
        ApplyPen(3);
        line(R - 1, T, L, T), to(L, B);
        ApplyPen(2);
        line(L + 1, B - 1, R - 1, B - 1), to(R - 1, T);
        ApplyPen(1);
        line(L, B, R, B), to(R, T);
        fillRect(L + 1, T + 1, R - 1, B - 1);
        break;
    default: // vfsNothing and values above 14
        break;
    }
}

// The bar's frame (sunken, then an inner frame in pen 1), the filled part in 7-pixel steps (a 6-pixel
// block in brush 6 and a separator in pen 1) clipped to the inside, and the rest of the inside in
// brush 9. Only the steps that begin inside the clip are drawn, so neither a large percentage nor a
// wide bar makes the loop run past the rectangle. A bar narrower or lower than 2 pixels has no inside
// and draws nothing; empty fills are left out (GDI would turn a reversed rectangle round and paint
// it).
template <class C>
void vDisplayDriver<C>::DrawProgressBar100(int32_t x, int32_t y, int32_t width, int32_t height, bool,
                                           int32_t percent)
{
    if (width < 2 || height < 2)
        return;
    const int64_t X = x, Y = y, W = width, H = height;
    auto fill = [this](int64_t left, int64_t top, int64_t right, int64_t bottom) {
        if (left < right && top < bottom)
            FillRect(Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom));
    };
    auto rect = [](int64_t left, int64_t top, int64_t right, int64_t bottom) {
        return vRect<int32_t>{Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
    };

    DrawRect(rect(X, Y, X + W - 1, Y + H - 1), vfsSunken, false);
    // percent x width x 0.01 truncated toward zero, exactly.
    const int64_t filled = int64_t(percent) * W / 100;
    ApplyPen(1);
    const vRect<int32_t> inside = rect(X + 1, Y + 1, X + W - 2, Y + H - 2);
    DrawRect(inside, vfsCurrentPen, false);
    SetClipRect(inside);
    ApplyPen(1);
    const int64_t start = X + 2, end = X + filled - 1, clipRight = X + W - 2;
    const int64_t steps = end > start ? (end - start + 6) / 7 : 0;
    const int64_t visible = clipRight > start ? std::min(steps, (clipRight - start + 6) / 7) : 0;
    int64_t p = start;
    for (int64_t step = 0; step < visible; ++step) {
        ActivateBrush(6);
        fill(p, Y + 2, p + 6, Y + H - 2);
        p += 6;
        Line(Clamp32(p), Clamp32(Y + 2), Clamp32(p), Clamp32(Y + H - 2));
        p += 1;
    }
    p = start + 7 * steps;
    RemoveClippings(false);
    ActivateBrush(9);
    fill(p - 1, Y + 2, clipRight, Y + H - 2);
}

// Index size: three quarters of the base size in points (at least 1), selected with ChangeFontSize.
// The base font is the one selected when the formula starts; it is selected again exactly, record and
// all, through the scratch font preset 0 (a size in points does not reach every character height), at
// "|r" and at the end. A formula without characters measures 0 by 0.
template <class C>
vPoint<int32_t> vDisplayDriver<C>::DrawSimpleFormula(int32_t x, int32_t y, const kl& text, bool measureOnly)
{
    const std::string_view chars = CharsOf(text);
    const kl face = GetFontName();
    const int32_t baseHeight = GetFontSize();
    int32_t w = 0, h = 0;
    TextExtent(text, w, h, -1);
    const int64_t quarter = h / 4, half = h / 2;

    // The font as it was, taken before the first change.
    std::unique_ptr<vFont> base;
    bool symbol = false, index = false;
    auto keepBase = [&] {
        if (!base) {
            base = std::make_unique<vFont>();
            CopyFontTo(*base);
        }
    };
    // The base font again (with the symbol face on top when it is in use).
    auto restore = [&](bool withSymbol) {
        vFont* scratch = FontAt(0);
        if (!scratch) {
            ChangeFont(face);
        } else {
            scratch->FastAssign(*base);
            scratch->CreateHandleFromLog();
            ApplyFont(0);
        }
        if (withSymbol)
            ChangeFont(kl("Symbol"));
    };
    auto selectSize = [&](bool small) {
        if (small == index)
            return;
        if (small) {
            if (baseHeight == 0)
                return;
            keepBase();
            const vFont* scratch = FontAt(0);
            const int64_t ppi = scratch && scratch->PixelsPerInch > 0 ? scratch->PixelsPerInch : 72;
            const int64_t pixels = std::abs(int64_t(baseHeight));
            const int64_t points = (pixels * 72 * 2 + ppi) / (2 * ppi);
            ChangeFontSize(Clamp32(std::max<int64_t>(1, points * 3 / 4)));
        } else {
            restore(symbol);
        }
        index = small;
    };
    auto selectFace = [&](bool toSymbol) {
        if (toSymbol == symbol)
            return;
        keepBase();
        ChangeFont(toSymbol ? kl("Symbol") : face);
        symbol = toSymbol;
    };

    int64_t shift = 0, cx = x, top = 0, bottom = 0;
    bool any = false;
    auto put = [&](const char* c, int32_t limit) {
        int32_t cw = 0, ch = 0;
        TextExtent(c, cw, ch, 1);
        if (!measureOnly) {
            vRect<int32_t> clip{0, 0, limit, limit};
            TextRect(clip, Clamp32(cx), Clamp32(y + shift), MakeText(std::string_view(c, 1)), true);
        }
        top = any ? std::min(top, y + shift) : y + shift;
        bottom = any ? std::max(bottom, y + shift + ch) : y + shift + ch;
        any = true;
        cx += cw;
    };
    for (size_t i = 0; i < chars.size();) {
        const char c = chars[i];
        if (c == '|' && i + 1 < chars.size()) {
            switch (chars[i + 1]) {
            case 'h':
                shift = -quarter;
                break;
            case 'l':
                shift = half;
                break;
            case '\\':
                selectSize(true), shift = -quarter;
                break;
            case '/':
                selectSize(true), shift = half;
                break;
            case 'd':
            case 'u':
                selectSize(true);
                break;
            case 'r':
                selectSize(false), shift = 0;
                break;
            default:
                break;
            }
            i += 2;
        } else if (c == '_' && i + 1 < chars.size()) {
            selectFace(true);
            put(&chars[i + 1], 10000);
            i += 2;
        } else {
            selectFace(false);
            put(&chars[i], 100000);
            ++i;
        }
    }
    if (base)
        restore(false);
    return {Clamp32(cx - x), any ? Clamp32(bottom - top) : 0};
}

// The mark-up: pieces separated by ":|", each with an optional tab position after ":%". A piece
// either defines an attribute ([Int#..], [Width#..], [Color#..], [Size#..], [Font#..], [Bold#..], the
// first of them in that order wins) or is a bar "{#hbar}", a formula "{%...}", a named image "{...}",
// nothing ("~...") or text. The text is read once, left to right.
//
// What a text asks for is bounded by the rectangle: the bar value to 0-100, a bar's width to the room
// left of the rectangle, a tab position to the rectangle's left and right edges, a font size to
// 1 point up to the size whose character height is the rectangle's height; text is drawn only where its clip
// is not empty.
template <class C>
void vDisplayDriver<C>::DrawExtended(const vRect<int32_t>& rect, const kl& text, int32_t& width,
                                     int32_t& height, bool fillBackground, bool measureOnly)
{
    if (fillBackground && !measureOnly)
        FillRect(rect.left, rect.top, rect.right, rect.bottom);
    width = 0;
    height = 0;
    const std::string_view chars = CharsOf(text);
    if (chars.empty())
        return;

    const int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    const int64_t rectHeight = bottom - top;
    int64_t x = left, tall = 0, barValue = 0, barWidth = 30;
    bool lastWasText = false;

    size_t pieceStart = 0;
    for (bool more = true; more;) {
        size_t pieceEnd = chars.find(":|", pieceStart);
        more = pieceEnd != std::string_view::npos;
        if (!more)
            pieceEnd = chars.size();
        const std::string_view piece = chars.substr(pieceStart, pieceEnd - pieceStart);
        pieceStart = pieceEnd + 2;

        // The body and, with exactly one ":%", the tab position.
        std::string_view body = piece;
        bool hasTab = false;
        int64_t tab = 0;
        if (size_t mark = piece.find(":%"); mark != std::string_view::npos) {
            body = piece.substr(0, mark);
            if (piece.find(":%", mark + 2) == std::string_view::npos) {
                const int64_t at =
                    TruncatedInto(ReadNumber(piece.substr(mark + 2)) + left, INT64_MIN / 2, INT64_MAX / 2);
                hasTab = at != 0;
                tab = Bound(at, left, right);
            }
        }

        std::string_view value;
        if (FindDefinition(body, "Int", value)) {
            barValue = TruncatedInto(ReadNumber(value), 0, 100);
            continue;
        }
        if (FindDefinition(body, "Width", value)) {
            barWidth = TruncatedInto(ReadNumber(value), 0, std::max<int64_t>(0, right - left));
            continue;
        }
        std::string_view colour;
        if (FindDefinition(body, "Color", colour) && colour != "clNone") {
            ChangeFontInk(VColorToRGB(GetNamedColor(AnsiString(colour.data(), int(colour.size())))));
        } else if (FindDefinition(body, "Size", value)) {
            // At most the size whose character height is the rectangle's height.
            const vFont* scratch = FontAt(0);
            const int64_t ppi = scratch && scratch->PixelsPerInch > 0 ? scratch->PixelsPerInch : 72;
            const int64_t most = std::max<int64_t>(1, rectHeight * 72 / ppi);
            ChangeFontSize(int32_t(TruncatedInto(ReadNumber(value), 1, most)));
        } else if (FindDefinition(body, "Font", value)) {
            ChangeFont(MakeText(value));
        } else if (FindDefinition(body, "Bold", value)) {
            ChangeFontBold(ReadNumber(value) != 0);
        } else if (body.size() >= 2 && body[0] == '{' && body.substr(1, body.size() - 2) == "#hbar") {
            const int64_t barHeight = std::min<int64_t>(rectHeight, 10);
            const int64_t drawn = Bound(barWidth, 0, right - x);
            if (!measureOnly)
                DrawProgressBar100(Clamp32(x), Clamp32(top + (rectHeight - barHeight) / 2), Clamp32(drawn),
                                   Clamp32(barHeight), false, int32_t(barValue));
            x += drawn;
            tall = std::max(tall, barHeight);
            lastWasText = false;
        } else if (body.size() >= 2 && body[0] == '{' && body[1] == '#') {
            // Another "{#...}": nothing.
        } else if (body.size() >= 2 && body[0] == '{' && body[1] == '%') {
            const std::string_view formula = body.size() > 3 ? body.substr(2, body.size() - 3) : "";
            const vPoint<int32_t> size =
                DrawSimpleFormula(Clamp32(x), rect.top, MakeText(formula), measureOnly);
            x += std::max(0, size.x);
            tall = std::max<int64_t>(tall, size.y);
            lastWasText = false;
        } else if (!body.empty() && body[0] == '{') {
            if (ImageSource) {
                const std::string_view name = body.size() > 2 ? body.substr(1, body.size() - 2) : "";
                if (vFont* scratch = FontAt(0))
                    CopyFontTo(*scratch);
                ImageSource->DrawHDC(GetHandle(), Clamp32(x), rect.top,
                                     AnsiString(name.data(), int(name.size())), measureOnly);
                ApplyFont(0);
                x += std::max(0, ImageSource->LastWidth);
                tall = std::max<int64_t>(tall, ImageSource->LastHeight);
                lastWasText = false;
            }
        } else if (!body.empty() && body[0] == '~') {
            // Nothing.
        } else {
            const kl piecetext = MakeText(body);
            const int64_t textRight = hasTab ? tab : right;
            if (!measureOnly && textRight - 4 > x && bottom > top + 1) {
                vRect<int32_t> clip{Clamp32(x), Clamp32(top + 1), Clamp32(textRight - 4), rect.bottom};
                TextRect(clip, Clamp32(x), Clamp32(top + 1), piecetext, true);
            }
            int32_t w = 0, h = 0;
            TextExtent(piecetext, w, h, -1);
            tall = std::max<int64_t>(tall, h);
            if (!hasTab)
                x += std::max(0, w);
            lastWasText = true;
        }
        if (hasTab)
            x = tab;
    }

    int64_t wide = x - left;
    if (lastWasText)
        wide += 10, tall += 2;
    width = Clamp32(wide);
    height = Clamp32(tall);
}

template void vDisplayDriver<TCanvas>::DrawRect(const vRect<int32_t>&, const vFrameStyle, bool);
template void vDisplayDriver<TCanvas>::DrawProgressBar100(int32_t, int32_t, int32_t, int32_t, bool, int32_t);
template vPoint<int32_t> vDisplayDriver<TCanvas>::DrawSimpleFormula(int32_t, int32_t, const kl&, bool);
template void vDisplayDriver<TCanvas>::DrawExtended(const vRect<int32_t>&, const kl&, int32_t&, int32_t&,
                                                    bool, bool);
