// The configuration store's work on the components: saving them into the package and putting them
// back, and the selected item of combo and list boxes as text.
#include "kelmlib/package/Saveconfig_win.h"
#include "kelmlib/package/Saveconfig.h"

#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Packstored.h"

#include "classlib/core/Classes.h"
#include "classlib/core/FileSys.h"
#include "classlib/core/SysUtils.h"
#include "classlib/win/Compstream.h"
#include "classlib/win/Controls.h"
#include "classlib/win/StdCtrls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

// ---- the selected item as text -----------------------------------------------------------------

namespace {

template <class Box>
AnsiString SelectedText(Box* box)
{
    if (box == nullptr)
        return AnsiString();
    const int count = box->Items->Count;
    const int index = box->ItemIndex;
    if (index >= count || index < -1)
        return AnsiString();
    if (index == -1)
        return std::strcmp(box->ClassName(), "TComboBox") == 0 ? box->GetText() : AnsiString();
    return box->Items->Get(index);
}

template <class Box>
bool SelectText(const AnsiString& text, Box* box)
{
    if (box == nullptr || text.IsEmpty())
        return false;
    const int count = box->Items->Count;
    if (text == "_first" || text == "_last") {
        if (count == 0)
            return false;
        box->ItemIndex = text == "_first" ? 0 : count - 1;
        return true;
    }
    for (int i = 0; i < count; ++i)
        if (box->Items->Get(i) == text) {
            box->ItemIndex = i;
            return true;
        }
    return false;
}

} // namespace

AnsiString GetComboBoxText(TComboBox* box)
{
    return SelectedText(box);
}

AnsiString GetComboBoxText(TListBox* box)
{
    return SelectedText(box);
}

bool SelectComboBoxText(const AnsiString& text, TComboBox* box)
{
    return SelectText(text, box);
}

bool SelectComboBoxText(const AnsiString& text, TListBox* box)
{
    return SelectText(text, box);
}

// ---- the store ---------------------------------------------------------------------------------

namespace {

// Positions and sizes read back stay within what a window can take; sizes are at least 15.
constexpr int32_t coordinateLimit = 32767;
constexpr int32_t minimumSize = 15;

enum class Mode { none, full, sizePos, sizeOnly, activeItem };

Mode ModeOf(const AnsiString& text)
{
    if (text.IsEmpty() || text == "Full")
        return Mode::full;
    if (text == "SizePos")
        return Mode::sizePos;
    if (text == "SizeOnly")
        return Mode::sizeOnly;
    if (text == "ActiveItem")
        return Mode::activeItem;
    return Mode::none;
}

// What one entry read from the package before anything is changed; an unset value was not stored.
struct Stored {
    TComponent* component = nullptr;
    Mode mode = Mode::none;
    std::optional<int32_t> left, top, width, height, itemIndex;
    std::unique_ptr<TMemoryStream> stream;
    std::optional<AnsiString> text;
    std::unique_ptr<FPACK> packet;
};

// How a stored value was found.
enum class Found { missing, value, damaged };

// A number, truncated toward zero and kept within 32 bits.
Found ReadNumber(FPACK& pack, const AnsiString& name, std::optional<int32_t>& value)
{
    const long double v = pack.GetFloatValue(name);
    if (pack.LastError == packNotFound)
        return Found::missing;
    if (pack.LastError != packOk || !std::isfinite(v))
        return Found::damaged;
    value = int32_t(std::clamp<long double>(std::trunc(v), INT32_MIN, INT32_MAX));
    return Found::value;
}

Found ReadText(FPACK& pack, const AnsiString& name, std::optional<AnsiString>& text)
{
    const kl value = pack.GetStringValue(name, nullptr, false);
    if (pack.LastError == packNotFound)
        return Found::missing;
    if (pack.LastError != packOk)
        return Found::damaged;
    text = value.ToAnsiString();
    return Found::value;
}

Found ReadStream(FPACK& pack, const AnsiString& name, std::unique_ptr<TMemoryStream>& stream)
{
    if (pack.GetObjectRecByName(name) == nullptr)
        return Found::missing;
    auto read = std::make_unique<TMemoryStream>();
    if (!LoadStreamFrom(&pack, read.get(), name))
        return Found::damaged;
    stream = std::move(read);
    return Found::value;
}

Found ReadPacket(FPACK& pack, const AnsiString& name, std::unique_ptr<FPACK>& packet)
{
    if (pack.GetObjectRecByName(name) == nullptr)
        return Found::missing;
    auto read = std::make_unique<FPACK>();
    read->UseMemoryFile();
    if (!pack.GetPacket(*read, name))
        return Found::damaged;
    packet = std::move(read);
    return Found::value;
}

// Everything an entry of that mode loads. False when a stored value cannot be read.
bool Gather(FPACK& pack, Stored& s)
{
    const AnsiString& n = s.component->Name;
    bool sound = true;
    auto take = [&sound](Found found) { sound = sound && found != Found::damaged; };
    auto* control = dynamic_cast<TControl*>(s.component);
    switch (s.mode) {
    case Mode::full:
        take(ReadStream(pack, n, s.stream));
        if (dynamic_cast<TCustomComboBox*>(s.component) != nullptr)
            take(ReadNumber(pack, n + ".ii", s.itemIndex));
        break;
    case Mode::sizePos:
        if (control != nullptr) {
            take(ReadNumber(pack, n + ".Left", s.left));
            take(ReadNumber(pack, n + ".Top", s.top));
        }
        [[fallthrough]];
    case Mode::sizeOnly:
        if (control != nullptr) {
            take(ReadNumber(pack, n + ".Width", s.width));
            take(ReadNumber(pack, n + ".Height", s.height));
        }
        break;
    case Mode::activeItem:
        if (dynamic_cast<TComboBox*>(s.component) != nullptr ||
            dynamic_cast<TListBox*>(s.component) != nullptr)
            take(ReadText(pack, n + ".ActiveItem", s.text));
        else if (dynamic_cast<vPackageStored*>(s.component) != nullptr)
            take(ReadPacket(pack, n, s.packet));
        break;
    case Mode::none:
        break;
    }
    return sound;
}

using Getter = int (TControl::*)() const;
using Setter = void (TControl::*)(const int&);

// Sets the value; a control that refuses it (throws) keeps the value it had.
void SetOrKeep(TControl* control, Getter get, Setter set, int value)
{
    const int previous = (control->*get)();
    try {
        (control->*set)(value);
    } catch (...) {
        try {
            (control->*set)(previous);
        } catch (...) {
        }
    }
}

void SetPosition(TControl* control, Getter get, Setter set, const std::optional<int32_t>& value)
{
    if (value)
        SetOrKeep(control, get, set, std::clamp(*value, -coordinateLimit, coordinateLimit));
}

void SetSize(TControl* control, Getter get, Setter set, const std::optional<int32_t>& value)
{
    if (value)
        SetOrKeep(control, get, set, std::clamp(*value, minimumSize, coordinateLimit));
}

// Reads the stream into the component, a windowed control keeping its place and size. False when
// the stream did not read.
bool ApplyFull(Stored& s)
{
    auto* windowed = dynamic_cast<TWinControl*>(s.component);
    const TRect place = windowed != nullptr ? windowed->GetBoundsRect() : TRect();
    // A combo box whose item index is not stored keeps the one it had, whatever the stream's items
    // or text did to it.
    auto* combo = dynamic_cast<TCustomComboBox*>(s.component);
    const int itemIndex = combo != nullptr ? int(combo->ItemIndex) : -1;
    bool ok = true;
    if (s.stream) {
        s.stream->SetPosition(0);
        // An unticked box is what a check box's stream leaves out: the box starts unticked.
        auto* box = std::strcmp(s.component->ClassName(), "TCheckBox") == 0
                        ? dynamic_cast<TCheckBox*>(s.component)
                        : nullptr;
        const bool wasChecked = box != nullptr && box->GetChecked();
        try {
            if (box != nullptr)
                box->SetChecked(false);
            ReadComponent(*s.stream, s.component);
        } catch (...) {
            ok = false;
            if (box != nullptr && box->GetChecked() != wasChecked)
                box->SetChecked(wasChecked);
        }
    }
    if (combo != nullptr) {
        const int wanted = s.itemIndex ? *s.itemIndex : itemIndex;
        if (combo->ItemIndex != wanted)
            combo->ItemIndex = wanted;
    }
    if (windowed != nullptr) {
        SetOrKeep(windowed, &TControl::GetLeft, &TControl::SetLeft, place.left);
        SetOrKeep(windowed, &TControl::GetTop, &TControl::SetTop, place.top);
        SetOrKeep(windowed, &TControl::GetWidth, &TControl::SetWidth, place.Width());
        SetOrKeep(windowed, &TControl::GetHeight, &TControl::SetHeight, place.Height());
    }
    return ok;
}

// Puts back what Gather read. False when a part of it did not take.
bool Apply(Stored& s)
{
    auto* control = dynamic_cast<TControl*>(s.component);
    switch (s.mode) {
    case Mode::full:
        return ApplyFull(s);
    case Mode::sizePos:
    case Mode::sizeOnly:
        if (control != nullptr) {
            SetPosition(control, &TControl::GetLeft, &TControl::SetLeft, s.left);
            SetPosition(control, &TControl::GetTop, &TControl::SetTop, s.top);
            SetSize(control, &TControl::GetWidth, &TControl::SetWidth, s.width);
            SetSize(control, &TControl::GetHeight, &TControl::SetHeight, s.height);
        }
        return true;
    case Mode::activeItem:
        if (auto* combo = dynamic_cast<TComboBox*>(s.component)) {
            if (s.text)
                SelectComboBoxText(*s.text, combo);
            if (combo->OnChange)
                combo->OnChange(nullptr);
        } else if (auto* list = dynamic_cast<TListBox*>(s.component)) {
            if (s.text)
                SelectComboBoxText(*s.text, list);
        } else if (auto* stored = dynamic_cast<vPackageStored*>(s.component); stored != nullptr && s.packet) {
            return stored->LoadStateFrom(*s.packet);
        }
        return true;
    case Mode::none:
        return true;
    }
    return true;
}

bool WriteNumber(FPACK& pack, const AnsiString& name, int value)
{
    return WriteTextObject(pack, name, IntToStr(value));
}

// Writes one entry's objects. False when one of them could not be had or written.
bool Save(FPACK& pack, TMemoryStream& stream, TComponent* component, Mode mode)
{
    const AnsiString& n = component->Name;
    auto* control = dynamic_cast<TControl*>(component);
    switch (mode) {
    case Mode::full: {
        stream.SetSize(0);
        try {
            WriteComponent(stream, component);
        } catch (...) {
            stream.SetSize(0);
            return false;
        }
        stream.SetPosition(0);
        bool ok = SaveAllStreamTo(&pack, &stream, n);
        stream.SetSize(0);
        if (auto* combo = dynamic_cast<TCustomComboBox*>(component))
            ok = WriteNumber(pack, n + ".ii", combo->ItemIndex) && ok;
        return ok;
    }
    case Mode::sizePos:
        if (control == nullptr)
            return true;
        return WriteNumber(pack, n + ".Left", control->GetLeft()) &&
               WriteNumber(pack, n + ".Top", control->GetTop()) &&
               WriteNumber(pack, n + ".Width", control->GetWidth()) &&
               WriteNumber(pack, n + ".Height", control->GetHeight());
    case Mode::sizeOnly:
        if (control == nullptr)
            return true;
        return WriteNumber(pack, n + ".Width", control->GetWidth()) &&
               WriteNumber(pack, n + ".Height", control->GetHeight());
    case Mode::activeItem:
        if (auto* combo = dynamic_cast<TComboBox*>(component))
            return WriteTextObject(pack, n + ".ActiveItem", GetComboBoxText(combo));
        if (auto* list = dynamic_cast<TListBox*>(component))
            return WriteTextObject(pack, n + ".ActiveItem", GetComboBoxText(list));
        if (auto* stored = dynamic_cast<vPackageStored*>(component)) {
            // The state goes into a package in memory first: a state that fails to save replaces
            // nothing in the file.
            FPACK memory;
            memory.UseMemoryFile();
            return memory.Open(n, nullptr, 10000, false) && stored->SaveStateTo(memory) &&
                   pack.AddPacket(memory, n, "zlib_best");
        }
        return true;
    case Mode::none:
        return true;
    }
    return true;
}

// Selects the value's pocket when it names one; the pocket stays for the values after it. A pocket
// that cannot be had (or, loading, does not exist) leaves none selected, so nothing is read from or
// written into another pocket.
void SelectPocket(FPACK& pack, const SimpleSaveConfig::OneValue& value, bool create)
{
    if (!value.PocketName.IsEmpty() && !pack.SetPocket(value.PocketName.c_str(), -1, create, create))
        pack.CurrentPocket = pocketNone;
}

int64_t FileSizeOf(const AnsiString& fileName)
{
    TSearchRec rec;
    const bool found = FindFirst(fileName, faAnyFile, rec) == 0;
    const int64_t size = found ? rec.Size : -1;
    FindClose(rec);
    return size;
}

} // namespace

bool SimpleSaveConfig::Do(OPERATION operation)
{
    const bool save = operation == opSave;
    // A load opens only a package that is there: opening a missing or empty file would make one.
    if (!save && (!FileExists(FileName) || FileSizeOf(FileName) <= 0))
        return false;
    FPACK pack;
    pack.UseDiskFile();
    if (!pack.Open(FileName, nullptr, 10000, false))
        return false;
    bool ok = true;

    if (save) {
        TMemoryStream stream;
        for (auto* node = Components.Head; node != nullptr; node = node->Next) {
            AnsiString mode;
            const OneComponent& entry = *node->Item;
            if (entry.Component == nullptr || !entry.Mode(mode)) {
                ok = false;
                continue;
            }
            ok = Save(pack, stream, entry.Component, ModeOf(mode)) && ok;
        }
        for (auto* node = Values.Head; node != nullptr; node = node->Next) {
            const OneValue& value = *node->Item;
            SelectPocket(pack, value, true);
            const AnsiString& text = value.Value;
            ok = pack.UpdateObject(value.ObjectName, text.c_str(), text.Length() + 1, KL::STRING,
                                   value.PackerName.c_str()) &&
                 ok;
        }
        pack.Free();
        return ok;
    }

    // Everything is read before anything changes: a value that cannot be read refuses the load.
    std::vector<Stored> stored;
    stored.reserve(size_t(std::max(Components.Count, 0)));
    bool sound = true;
    for (auto* node = Components.Head; node != nullptr && sound; node = node->Next) {
        AnsiString mode;
        const OneComponent& entry = *node->Item;
        if (entry.Component == nullptr || !entry.Mode(mode)) {
            ok = false;
            continue;
        }
        Stored& s = stored.emplace_back();
        s.component = entry.Component;
        s.mode = ModeOf(mode);
        sound = Gather(pack, s);
    }
    std::vector<std::optional<AnsiString>> texts(size_t(std::max(Values.Count, 0)));
    size_t at = 0;
    for (auto* node = Values.Head; node != nullptr && sound; node = node->Next, ++at) {
        SelectPocket(pack, *node->Item, false);
        sound = ReadText(pack, node->Item->ObjectName, texts[at]) != Found::damaged;
    }
    pack.Free();
    if (!sound)
        return false;

    for (Stored& s : stored)
        ok = Apply(s) && ok;
    at = 0;
    for (auto* node = Values.Head; node != nullptr; node = node->Next, ++at)
        if (texts[at])
            node->Item->Value = *texts[at];
    return ok;
}
