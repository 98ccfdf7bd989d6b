// A chart's look as one line of configuration text (its titles, legend, frame, gradient, zoom and
// axis titles, see Chartcfg.h for the record), and the chart editor opened on one of its pages with
// the others hidden.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/win/Chart.h"
#include "classlib/win/Charteditor.h"

// The chart's configuration text: its component stream in the record, packed when that is shorter.
// Empty for a null chart and for a chart whose stream is longer than the record can describe.
AnsiString GetChartCfg(TChart* chart);

// What a configuration text may give a chart: a text is outside input, and a chart draws its pens,
// fonts and title lines as it is told, at a cost that grows with them. A pen is at most
// maxChartCfgPenWidth pixels wide (and not narrower than 0), a font's height at most
// maxChartCfgFontHeight pixels either way (the sign chooses cell or character height), and a title
// holds its first maxChartCfgTitleLines lines; SetChartCfg brings larger values down to these.
inline constexpr int maxChartCfgPenWidth = 32;
inline constexpr int maxChartCfgFontHeight = 200;
inline constexpr int maxChartCfgTitleLines = 40;

// Applies a configuration text to the chart: its Title, SubTitle, Foot, SubFoot, Frame, Gradient,
// Legend, Zoom and the bottom, top, left and right axis titles take those of the stored chart, within
// the bounds above; everything else of the chart (series, axis ranges, colours) stays. An empty text
// or a null chart does nothing. A text that does not give a readable chart stream raises EReadError
// and leaves the chart as it was.
void SetChartCfg(TChart* chart, const AnsiString& text);

// The chart editor on the titles, the legend or the left axis of the chart, shown modally with the
// other pages hidden; a null chart opens nothing. While it is open TeeOnShowEditor is hOnShowEditor;
// what it held before is kept in _oldHShow, called by hOnShowEditor, and put back when the editor
// closes, also when it raises.
void EditTitles(TChart* chart);
void EditLegend(TChart* chart);
void EditAxis(TChart* chart);

// Trims the editor form when it shows: only the page named by ChartEditorPageName stays, the form
// takes the small font, the "BAdd" and "BDelete" buttons are hidden; the form is repainted and the
// hook that was installed before (_oldHShow) is called with it.
void hOnShowEditor(TChartEditForm* form);

// The editor-show hook that was installed before the editor functions put in hOnShowEditor.
extern TTeeOnShowEditor _oldHShow;
