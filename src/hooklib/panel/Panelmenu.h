// The panel's general menu (prepared each time it opens) and its commands that are not bookmark
// commands, the item command that copies paths, "Home", the filter examples, the view settings read
// from the dialog, and the help.
#pragma once

class TfrmA;

// Binds the handlers of the panel's menu and of the place editor's example and "Get" buttons.
void BindPanelMenuHandlers(TfrmA* panel);
