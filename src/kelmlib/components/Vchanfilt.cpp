#include "kelmlib/components/Vchanfilt.h"

#include "kelmlib/base/Vfilerec.h"
#include "kelmlib/components/Vclutil.h"

#include "classlib/core/FileSys.h"
#include "platform/Codepage.h"
#include "platform/Fileio.h"
#include "platform/Filemove.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

namespace {

constexpr std::string_view sourceLanguage = "English";
constexpr std::string_view sectionOpen = "<stringSection>";
constexpr std::string_view sectionClose = "</stringSection>";
constexpr std::string_view pairSeparator = "%=";
// The line the writers put before what they write with escapes (see Vchanfilt.h), and the line that
// ends a store of component blocks.
constexpr std::string_view escapesLine = "<//\\x escapes>";
constexpr std::string_view storeEnd = "//------------------------------------------";

// A kl's text: its characters up to the terminating zero.
std::string_view View(const kl& s)
{
    return s.data ? std::string_view(s.data) : std::string_view();
}

kl Text(std::string_view s)
{
    kl result = kl::WithLength(int32_t(s.size()));
    if (!s.empty())
        std::memcpy(result.data, s.data(), s.size());
    return result;
}

// Appends a text of its own to the list (made once, not copied again as Add of a text does).
kl& AddText(FOBJLIST<kl>& list, std::string_view s)
{
    auto item = std::make_unique<kl>(Text(s));
    list.Add(item.get());
    return *item.release();
}

bool Holds(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// Scans of the lines a form's translation reads. find_first_of and find_first_not_of look the set
// up for every character of the text (a library call each), which was most of that work.
bool HoldsEither(std::string_view text, char a, char b)
{
    return text.find(a) != std::string_view::npos || text.find(b) != std::string_view::npos;
}

std::string_view WithoutLeadingBlanks(std::string_view text)
{
    size_t lead = 0;
    while (lead < text.size() && (text[lead] == ' ' || text[lead] == '\t'))
        ++lead;
    return text.substr(lead);
}

// The whole file, when it can be read to its end, fits a text (whose count, terminating zero included,
// is 32 bits) and holds no zero byte, which no text of a language folder does. Nothing of the file is
// taken otherwise.
bool ReadWhole(const AnsiString& path, std::string& content)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::OpenFile(path.str(), "rb"),
                                                               &std::fclose);
    if (!file)
        return false;
    constexpr size_t most = size_t(INT32_MAX) - 1;
    std::string bytes;
    try {
        // The buffer doubles until a read comes back short: the end, or a failure.
        for (size_t filled = 0;;) {
            bytes.resize(std::min(std::max<size_t>(2 * filled, 65536), most));
            filled += std::fread(bytes.data() + filled, 1, bytes.size() - filled, file.get());
            if (filled < bytes.size()) {
                bytes.resize(filled);
                break;
            }
            if (filled == most) {
                if (std::fgetc(file.get()) != EOF)
                    return false;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (std::ferror(file.get()) || bytes.find('\0') != std::string::npos)
        return false;
    content = std::move(bytes);
    return true;
}

// Writes the bytes to a new file beside the target and moves it over the target, so that the old
// file stays whole until the new one is. The new file's name begins with "#" and does not end in
// ".txt": a leftover of a failure is never taken for a language.
bool WriteReplacing(const AnsiString& target, std::string_view bytes)
{
    const std::string& path = target.str();
    const size_t cut = path.find_last_of("\\/:");
    const size_t leaf = cut == std::string::npos ? 0 : cut + 1;
    const std::string fresh = path.substr(0, leaf) + "#" + path.substr(leaf) + ".new";
    std::FILE* file = platform::OpenFile(fresh, "wb");
    if (!file)
        return false;
    bool done = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    done = platform::CommitFile(file) == 0 && done;
    done = std::fclose(file) == 0 && done;
    done = done && platform::MoveReplacing(fresh, path);
    if (!done)
        platform::RemoveFile(fresh);
    return done;
}

bool EqualsIgnoringCase(std::string_view text, std::u16string_view lowerWord)
{
    return platform::WideLower(platform::AnsiToWide(text)) == lowerWord;
}

// The part of a translation for the language of the tags: what follows the opening tag up to the
// next closing tag (empty when that is missing); a text without the opening tag counts whole.
std::string_view TaggedPart(std::string_view text, std::string_view open, std::string_view close,
                            bool& tagged)
{
    const size_t start = open.empty() ? std::string_view::npos : text.find(open);
    tagged = start != std::string_view::npos;
    if (!tagged)
        return text;
    const size_t from = start + open.size();
    const size_t end = close.empty() ? std::string_view::npos : text.find(close, from);
    return end == std::string_view::npos ? std::string_view() : text.substr(from, end - from);
}

bool StartsWithAt(std::string_view text, size_t at, std::string_view part)
{
    if (text.size() - at < part.size())
        return false;
    for (size_t i = 0; i < part.size(); ++i)
        if (text[at + i] != part[i])
            return false;
    return true;
}

// A line of a component block's properties (without its leading blanks, not beginning with "<") as
// a component takes it: its property's name and the active language's part of its value (TaggedPart),
// or nothing (an empty value) when the line is no such property: without "=" or with nothing after
// it, holding "<//" anywhere (commented out), or without the opening tag. Where the tags begin with
// "<", as SetTags makes them, one walk over the line's "<"s finds the tags and the comment mark.
struct PropertyLine {
    std::string_view name, value;
};

PropertyLine ReadPropertyLine(std::string_view text, std::string_view open, std::string_view close)
{
    constexpr size_t none = std::string_view::npos;
    const size_t equals = text.find('=');
    if (equals == none || equals + 1 == text.size())
        return {};
    if (!open.starts_with('<') || !close.starts_with('<')) {
        if (Holds(text, "<//"))
            return {};
        bool tagged;
        const std::string_view value = TaggedPart(text, open, close, tagged);
        return tagged ? PropertyLine{text.substr(0, equals), value} : PropertyLine{};
    }
    size_t start = none, end = none;
    for (size_t p = text.find('<'); p != none; p = text.find('<', p + 1)) {
        if (p + 2 < text.size() && text[p + 1] == '/' && text[p + 2] == '/')
            return {};
        if (start == none) {
            if (StartsWithAt(text, p, open))
                start = p;
        } else if (end == none && p >= start + open.size() && StartsWithAt(text, p, close)) {
            end = p;
        }
    }
    if (start == none || end == none)
        return {};
    const size_t from = start + open.size();
    return {text.substr(0, equals), text.substr(from, end - from)};
}

// A line of the string section as its source text and translation: the line split at every "%=",
// empty pieces dropped, makes a pair when exactly two pieces are left.
bool SplitPair(std::string_view line, std::string_view (&pair)[2])
{
    int pieces = 0;
    for (size_t start = 0;;) {
        const size_t found = line.find(pairSeparator, start);
        const std::string_view piece = line.substr(start, found - start);
        if (!piece.empty()) {
            if (pieces == 2)
                return false;
            pair[pieces++] = piece;
        }
        if (found == std::string_view::npos)
            return pieces == 2;
        start = found + pairSeparator.size();
    }
}

// Which lines read the writers' escapes: those after an escapes line, up to the end of the store of
// blocks it began or of the string section it stands in.
class EscapesRegion {
public:
    // Whether the line, the next of the text, reads them.
    bool Step(std::string_view line)
    {
        if (line == storeEnd || Holds(line, sectionClose))
            on_ = false;
        const bool reads = on_;
        if (line == escapesLine)
            on_ = true;
        return reads;
    }

private:
    bool on_ = false;
};

// A text as the writers put it down, what the reader would change otherwise as an escape it turns
// back (see Vchanfilt.h): a carriage return, "<", and a backslash before "n", "r" or "x"; in a
// component block a line feed becomes "~" and "~" an escape, in the string section a line feed and
// the "%" of "%=" become escapes. True when an escape was written.
bool AppendEscaped(std::string& line, std::string_view text, bool block)
{
    bool escaped = false;
    auto escape = [&](const char* code) {
        line.append(code);
        escaped = true;
    };
    line.reserve(line.size() + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\n' && block)
            line.push_back('~');
        else if (c == '\n')
            escape("\\x0A");
        else if (c == '\r')
            escape("\\x0D");
        else if (c == '~' && block)
            escape("\\x7E");
        else if (c == '%' && next == '=' && !block)
            escape("\\x25");
        else if (c == '<')
            escape("\\x3C");
        else if (c == '\\' && (next == 'n' || next == 'r' || next == 'x'))
            escape("\\x5C");
        else
            line.push_back(c);
    }
    return escaped;
}

// A value as one line of a component block: a line feed becomes "~", which the reader turns back
// into one, and the rest as AppendEscaped puts it.
void AppendValue(kl& block, std::string_view value)
{
    std::string line;
    AppendEscaped(line, value, true);
    block += line.c_str();
}

// A text read from a line as the writers meant it: in a component block's value "~" is a line feed;
// with escapes the writers' escapes give back their characters (in one pass, so that an escape's
// result is never read again). Lines written before the escapes keep them as text.
std::string ValueOfLine(std::string_view value, bool escapes, bool block = true)
{
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '~' && block) {
            text.push_back('\n');
            continue;
        }
        if (escapes && value[i] == '\\' && value.substr(i + 1, 1) == "x" && i + 3 < value.size()) {
            const std::string_view code = value.substr(i + 2, 2);
            const char escaped = code == "5C"   ? '\\'
                                 : code == "7E" ? '~'
                                 : code == "3C" ? '<'
                                 : code == "0D" ? '\r'
                                 : code == "0A" ? '\n'
                                 : code == "25" ? '%'
                                                : '\0';
            if (escaped) {
                text.push_back(escaped);
                i += 3;
                continue;
            }
        }
        text.push_back(value[i]);
    }
    return text;
}

// Lengthens the writer's indentation by one blank for a scope.
class IndentStep {
public:
    explicit IndentStep(kl& indent) : indent_(indent), saved_(indent) { indent_ += " "; }
    IndentStep(const IndentStep&) = delete;
    IndentStep& operator=(const IndentStep&) = delete;
    ~IndentStep() { indent_ = saved_; }

private:
    kl& indent_;
    kl saved_;
};

} // namespace

void vTextComponent::VisitOwned(vOwnedVisitor& visitor) const
{
    for (int i = 0, count = OwnedCount(); i < count; ++i)
        if (const std::unique_ptr<vTextComponent> owned = Owned(i))
            visitor.Visit(*owned);
}

void vTextComponent::GetTextPropNames(std::vector<std::string>& names) const
{
    FOBJLIST<kl> propNames, values;
    GetTextProps(propNames, values);
    names.clear();
    for (auto* node = propNames.Head; node; node = node->Next)
        names.emplace_back(View(*node->Item));
}

bool IsForeignRendName(std::string_view name)
{
    return name.find_first_of("\\/:") != std::string_view::npos || Holds(name, "..");
}

AnsiString vChanFilt::InFolder(const AnsiString& leaf) const
{
    return Folder + "\\" + leaf;
}

void vChanFilt::SetTags(const kl& name)
{
    const std::string_view text = View(name);
    const std::string lead =
        platform::WideToAnsi(platform::WideLower(platform::AnsiToWide(text.substr(0, 2))));
    OpenTag = kl(("<" + lead + ">").c_str());
    CloseTag = kl(("</" + lead + ">").c_str());
}

// ---- Languages and their files --------------------------------------------------------------------

void vChanFilt::ScanAvailRends()
{
    AvailRends.Clear();
    FOBJLIST<vFileRec> entries;
    FillArrayByDirContent(Folder, AnsiString("*.*"), entries, false, false);
    constexpr std::string_view extension = ".txt";
    for (auto* node = entries.Head; node; node = node->Next) {
        const vFileRec& entry = *node->Item;
        const std::string& name = entry.Name.str();
        if ((entry.FileAttr & faDirectory) || !name.ends_with(extension))
            continue;
        const kl base = kl(entry.Name).ReplaceAll(kl(".txt"), kl(""), true);
        const std::string_view baseText = View(base);
        if (Holds(baseText, "_untranslated"))
            continue;
        if (EqualsIgnoringCase(baseText, u"active")) {
            std::string content;
            const bool read = ReadWhole(InFolder(AnsiString(std::string(baseText)) + ".txt"), content);
            ActiveRend = read && !IsForeignRendName(content) ? Text(content) : Text("");
        } else if (!Holds(baseText, "active")) {
            AvailRends.Add(base);
        }
    }
    if (View(ActiveRend).empty()) {
        ActiveRend = kl("English");
        SourceRend = "English";
        SetTags(ActiveRend);
    }
}

bool vChanFilt::StoreActiveRendName()
{
    return WriteReplacing(InFolder("active.txt"), View(ActiveRend));
}

void vChanFilt::LoadRend(const AnsiString& name)
{
    CloseUnrendered();
    // What could not be written belongs to the language being left.
    Unrendered.Clear();
    SourceRend = AnsiString(std::string(sourceLanguage));
    const AnsiString chosen = IsForeignRendName(name.str()) ? SourceRend : name;
    ActiveRend = kl(chosen);
    SetTags(ActiveRend);

    std::string text;
    const auto readNonEmpty = [&](const AnsiString& leaf) {
        return ReadWhole(InFolder(leaf), text) && !text.empty();
    };
    if (!readNonEmpty(chosen + ".txt") && !readNonEmpty("russian.txt") && !readNonEmpty("english.txt"))
        text.clear();

    // LF and CR LF both end a line (a CR alone too); empty lines vanish. Each line is made once, in
    // place: the loading was mostly copies of the text and of every line.
    Lines.Clear();
    const kl backslashN("\\n"), backslashR("\\r"), lineFeed("\n"), carriageReturn("\r");
    const std::string_view whole = text;
    for (size_t start = 0; start < whole.size();) {
        std::string_view line = whole.substr(start, whole.find('\n', start) - start);
        line = line.substr(0, line.find('\r'));
        start += line.size() + 1;
        if (line.empty())
            continue;
        kl& added = AddText(Lines, line);
        if (Holds(line, "\\"))
            added = added.ReplaceAll(backslashN, lineFeed, true).ReplaceAll(backslashR, carriageReturn, true);
    }
    linesMarkers_.Build(Lines);
    linesMarkersChanges_ = Lines.Changes;
}

void vChanFilt::PrepareStringSection()
{
    const FOBJLIST<kl>::Node* open = Lines.Head;
    while (open && !Holds(View(*open->Item), sectionOpen))
        open = open->Next;
    if (!open)
        return;
    const FOBJLIST<kl>::Node* close = open;
    while (close && !Holds(View(*close->Item), sectionClose))
        close = close->Next;
    // A closing marker in the file's first line leaves no line between the markers.
    if (!close || close == Lines.Head)
        return;

    SourceTexts.Clear();
    Translations.Clear();
    const std::string_view openTag = View(OpenTag), closeTag = View(CloseTag);
    // The lines before the section tell whether its lines read escapes.
    EscapesRegion region;
    for (auto* node = Lines.Head; node != open->Next; node = node->Next)
        region.Step(View(*node->Item));
    for (auto* node = open->Next; node && node != close; node = node->Next) {
        const std::string_view line = View(*node->Item);
        const bool escapes = region.Step(line);
        std::string_view pair[2];
        if (!SplitPair(line, pair))
            continue;
        bool tagged;
        const std::string_view translation = TaggedPart(pair[1], openTag, closeTag, tagged);
        if (escapes) {
            AddText(SourceTexts, ValueOfLine(pair[0], true, false));
            AddText(Translations, ValueOfLine(translation, true, false));
        } else {
            AddText(SourceTexts, pair[0]);
            AddText(Translations, translation);
        }
    }
    Section(false);
}

// ---- Texts ----------------------------------------------------------------------------------------

const vChanFilt::SectionIndex& vChanFilt::Section(bool reverse)
{
    SectionIndex& s = section_;
    const auto build = [](FOBJLIST<kl>& list, TextMap& map, std::vector<const kl*>* at) {
        map.clear();
        map.reserve(size_t(list.Count));
        if (at) {
            at->clear();
            at->reserve(size_t(list.Count));
        }
        int32_t position = 0;
        for (auto* node = list.Head; node; node = node->Next, ++position) {
            const std::string_view text = View(*node->Item);
            // The first of equal texts keeps its place; an empty text is never looked up.
            if (!text.empty())
                map.emplace(std::string(text), position);
            if (at)
                at->push_back(node->Item);
        }
    };
    if (s.sourceChanges != SourceTexts.Changes || s.translationChanges != Translations.Changes) {
        build(SourceTexts, s.sources, &s.sourceAt);
        s.translationAt.clear();
        s.translationAt.reserve(size_t(Translations.Count));
        for (auto* node = Translations.Head; node; node = node->Next)
            s.translationAt.push_back(node->Item);
        s.translations.clear();
        s.translationsIndexed = false;
        s.sourceChanges = SourceTexts.Changes;
        s.translationChanges = Translations.Changes;
    }
    // Only a reverse lookup reads the translations' index: it is made at the first.
    if (reverse && !s.translationsIndexed) {
        build(Translations, s.translations, nullptr);
        s.translationsIndexed = true;
    }
    return s;
}

const kl* vChanFilt::Translate(std::string_view text, bool reverse, bool collect)
{
    const SectionIndex& s = Section(reverse);
    const TextMap& from = reverse ? s.translations : s.sources;
    const std::vector<const kl*>& to = reverse ? s.sourceAt : s.translationAt;
    const auto hit = from.find(text);
    if (hit == from.end()) {
        if (!reverse && collect)
            AddUnrendered(AnsiString(std::string(text)));
        return nullptr;
    }
    // Lists of different lengths (changed by their owner) have no counterpart past the shorter.
    const size_t at = size_t(hit->second);
    if (at >= to.size() || View(*to[at]).empty())
        return nullptr;
    return to[at];
}

AnsiString vChanFilt::Render(const AnsiString& text, bool reverse)
{
    if (View(ActiveRend) == std::string_view(SourceRend.str()) || text.IsEmpty())
        return text;
    const kl* found = Translate(text.str(), reverse, CollectUnrendered);
    return found ? found->ToAnsiString() : text;
}

kl vChanFilt::Render(const kl& text, bool reverse)
{
    const std::string_view view = View(text);
    if (View(ActiveRend) == std::string_view(SourceRend.str()) || view.empty())
        return text;
    const kl* found = Translate(view, reverse, CollectUnrendered);
    return found ? *found : text;
}

AnsiString vChanFilt::Render(const char* text, bool reverse)
{
    const std::string_view view = text ? std::string_view(text) : std::string_view();
    if (View(ActiveRend) == std::string_view(SourceRend.str()) || view.empty())
        return AnsiString(text);
    const kl* found = Translate(view, reverse, CollectUnrendered && SourceTexts.Count > 0);
    return found ? found->ToAnsiString() : AnsiString(text);
}

void vChanFilt::AddUnrendered(const AnsiString& text)
{
    if (unrenderedChanges_ != Unrendered.Changes) {
        unrenderedSet_.clear();
        for (auto* node = Unrendered.Head; node; node = node->Next)
            unrenderedSet_.emplace(View(*node->Item));
    }
    if (unrenderedSet_.emplace(text.str()).second)
        Unrendered.Add(kl(text));
    unrenderedChanges_ = Unrendered.Changes;
}

bool vChanFilt::CloseUnrendered()
{
    const std::string_view language = View(ActiveRend);
    if (Unrendered.Count == 0 || language.empty())
        return true;
    if (IsForeignRendName(language))
        return false;
    // Texts the string section's reader would change go down with escapes, after the line that
    // tells it to read them (which a translator copies with the lines).
    std::string text;
    bool escaped = false;
    for (auto* node = Unrendered.Head; node; node = node->Next) {
        escaped = AppendEscaped(text, View(*node->Item), false) || escaped;
        text.append(node->Next ? "%=\n" : "%=");
    }
    if (escaped)
        text.insert(0, std::string(escapesLine) + "\n");
    if (!WriteReplacing(InFolder(AnsiString(std::string(language)) + "_untranslated.txt"), text))
        return false;
    Unrendered.Clear();
    return true;
}

// ---- Component blocks -----------------------------------------------------------------------------

bool vChanFilt::StoreRender(vTextComponent& component, const AnsiString& language, bool append)
{
    if (IsForeignRendName(language.str()))
        return false;
    const AnsiString path = InFolder(language + ".txt");
    kl text("");
    if (append && FileExists(path)) {
        std::string old;
        if (!ReadWhole(path, old))
            return false; // never written over a file that was not read
        text = Text(old);
    }
    Indent = kl("");
    // The blocks read escapes: they follow an escapes line, on a line of its own.
    kl blocks("");
    if (StoreItemsValues(component, blocks, true)) {
        if (!View(text).empty() && !View(text).ends_with('\n'))
            text += "\n";
        text += std::string(escapesLine).c_str();
        text += "\n";
        text += blocks;
    }
    text += "\n";
    text += std::string(storeEnd).c_str();
    text += "\n";
    return WriteReplacing(path, View(text));
}

bool vChanFilt::StoreItemsValues(vTextComponent& component, kl& text, bool descend)
{
    // A form owned by another form keeps its texts in a block of its own.
    if (component.IsForm() && !View(Indent).empty())
        return false;
    const AnsiString name = component.Name();
    if (name.IsEmpty())
        return false;
    FOBJLIST<kl> names, values;
    component.GetTextProps(names, values);
    kl block(Indent);
    block += "<";
    block += name.c_str();
    block += ">\n";
    int written = 0;
    for (auto *n = names.Head, *v = values.Head; n && v; n = n->Next, v = v->Next) {
        const std::string_view value = View(*v->Item);
        if (View(*n->Item) == "Name" || value.empty())
            continue;
        block += Indent;
        block += " ";
        block += *n->Item;
        block += "=";
        AppendValue(block, value);
        block += "\n";
        ++written;
    }
    if (descend) {
        struct Blocks : vOwnedVisitor {
            vChanFilt& filt;
            kl& block;
            int& written;
            Blocks(vChanFilt& f, kl& b, int& w) : filt(f), block(b), written(w) {}
            void Visit(vTextComponent& owned) override
            {
                IndentStep step(filt.Indent);
                if (filt.StoreItemsValues(owned, block, true))
                    ++written;
            }
        } blocks(*this, block, written);
        component.VisitOwned(blocks);
    }
    block += Indent;
    block += "</";
    block += name.c_str();
    block += ">\n";
    if (written == 0)
        return false;
    text += block;
    return true;
}

namespace {

// FNV-1a over the name and the closing flag: markers are short, and most lines hold several.
size_t KeyHash(std::string_view name, bool closing)
{
    uint64_t h = closing ? 0xCBF29CE484222325u : 0x84222325CBF29CE4u;
    for (const char c : name)
        h = (h ^ uint8_t(c)) * 0x100000001B3u;
    return size_t(h ^ h >> 32);
}

} // namespace

void vChanFilt::MarkerIndex::Build(FOBJLIST<kl>& text)
{
    at.clear();
    names_.clear();
    markers_.clear();
    lines_.clear();
    at.reserve(size_t(text.Count));
    slots_.assign(64, -1);
    std::vector<int32_t> found; // the marker of each occurrence, in text order (one per line)
    std::vector<int32_t> foundLine;
    found.reserve(size_t(text.Count));
    foundLine.reserve(size_t(text.Count));
    escapes.clear();
    escapes.reserve(size_t(text.Count));
    EscapesRegion region;
    for (auto* node = text.Head; node; node = node->Next) {
        const auto index = int32_t(at.size());
        const std::string_view line = View(*node->Item);
        at.push_back(node->Item);
        escapes.push_back(region.Step(line));
        // Every "<" of the line: the text up to the next angle bracket is a marker when that is ">".
        for (size_t p = line.find('<'); p != std::string_view::npos;) {
            size_t q = p + 1;
            while (q < line.size() && line[q] != '<' && line[q] != '>')
                ++q;
            if (q == line.size())
                break;
            if (line[q] == '<') {
                p = q;
                continue;
            }
            // A closing marker "</x>" is kept as x with the closing flag.
            std::string_view name = line.substr(p + 1, q - p - 1);
            const bool closing = name.starts_with('/');
            if (closing)
                name.remove_prefix(1);
            const size_t hash = KeyHash(name, closing);
            int32_t m = Find(name, closing, hash);
            if (m < 0)
                m = Insert(name, closing, hash);
            if (markers_[size_t(m)].lastLine != index) {
                markers_[size_t(m)].lastLine = index;
                ++markers_[size_t(m)].end;
                found.push_back(m);
                foundLine.push_back(index);
            }
            p = line.find('<', q + 1);
        }
    }
    // Each marker's lines together, in text order: the counts become ranges.
    int32_t next = 0;
    for (Marker& m : markers_) {
        m.begin = next;
        next += m.end;
        m.end = m.begin;
    }
    lines_.resize(size_t(next));
    for (size_t i = 0; i < found.size(); ++i)
        lines_[size_t(markers_[size_t(found[i])].end++)] = foundLine[i];
}

int32_t vChanFilt::MarkerIndex::Find(std::string_view name, bool closing, size_t hash) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
        const int32_t m = slots_[s];
        if (m < 0)
            return -1;
        const Marker& marker = markers_[size_t(m)];
        if (marker.hash == hash && marker.closing == closing && NameOf(marker) == name)
            return m;
    }
}

int32_t vChanFilt::MarkerIndex::Insert(std::string_view name, bool closing, size_t hash)
{
    // At most half the slots in use, so that a search soon meets a free one.
    if ((markers_.size() + 1) * 2 > slots_.size()) {
        slots_.assign(slots_.size() * 2, -1);
        const size_t mask = slots_.size() - 1;
        for (size_t m = 0; m < markers_.size(); ++m) {
            size_t s = markers_[m].hash & mask;
            while (slots_[s] >= 0)
                s = (s + 1) & mask;
            slots_[s] = int32_t(m);
        }
    }
    const size_t mask = slots_.size() - 1;
    size_t s = hash & mask;
    while (slots_[s] >= 0)
        s = (s + 1) & mask;
    slots_[s] = int32_t(markers_.size());
    markers_.push_back({uint32_t(names_.size()), uint32_t(name.size()), closing, hash, 0, 0, -1});
    names_.append(name);
    return slots_[s];
}

int32_t vChanFilt::MarkerIndex::First(std::string_view name, bool closing, int32_t first, int32_t last) const
{
    const int32_t m = Find(name, closing, KeyHash(name, closing));
    if (m < 0)
        return -1;
    const auto begin = lines_.begin() + markers_[size_t(m)].begin,
               end = lines_.begin() + markers_[size_t(m)].end;
    const auto found = std::lower_bound(begin, end, first);
    return found != end && *found <= last ? *found : -1;
}

int32_t vChanFilt::MarkerIndex::FirstFrom(std::string_view inner, int32_t first, int32_t last) const
{
    const bool closing = inner.starts_with('/');
    return First(closing ? inner.substr(1) : inner, closing, first, last);
}

int32_t vChanFilt::MarkerIndex::FirstClosing(std::string_view name, int32_t first, int32_t last) const
{
    return First(name, true, first, last);
}

const vChanFilt::MarkerIndex& vChanFilt::MarkersOf(FOBJLIST<kl>& lines, MarkerIndex& scratch)
{
    if (&lines != &Lines) {
        scratch.Build(lines);
        return scratch;
    }
    if (linesMarkersChanges_ != Lines.Changes) {
        linesMarkers_.Build(Lines);
        linesMarkersChanges_ = Lines.Changes;
    }
    return linesMarkers_;
}

int vChanFilt::LoadItemsValues(vTextComponent* component, FOBJLIST<kl>& lines, int first, int last)
{
    if (!component)
        return 0;
    MarkerIndex scratch;
    const MarkerIndex& markers = MarkersOf(lines, scratch);
    BlockWalk walk;
    walk.base = std::max(first, 0);
    walk.runAtLine.assign(size_t(std::max(int(markers.at.size()) - walk.base, 0)) + 1, -1);
    return LoadBlock(component, first, last, markers, walk);
}

int vChanFilt::Render(vTextComponent& component)
{
    return LoadItemsValues(&component, Lines, 0, Lines.Count - 1);
}

namespace {

// Runs of property lines up to this long are searched for a name; longer ones are looked up.
constexpr uint32_t shortRun = 8;

} // namespace

namespace {

// The first line in first .. last that holds the text, by a search of each line: for names the marker
// index cannot answer (they hold an angle bracket themselves).
int32_t FirstHolding(const std::vector<const kl*>& at, std::string_view text, int32_t first, int32_t last)
{
    for (int32_t i = first; i <= last; ++i)
        if (Holds(View(*at[size_t(i)]), text))
            return i;
    return -1;
}

} // namespace

const vChanFilt::BlockWalk::Run& vChanFilt::RunFrom(int32_t start, const MarkerIndex& markers,
                                                    BlockWalk& walk) const
{
    int32_t& at = walk.runAtLine[size_t(start - walk.base)];
    if (at >= 0)
        return walk.runs[size_t(at)];
    const std::string_view openTag = View(OpenTag), closeTag = View(CloseTag);
    const auto count = int32_t(markers.at.size());
    const auto first = uint32_t(walk.entries.size());
    int32_t line = start;
    for (; line < count; ++line) {
        const std::string_view text = WithoutLeadingBlanks(View(*markers.at[size_t(line)]));
        // A line commented out with "<//" is passed over; it does not end the property lines as a
        // nested block's line does.
        if (!text.empty() && text[0] == '<') {
            if (text.size() >= 3 && text[1] == '/' && text[2] == '/')
                continue;
            break;
        }
        // Only the active language's part counts: a tagged line yields it, whatever else the line holds
        // (a "//" after it is a comment, one inside it is part of the text).
        auto [property, value] = ReadPropertyLine(text, openTag, closeTag);
        if (value.empty() || (property.size() == 4 && std::memcmp(property.data(), "Name", 4) == 0))
            continue;
        if (HoldsEither(value, '~', '\\'))
            value = walk.converted.emplace_back(ValueOfLine(value, markers.escapes[size_t(line)]));
        walk.entries.push_back({line, property, value});
    }
    BlockWalk::Run run{line, first, uint32_t(walk.entries.size()) - first, nullptr};
    // A long run is looked up by name; a short one is searched.
    if (run.count > shortRun) {
        BlockWalk::NameIndex& index = walk.indexes.emplace_back();
        for (uint32_t i = first; i < first + run.count; ++i)
            index[walk.entries[i].name].push_back(i);
        run.byName = &index;
    }
    at = int32_t(walk.runs.size());
    walk.runs.push_back(run);
    return walk.runs.back();
}

int vChanFilt::LoadBlock(vTextComponent* component, int first, int last, const MarkerIndex& markers,
                         BlockWalk& walk)
{
    if (!component)
        return 0;
    first = std::max(first, 0);
    last = std::min(last, int(markers.at.size()) - 1);
    if (first > last)
        return 0;
    const AnsiString ownName = component->Name();
    const std::string_view name = ownName.str();
    int32_t open, close;
    if (!HoldsEither(name, '<', '>')) {
        open = markers.FirstFrom(name, first, last);
        close = open < 0 ? -1 : markers.FirstClosing(name, open, last);
    } else {
        const std::string opening = "<" + ownName.str() + ">", closing = "</" + ownName.str() + ">";
        open = FirstHolding(markers.at, opening, first, last);
        close = open < 0 ? -1 : FirstHolding(markers.at, closing, open, last);
    }
    if (close <= 0)
        return 0;

    // The property lines, up to the first line that begins with "<" (a nested block or the end) or
    // the last line given. Blocks that open on the same line share them: they are read once, and each
    // component looks up only its own properties, each taking its last value before that end.
    const BlockWalk::Run run = RunFrom(open + 1, markers, walk);
    const int32_t end = std::min(run.end, int32_t(last) + 1);
    component->GetTextPropNames(walk.ownNames);
    walk.found.clear();
    for (const std::string& property : walk.ownNames) {
        const BlockWalk::Entry* hit = nullptr;
        if (run.count <= shortRun) {
            for (uint32_t i = run.first; i < run.first + run.count && walk.entries[i].line < end; ++i)
                if (walk.entries[i].name == property)
                    hit = &walk.entries[i];
        } else {
            // The property's entries in line order; the last one before the end.
            const auto named = run.byName->find(property);
            if (named != run.byName->end()) {
                const std::vector<uint32_t>& at = named->second;
                const auto after = std::partition_point(
                    at.begin(), at.end(), [&](uint32_t i) { return walk.entries[i].line < end; });
                if (after != at.begin())
                    hit = &walk.entries[*std::prev(after)];
            }
        }
        if (hit)
            walk.found.push_back({hit->line, {hit->name, hit->value}});
    }
    // In the order of the lines.
    const auto byLine = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(walk.found.begin(), walk.found.end(), byLine))
        std::sort(walk.found.begin(), walk.found.end(), byLine);
    if (!walk.found.empty()) {
        // The list is the walk's until the component has taken it, which may bring it back into the
        // engine (a change event that translates another component: a walk of its own).
        std::vector<vTextProp> props = std::move(walk.props);
        props.clear();
        for (const auto& [line, prop] : walk.found)
            props.push_back(prop);
        component->SetTextProps(props);
        walk.props = std::move(props);
    }

    struct Blocks : vOwnedVisitor {
        vChanFilt& filt;
        int first, last;
        const MarkerIndex& markers;
        BlockWalk& walk;
        Blocks(vChanFilt& f, int from, int to, const MarkerIndex& m, BlockWalk& w)
            : filt(f), first(from), last(to), markers(m), walk(w)
        {
        }
        void Visit(vTextComponent& owned) override { filt.LoadBlock(&owned, first, last, markers, walk); }
    } blocks(*this, end, close - 1, markers, walk);
    component->VisitOwned(blocks);
    return close;
}
