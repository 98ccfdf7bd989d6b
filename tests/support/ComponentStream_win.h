// A component through the component stream, and the palette, for the tests of published properties.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/win/Compstream.h"
#include "classlib/win/Controls.h"

#include <algorithm>
#include <string>
#include <vector>

// The bytes the stream writes of the component.
inline std::string StreamBytes(TComponent* component)
{
    TMemoryStream stream;
    WriteComponent(stream, component);
    return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
}

// Writes the source and reads what it wrote into the target.
inline void CopyThroughStream(TComponent* source, TComponent* target)
{
    TMemoryStream stream;
    WriteComponent(stream, source);
    stream.Position = 0;
    ReadComponent(stream, target);
}

// The class is registered on the palette page "Kelm".
inline bool OnKelmPalette(const char* className)
{
    const std::vector<AnsiString> kelm = RegisteredComponents("Kelm");
    return std::find(kelm.begin(), kelm.end(), AnsiString(className)) != kelm.end();
}
