// The selected item of a combo box or list box as text, and selecting an item by its text: how the
// configuration store keeps a box's selection.
#pragma once

#include "classlib/core/AnsiString.h"

class TComboBox;
class TListBox;

// The selected item's text; with no selection a combo box of the class "TComboBox" gives its edit
// text and anything else an empty text; an index past the items gives an empty text.
AnsiString GetComboBoxText(TComboBox* box);
AnsiString GetComboBoxText(TListBox* box);

// "_first" and "_last" select the first and the last item (false when there are none); any other
// text selects the first item equal to it byte for byte (letter case counts). False, and the
// selection unchanged, for an empty text or one that no item has.
bool SelectComboBoxText(const AnsiString& text, TComboBox* box);
bool SelectComboBoxText(const AnsiString& text, TListBox* box);
