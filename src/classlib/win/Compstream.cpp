// The component stream (placeholder bodies until the writer and reader land).
#include "classlib/win/Compstream.h"

void WriteComponent(TStream&, TComponent*) {}

void ReadComponent(TStream&, TComponent*) {}
