// The component configuration store: the state of chosen components of a form, and a set of named
// texts, kept in one file package and put back.
//
// Each component entry names its mode after a bar in its mode text ("caption|SizePos"):
//   "Full" or empty  the component's published properties as a component stream (object N), and
//                    for a combo box its item index (N.ii)
//   "SizePos"        N.Left, N.Top, N.Width, N.Height as decimal texts
//   "SizeOnly"       N.Width, N.Height
//   "ActiveItem"     a combo or list box's selected item text (N.ActiveItem), or the whole package
//                    of a component whose state is a package (vPackageStored), packed "zlib_best"
// where N is the component's Name. Any other mode stores nothing; a text with more than one bar is
// refused. Component objects go into the package's default pocket; the text values follow, each
// selecting its pocket (when it names one) for itself and the values after it.
//
// A load reads everything it needs from the package before it changes anything: a package or an
// object that cannot be read refuses the load whole.
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/package/Fpacket.h"

#include "classlib/core/AnsiString.h"

class TStream;
class TComponent;

class SimpleSaveConfig {
public:
    enum OPERATION { opSave = 0, opLoad = 1 };

    class OneComponent {
    public:
        // Not owned.
        TComponent* Component;
        // A free text, a bar and the mode ("caption|SizePos"); only the mode is read.
        AnsiString ModeText;

        OneComponent(TComponent* component, const AnsiString& modeText)
            : Component(component), ModeText(modeText)
        {
        }
        virtual ~OneComponent() = default;
        // The text after the bar; empty without one. False when the text has more than one bar.
        bool Mode(AnsiString& mode) const;
    };

    class OneValue {
    public:
        AnsiString ObjectName;
        AnsiString PocketName; // empty: none
        AnsiString PackerName; // empty: stored raw
        AnsiString Value;

        OneValue(const AnsiString& objectName, const AnsiString& pocketName, const AnsiString& packerName,
                 const AnsiString& value)
            : ObjectName(objectName), PocketName(pocketName), PackerName(packerName), Value(value)
        {
        }
        virtual ~OneValue() = default;
    };

    AnsiString FileName;
    FOBJLIST<OneComponent> Components;
    FOBJLIST<OneValue> Values;

    SimpleSaveConfig() = default;
    explicit SimpleSaveConfig(const AnsiString& fileName) : FileName(fileName) {}
    SimpleSaveConfig(const SimpleSaveConfig&) = delete;
    SimpleSaveConfig& operator=(const SimpleSaveConfig&) = delete;
    virtual ~SimpleSaveConfig() = default;

    // Appends an entry; the list owns it.
    OneComponent* AddComponent(TComponent* component, const AnsiString& modeText);
    OneValue* AddValue(const AnsiString& objectName, const AnsiString& pocketName,
                       const AnsiString& packerName, const AnsiString& value);

    // Saves or loads every entry (Windows only). A save opens the package (a missing or empty file
    // becomes a new one); a file that does not open as a package is never written. A load of a file
    // that does not exist, is empty or does not open gives false and touches nothing; a stored value
    // that is missing leaves its component's or text's value as it is. False also when an entry was
    // refused or a write or a component's read failed.
    bool Do(OPERATION operation);
};

// The stream's bytes from its position to its end as the raw STRING object of that name. False
// when they cannot be had or the write failed.
bool SaveAllStreamTo(FPACK* pack, TStream* stream, const AnsiString& objectName);
// The object's whole body into the stream, which it replaces (the position is left at its end).
// False, and the stream untouched, when there is no such object or its body cannot be read whole
// (a read failure or a checksum that does not match).
bool LoadStreamFrom(FPACK* pack, TStream* stream, const AnsiString& objectName);

// WriteTextObject, the one writer of free texts into a package, is declared in Fpacket.h.
