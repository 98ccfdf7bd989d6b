// Recently-used lists: names (paths of recently opened files, say) with a hit count, most used
// first, kept in a file package as one text object, and the two holders that bind a list to a
// package file.
//
// The stored form is a STRING object whose text is the names, each followed by "*"; the object's
// catalogue record carries a tag in its user byte. Hit counts are not stored.
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class FPACK;
class SimpleSaveConfig;

// The most names a stored list holds: a save writes no more, a load refuses a text with more.
inline constexpr int32_t lastOpenMaxNames = 512;

class LastOpenControl : public FOBJECT {
public:
    class OneLink {
    public:
        AnsiString Name;
        int32_t Hits = 1;

        explicit OneLink(const AnsiString& name) : Name(name) {}
        virtual ~OneLink() = default;
        // The list's order: more hits first (the list's stable sort keeps equal counts in place).
        bool operator<(const OneLink& other) const { return Hits > other.Hits; }
    };

    // The largest number of names SaveTo writes (never more than lastOpenMaxNames).
    int32_t Limit;
    // The head is the most recent addition until SaveTo sorts the list.
    FOBJLIST<OneLink> Links;

    explicit LastOpenControl(int32_t limit = 10);

    // Empties the links.
    void Clear() override;

    // A name already listed (letter case ignored, by the user's locale): one more hit, or with
    // remove its link goes; true. A new name: with remove nothing happens, without it a link with one
    // hit goes to the head; false. An empty name changes nothing (false).
    bool Add(const AnsiString& name, bool remove);
    // Sorts the links by hits, most first (equal counts keep their order), and writes the first
    // min(Limit, count) names as the object's text; the object's user byte gets the tag's low byte.
    // False when the object could not be written.
    bool SaveTo(FPACK* pack, const AnsiString& objectName, int tag);
    // Makes the list the stored names, the first at the head, each with one hit per time it is
    // stored (names differing in letter case only make one link, spelled as the last of them).
    // A missing object gives an empty list. A text that cannot be read or holds more than
    // lastOpenMaxNames names is refused: the list stays as it was and the answer is false.
    bool LoadFrom(FPACK* pack, const AnsiString& objectName);

    // The locale's comparison ignoring letter case: negative, 0 (the same name) or positive.
    static int CompareNames(const AnsiString& a, const AnsiString& b);
};

// A named holder whose list goes into the package file of a configuration store, under its name
// followed by ".lastOpens".
class NAMEDOBJECTSCONTAINER : public vNamedObject {
public:
    LastOpenControl LastOpens;

    explicit NAMEDOBJECTSCONTAINER(const AnsiString& name = AnsiString(), int32_t limit = 10);

    // Only the configuration's file name is used; an empty one does nothing. An empty container
    // name is reported in a stop box and the object is then named ".lastOpens". False when the
    // package did not open or a write or read failed; a load of a file that does not exist reads an
    // empty list and creates nothing.
    bool SaveCfgTo(SimpleSaveConfig& config);
    bool LoadCfgFrom(SimpleSaveConfig& config);

    AnsiString ObjectName();
};

// A holder whose list goes into a package file given at each call, under the holder's name, with
// the tag's low byte in the object's user byte.
class VCLMRU {
public:
    AnsiString Name;
    int32_t Tag;
    LastOpenControl LastOpens;

    explicit VCLMRU(const AnsiString& name = AnsiString(), int32_t tag = 0, int32_t limit = 10);

    // An empty holder name does nothing. A save makes the file's folder chain when missing and the
    // package when the file is missing or empty. A load of a file that does not exist reads an empty
    // list and creates nothing. False when the package did not open or a write or read failed.
    bool SaveLastOpens(const AnsiString& fileName);
    bool LoadLastOpens(const AnsiString& fileName);
};
