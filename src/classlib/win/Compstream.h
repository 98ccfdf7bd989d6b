// The component stream: a component's published properties written to and read from a stream in the
// class library's binary form (signature "TPF0").
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/win/Controls.h"

// Writes the component's published properties whose values differ from what its constructor sets.
void WriteComponent(TStream& stream, TComponent* component);
// Reads a stream written by WriteComponent into the existing component: the properties of its own
// class are set, unknown ones skipped; a damaged stream raises EReadError.
void ReadComponent(TStream& stream, TComponent* component);
