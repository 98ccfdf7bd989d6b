/*
 * Rewrites a form's text by replacing markers first and then working line by line. ConvertFromDfm
 * joins wrapped values, turns object, end and line breaks into {, } and @, splits at @, and picks
 * the output by how each line begins or ends. Names of open objects wait in a table indexed by
 * depth, since a name is written only when its object closes. The lines "object A: TB", "Left =
 * 8", "end" become TB{Left=8;}A;.
 */
#include "kelmlib/base/Formtext.h"

#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vparse.h"
#include "kelmlib/base/Vuseful.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kPlaceholder = 1;
constexpr size_t kNames = 512; // object names kept; deeper objects close without a name

std::string TrimBlanks(const std::string& s)
{
    size_t first = s.find_first_not_of(' ');
    // An all-blank string has no first position, and substr would throw on npos.
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string CutTrailing(std::string s, char c)
{
    while (!s.empty() && s.back() == c)
        s.pop_back();
    return s;
}

std::string StripSingleQuotes(std::string s)
{
    if (!s.empty() && s.front() == '\'')
        s.erase(0, 1);
    // Tested for empty again: a lone quote is already gone after the first step.
    if (!s.empty() && s.back() == '\'')
        s.pop_back();
    return s;
}

bool EndsWith(const std::string& s, char c)
{
    return !s.empty() && s.back() == c;
}

} // namespace

AnsiString ConvertFromDfm(const AnsiString& form, bool indent)
{
    // A value that starts on the next line joins its property.
    const AnsiString joinRules = AnsiString("=\r\n\x02=\x01= \r\n\x02=");
    // Must run while line breaks are still CR LF; once they are @, the split would part the value
    // from its property.
    AnsiString text = ReplaceAll(form, joinRules, '\x01', '\x02', kPlaceholder);
    // Ends and line breaks become marks; every occurrence counts, also inside words and values.
    text = ReplaceAll(text, "end=};\r\n=@;object={;'#39'=`;\"=`", ';', '=', kPlaceholder);

    SStrings lines("", '@', 2000);
    BreakList(text, &lines, '@', false, false);

    std::string out;
    std::vector<std::string> names(kNames);
    size_t depth = 0;
    for (int32_t i = 0; i < lines.Count; ++i) {
        std::string line = ReplaceAll(lines.Pieces[i], " ==", ';', '=', kPlaceholder).str();
        if (line.empty()) {
            // nothing to add
        } else if (line[0] == '{') {
            // {A:TB gives the pieces A and TB: the type is written now, the name kept for the
            // closing brace.
            SStrings header(ReplaceAll(line, "{==", ';', '=', kPlaceholder), ':', 512);
            if (depth < kNames)
                names[depth] = header.Count > 0 ? header.Pieces[0].str() : std::string();
            // Counts past the table too, so that ends still pair up: an object opened at depth 512
            // stores no name and closes without one.
            ++depth;
            out += (header.Count > 1 ? header.Pieces[1].str() : std::string()) + "{";
        } else if (line == "}") {
            // An end with no open object is dropped; depth is unsigned and would wrap below zero.
            if (depth > 0) {
                --depth;
                out += "}" + (depth < kNames ? names[depth] : std::string()) + ";";
            }
        } else if (EndsWith(line, '+')) {
            AnsiString first(CutTrailing(line, '+'));
            ReplaceInternalSpaces(first, false, kPlaceholder, '=');
            SStrings parts("", '=', 512);
            BreakList(first, &parts, '=', true, false);
            AnsiString start = parts.Count > 1 ? parts.Pieces[1] : AnsiString();
            ReplaceInternalSpaces(start, true, kPlaceholder, '=');
            std::string value = GetStringText(start).str();
            // The following pieces, as they stood before the blanks were removed.
            while (i + 1 < lines.Count) {
                // Advances the outer loop's index, so that a continuation is not handled again as
                // a property.
                std::string next = lines.Pieces[++i].str();
                if (EndsWith(next, '+')) {
                    value += StripSingleQuotes(TrimBlanks(CutTrailing(next, '+')));
                } else {
                    value += GetStringText(AnsiString(TrimBlanks(next))).str();
                    break;
                }
            }
            out += (parts.Count > 0 ? parts.Pieces[0].str() : std::string()) + "='" + value + "';";
        } else {
            if (indent)
                out += std::string(2 * depth, ' ');
            out += line + ";";
        }
        if (indent)
            out += "\r\n";
    }
    return AnsiString(out);
}
