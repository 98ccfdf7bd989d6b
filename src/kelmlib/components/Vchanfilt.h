// vChanFilt: the library's localisation engine. An application keeps one plain-text language file per
// language (a "render") in a language folder, names the active language in the folder's "active.txt",
// and asks the engine to translate single texts and the published text properties of its forms and
// components. Texts without a translation can be collected and written to a file of their own
// (language + "_untranslated.txt"), for a translator to complete the language file.
//
// A language file holds component blocks and a string section, in the system code page:
//
//   <Form1>                         a component's opening line (its Name between angle brackets)
//    Caption=<ru>...</ru><de>...</de>   a text property: the active language's part between its tags
//    <Button1>                      an owned component's block, indented by one more blank
//     Caption=OK
//    </Button1>
//   </Form1>                        the closing line
//   <stringSection>                 opens the string section (anywhere in its line)
//   Open%=<ru>...</ru><de>...</de>  a source text, "%=", its translation
//   </stringSection>
//
// A line ends at LF or CR LF; blank lines do not count. Inside a line the sequences backslash-n and
// backslash-r stand for a line feed and a carriage return (not inside quotes). A translation without
// the active language's opening tag counts whole; with it, only the part up to the next closing tag.
//
// In a property's value "~" stands for a line feed, and the block writer puts down the characters the
// reader would otherwise change as escapes the reader turns back: "\x5C" for a backslash before "n",
// "r" or "x", "\x7E" for "~", "\x3C" for "<" (so that a value holds no marker, tag or "<//") and
// "\x0D" for a carriage return. The untranslated file's texts go down the same way for the string
// section, with "\x0A" for a line feed and "\x25" for the "%" of "%=" (and "~" as it is).
//
// Only lines that follow the escapes line "<//\x escapes>" read escapes: the block writer puts it
// before the blocks of each store, and the untranslated file begins with it when one of its texts
// needed an escape (a translator copies it with the lines into the string section). It holds up to
// the line that ends a store of blocks ("//" and 42 hyphens, alone) or the string section's closing
// line.
// Files written before the escapes hold no such line: "\x0D" and the like there stay text, and every
// text and value reads as it did.
//
// The engine is portable: a component is reached through vTextComponent. The Windows build adds the
// same operations over the class library's components (Vchanfilt_win.cpp, Vchanfilt_win.h).
//
// Lookups go through indexes built once per loaded text: a hash index of the string section (the first
// of equal texts wins), and an index of the "<...>" markers the lines hold, so that translating a form
// costs about one lookup per component however long the file is.
#pragma once

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A text property's name and value, as the engine hands them to a component.
struct vTextProp {
    std::string_view name;
    std::string_view value;
};

class vTextComponent;

// What a walk over the components a component owns does with each of them.
class vOwnedVisitor {
public:
    virtual void Visit(vTextComponent& owned) = 0;

protected:
    ~vOwnedVisitor() = default;
};

// A component as the engine sees it: its name, whether it is a form, the components it owns (in
// their order) and its published text properties.
class vTextComponent {
public:
    virtual ~vTextComponent() = default;
    virtual AnsiString Name() const = 0;
    virtual bool IsForm() const = 0;
    virtual int OwnedCount() const = 0;
    // The owned component at the index (0 .. OwnedCount() - 1), as an object of its own.
    virtual std::unique_ptr<vTextComponent> Owned(int index) const = 0;
    // Hands each owned component, in order, to the visitor; the object handed over serves only for
    // that call. The engine walks a tree this way. By default each comes from Owned (a null one is
    // passed over); a component whose owned ones can share one object on the stack overrides it, so
    // that the walk makes no object per component.
    virtual void VisitOwned(vOwnedVisitor& visitor) const;
    // Empties both lists and appends the name and the current value of every published text property,
    // in the class's order (names and values at the same positions).
    virtual void GetTextProps(FOBJLIST<kl>& names, FOBJLIST<kl>& values) const = 0;
    // The names of its published text properties, in the class's order. By default those GetTextProps
    // gives; a component that can name them without reading their values overrides it.
    virtual void GetTextPropNames(std::vector<std::string>& names) const;
    // Sets every published text property whose name equals a name of the list exactly to its value, in
    // the list's order; other names are passed over.
    virtual void SetTextProps(const std::vector<vTextProp>& props) = 0;
};

#ifdef _WIN32
class TComponent;
#endif

class vChanFilt {
public:
    // The language the application's own texts are written in ("English" once a language is chosen).
    AnsiString SourceRend;
    // The language folder, without a trailing backslash; set by the owner.
    AnsiString Folder;
    // The active language: the base name of its file.
    kl ActiveRend;
    // "<" and "</" with the first two characters of the active language and ">", in lower case.
    kl OpenTag;
    kl CloseTag;
    // The indentation of the component-block writer.
    kl Indent;
    // When true, texts without a translation are collected; set by the owner.
    bool CollectUnrendered = false;
    // The texts collected since they were last written, each once.
    FOBJLIST<kl> Unrendered;
    // The string section: source texts and their translations, at the same positions (an empty
    // translation: none for the active language).
    FOBJLIST<kl> SourceTexts;
    FOBJLIST<kl> Translations;
    // The languages of the folder (ScanAvailRends).
    FOBJLIST<kl> AvailRends;
    // The lines of the loaded language file, without empty ones.
    FOBJLIST<kl> Lines;

    vChanFilt() = default;
    vChanFilt(const vChanFilt&) = delete;
    vChanFilt& operator=(const vChanFilt&) = delete;

    // Lists the folder's languages: every file whose name ends in ".txt", with ".txt" taken out,
    // except "active" (any case), names holding "active" and names holding "_untranslated". The
    // content of "active.txt", bytes as they are, becomes the active language; a name there holding a
    // path separator or ".." is not taken. Without an active language English is active.
    void ScanAvailRends();
    // Writes the active language's name to "active.txt" (no line break). The new file replaces the old
    // one; false when it could not be written, and the old file then stays.
    bool StoreActiveRendName();
    // Writes what was collected for the active language, then makes the named language active and
    // loads its file into Lines (falling back to "russian.txt", then "english.txt", when the file is
    // missing, empty or cannot be read whole). A name holding a path separator or ".." loads English.
    // The string section is not read: PrepareStringSection does that. Texts collected for the language
    // left that could not be written are dropped.
    void LoadRend(const AnsiString& name);
    // Reads the string section of the loaded lines into SourceTexts and Translations. Lines without a
    // complete section change nothing.
    void PrepareStringSection();

    // The translation of the text (reverse: the source text of a translation). With the source
    // language active the text comes back as it is. A text not found comes back as it is, and when
    // translating forward with CollectUnrendered it is collected; the zero-terminated form collects only
    // when a string section was read.
    AnsiString Render(const AnsiString& text, bool reverse);
    kl Render(const kl& text, bool reverse);
    AnsiString Render(const char* text, bool reverse);

    // Collects the text unless an equal one is already collected.
    void AddUnrendered(const AnsiString& text);
    // Writes the collected texts, each followed by "%=" and separated by LF, to the active language's
    // untranslated file (replacing it) and forgets them. True when there was nothing to write or it
    // was written; false when the file could not be written (the texts are kept, the old file stays).
    bool CloseUnrendered();
    bool IsEmpty() const { return Lines.Count == 0; }

    // Component blocks.

    // Writes the component's block (and those of the components it owns) to the language file of the
    // language, after the file's old content with append, then a separator line. The new file replaces
    // the old one. False when the old content could not be read whole or the file could not be written;
    // the old file then stays.
    bool StoreRender(vTextComponent& component, const AnsiString& language, bool append);
    // Appends the component's block to the text: its non-empty text properties (Name excepted) and,
    // with descend, the blocks of the components it owns, indented by one more blank. A component
    // without a name, a form inside another block, and a block that would hold nothing write nothing.
    // True when a block was written.
    bool StoreItemsValues(vTextComponent& component, kl& text, bool descend);
    // Applies the component's block found between the lines first and last (the first line that holds
    // its opening marker, up to the first that holds its closing one) to the component and to the
    // components it owns. The index of the closing line; 0 when the block was not found. A property
    // named twice in a block takes its last value. Each property line is read once per call, however
    // many blocks begin on the same line.
    int LoadItemsValues(vTextComponent* component, FOBJLIST<kl>& lines, int first, int last);
    // LoadItemsValues over all loaded lines.
    int Render(vTextComponent& component);

#ifdef _WIN32
    // The same over the class library's components (Vchanfilt_win.cpp).
    bool StoreRender(TComponent* component, const AnsiString& language, bool append);
    bool StoreItemsValues(TComponent* component, kl& text, bool descend);
    int LoadItemsValues(TComponent* component, FOBJLIST<kl>& lines, int first, int last);
    int Render(TComponent* component);
#endif

private:
    // Hashing and comparing by the text, so that lookups take a view of the text asked for.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using TextMap = std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>>;

    // The string section's indexes: each non-empty text to the position of its first occurrence, and
    // the texts by position; remade when either list changed since. The translations' index serves
    // reverse lookups only and is made at the first of them.
    struct SectionIndex {
        TextMap sources;
        TextMap translations;
        std::vector<const kl*> sourceAt;
        std::vector<const kl*> translationAt;
        uint64_t sourceChanges = UINT64_MAX;
        uint64_t translationChanges = UINT64_MAX;
        bool translationsIndexed = false;
    };
    // The lines of a text by position, and where each marker "<x>" (x free of angle brackets) stands.
    // Every occurrence of "<Name>" for a Name without angle brackets is one of these markers, so the
    // index answers "the first line that holds it" as a search of the lines would. Built in one pass
    // over the text; it keeps copies of the markers, and the lines' elements, valid while the list is
    // not changed (FOBJLIST::Changes).
    class MarkerIndex {
    public:
        std::vector<const kl*> at;
        // By line: the line reads the writers' escapes.
        std::vector<bool> escapes;

        void Build(FOBJLIST<kl>& text);
        // The first line in first .. last that holds "<" + inner + ">", or -1; FirstClosing looks for
        // "</" + name + ">".
        int32_t FirstFrom(std::string_view inner, int32_t first, int32_t last) const;
        int32_t FirstClosing(std::string_view name, int32_t first, int32_t last) const;

    private:
        // One distinct marker: its text (without the "/" of a closing one) in names_, and its lines,
        // ascending, at begin .. end - 1 of lines_.
        struct Marker {
            uint32_t offset, length;
            bool closing;
            size_t hash;
            int32_t begin, end;
            int32_t lastLine;
        };
        std::string names_;
        std::vector<Marker> markers_;
        std::vector<int32_t> slots_; // open addressing over markers_; -1 is free
        std::vector<int32_t> lines_;

        std::string_view NameOf(const Marker& m) const
        {
            return std::string_view(names_).substr(m.offset, m.length);
        }
        int32_t Find(std::string_view name, bool closing, size_t hash) const;
        int32_t First(std::string_view name, bool closing, int32_t first, int32_t last) const;
        int32_t Insert(std::string_view name, bool closing, size_t hash);
    };

    SectionIndex section_;
    // The collected texts, for the test of a new one; remade when the list changed since.
    std::unordered_set<std::string, TextHash, std::equal_to<>> unrenderedSet_;
    uint64_t unrenderedChanges_ = UINT64_MAX;

    // The marker index of Lines, made when a language is loaded and again when Lines was changed.
    MarkerIndex linesMarkers_;
    uint64_t linesMarkersChanges_ = UINT64_MAX;

    void SetTags(const kl& name);
    // The indexes as the lookup needs them (reverse: the translations' index too).
    const SectionIndex& Section(bool reverse);
    // The counterpart of a non-empty text (its translation, or with reverse its source text), or null
    // when the text is not found or its counterpart is empty. A text not found forward is collected
    // with collect.
    const kl* Translate(std::string_view text, bool reverse, bool collect);
    // A file of the language folder.
    AnsiString InFolder(const AnsiString& leaf) const;
    const MarkerIndex& MarkersOf(FOBJLIST<kl>& lines, MarkerIndex& scratch);
    // What one walk over a tree of components reads of the lines, so that each property line is read
    // once however many blocks open on the same line: the runs of property lines by the line they
    // start at, the lines' properties, and the lists each block reuses.
    struct BlockWalk {
        // One property line: its line, its property's name, and the value the component takes.
        struct Entry {
            int32_t line;
            std::string_view name;
            std::string_view value;
        };
        // A long run's entries by name, each name's in line order.
        using NameIndex = std::unordered_map<std::string_view, std::vector<uint32_t>>;
        // The property lines that follow a line: entries[first .. first + count - 1], and where they
        // stop (the first line that begins with "<", or the end). A long run also has its index.
        struct Run {
            int32_t end;
            uint32_t first, count;
            const NameIndex* byName;
        };
        int32_t base = 0;               // the first line a run may start at
        std::vector<int32_t> runAtLine; // by line - base: the run's index, or -1
        std::vector<Run> runs;
        std::vector<Entry> entries;
        std::deque<NameIndex> indexes;
        std::deque<std::string> converted; // the values whose text differs from their line's
        std::vector<std::string> ownNames;
        std::vector<std::pair<int32_t, vTextProp>> found;
        std::vector<vTextProp> props;
    };
    const BlockWalk::Run& RunFrom(int32_t start, const MarkerIndex& markers, BlockWalk& walk) const;
    int LoadBlock(vTextComponent* component, int first, int last, const MarkerIndex& markers,
                  BlockWalk& walk);
};

// A language name that names a file outside the language folder: it holds "\", "/", ":" or "..".
bool IsForeignRendName(std::string_view name);
