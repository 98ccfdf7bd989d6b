#include "hooklib/panel/Explorermirror.h"

void BindMirrorHandlers(TfrmA*) {}

void RebuildExplorerMirrors(TfrmA*, bool, bool) {}
