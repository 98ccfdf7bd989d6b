/*
 * Builds the entry lists of the configuration store and moves whole stream contents into and out
 * of a package as single objects. Both stream functions work through a buffer in memory and answer
 * false when it cannot be allocated. Saving takes what lies after the stream's position, so a
 * caller that has just written the stream must first go back to its start.
 */
#include "kelmlib/package/Saveconfig.h"

#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Fpacketinternal.h"

#include "classlib/core/Classes.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

bool SimpleSaveConfig::OneComponent::Mode(AnsiString& mode) const
{
    const std::string& text = ModeText.str();
    // A text that ends in its bar gives an empty mode, as substr at the very end is allowed. With
    // two bars mode is left unchanged.
    const size_t bar = text.find('|');
    if (bar != std::string::npos && text.find('|', bar + 1) != std::string::npos)
        return false;
    mode = bar == std::string::npos ? AnsiString() : AnsiString(text.substr(bar + 1));
    return true;
}

SimpleSaveConfig::OneComponent* SimpleSaveConfig::AddComponent(TComponent* component,
                                                               const AnsiString& modeText)
{
    auto* entry = new OneComponent(component, modeText);
    Components.Add(entry);
    return entry;
}

SimpleSaveConfig::OneValue* SimpleSaveConfig::AddValue(const AnsiString& objectName,
                                                       const AnsiString& pocketName,
                                                       const AnsiString& packerName, const AnsiString& value)
{
    auto* entry = new OneValue(objectName, pocketName, packerName, value);
    Values.Add(entry);
    return entry;
}

bool SaveAllStreamTo(FPACK* pack, TStream* stream, const AnsiString& objectName)
{
    if (pack == nullptr || stream == nullptr)
        return false;
    const int64_t size = stream->GetSize() - stream->GetPosition();
    // A position past the end makes the size negative; the upper limit is there because
    // UpdateObject is given the length in 32 bits.
    if (size < 0 || size > INT32_MAX)
        return false;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (size > 0 && stream->Read(bytes.data(), int(size)) != int(size))
        return false;
    return pack->UpdateObject(objectName, bytes.data(), int32_t(size), KL::STRING, "");
}

bool LoadStreamFrom(FPACK* pack, TStream* stream, const AnsiString& objectName)
{
    if (pack == nullptr || stream == nullptr)
        return false;
    const ONEOBJECTDESCRIPTOR* record = pack->GetObjectRecByName(objectName);
    // A record whose region or sizes the file cannot hold is refused before anything is allocated.
    if (record == nullptr || !FpackInternals::Backed(*pack, *record))
        return false;
    std::vector<uint8_t> body;
    try {
        // One byte more, so that an empty body has a buffer too.
        body.resize(size_t(record->size) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int32_t size = record->size;
    bool checksumOk = false;
    if (!pack->GetObjectA(objectName, body.data(), -1, &checksumOk) || !checksumOk)
        return false;
    // Emptied first, so that a longer former content leaves no tail after the new body. From here
    // on a short write answers false with the old content already gone.
    stream->SetSize(0);
    stream->SetPosition(0);
    return size == 0 || stream->Write(body.data(), size) == size;
}
