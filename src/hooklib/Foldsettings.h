// The settings text: the one text form of a settings object's configuration. Written whole to the
// settings file, or for one application with one of its dialogs, which travels through the shared
// block to the dialog's process and back. This unit holds the global keys, the application records
// ("APP" blocks) and the fold settings that application and dialog records share; the dialog
// records ("OFDLG" blocks) are Folddialog.
//
// Reading never throws: absent keys take their defaults, broken text is read as far as it parses.
#pragma once

#include "hooklib/Foldvalues.h"

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Structtxt.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>

class vDKCore;
class vFoldDialog;

// Size of the shared block's text area for the one-application text, terminating zero included.
constexpr int32_t AppSettingsTextSize = 32768;
// A one-application text travels through the block tagged with the window it is for: a first line
// "//for <window>" that readers skip as a comment. Every program shares the one text area, so a
// dialog builds only from a text tagged for it and the launcher takes back only a text its dialog
// tagged. The tag fits in windowTagReserve bytes, which the one-application text leaves free.
constexpr int32_t windowTagReserve = 24;
AnsiString TagTextFor(uintptr_t window, const AnsiString& text);
// True when the text's first line is the tag of this window (not 0).
bool TextIsFor(uintptr_t window, const AnsiString& text);

// What application and dialog records share: where the dialog opens and how its list looks.
class vFoldSettings : public vViewSettings {
public:
    // 0 the dialog's own folder, 1 the application record's choice, 2 lastFolder, 3 userDefFolder.
    int8_t restoreLastFolderType = 0;
    WideString lastFolder;
    WideString userDefFolder;
    WideString lastItem;
    bool restoreFocus = true;

    vFoldSettings() {}
    // "restoreLastFolderType" (absent 0), "restoreFocus" ("true"/"True" only), the three folders from
    // their code lists, and the four view keys.
    virtual void ReadFoldFrom(StructTXTReader& block);
    // The view keys (empty prefix), "restoreLastFolderType", "restoreFocus", then one line each for
    // "lastFolder", "userDefFolder" and "lastItem".
    virtual AnsiString GetFoldAsText();
    ~vFoldSettings() override;
};

// One application, told apart by the lower-cased file name of its executable.
class vFoldApplication : public vNamedObject, public vFoldSettings {
public:
    // Remembered geometry in thousandths of the screen; the FS set is for tall dialogs.
    int32_t wScreenPercFoldSize = 500;
    int32_t hScreenPercFoldSize = 600;
    int32_t xPosPerc = 200;
    int32_t yPosPerc = 200;
    int32_t wScreenPercFoldSizeFS = 400;
    int32_t hScreenPercFoldSizeFS = 800;
    int32_t xPosPercFS = 200;
    int32_t yPosPercFS = 200;
    bool usePercentResize = true;    // the remembered geometry is applied
    vRecentCollection recentFolders; // "rec"
    vFoldPlace placeRoot;
    vDKCore* owner;             // not owned
    WideString applicationPath; // lower-cased executable file name
    FOBJLIST<vFoldDialog> dialogs;
    int32_t activeGroup = 0;
    AnsiString catName = "Category0";

    explicit vFoldApplication(vDKCore* ownerCore);
    vFoldApplication(const vFoldApplication&) = delete;
    vFoldApplication& operator=(const vFoldApplication&) = delete;
    ~vFoldApplication() override;
};

// The settings text. Without a filter: every application record, then the global keys (the whole
// file). With a dialog record: only the application that holds it, with only that dialog, then the
// global keys; this one-application text always fits AppSettingsTextSize with its terminating zero:
// when it would not, the oldest recent entries are left out of it until it does.
AnsiString GetSettingsText(vDKCore& settings, vFoldDialog* filter);

// Reads a settings text into the settings object; true when the whole text parsed.
// Without a filter the application records are replaced by those of the text and every global key
// is read. With a dialog record (merge, the launcher taking a dialog's text back): the first APP
// block named like one of the settings' applications is read into it, with only the dialog block
// named like one of its dialogs; records the text does not name stay. The global keys are taken
// from the text only where the dialog's side changed them since pushedText (the text the dialog
// was given) was made: a key whose value is still the pushed one keeps the settings' value, and a
// recent list takes only the entries the dialog added (or used again) and removed. Without
// pushedText nothing tells what the dialog changed, and every global key of the text is taken.
bool ReadSettingsText(vDKCore& settings, const AnsiString& text, vFoldDialog* filter,
                      const AnsiString* pushedText = nullptr);
// The same for a text already parsed into reader.
void ReadSettingsTree(vDKCore& settings, StructTXTReader& reader, vFoldDialog* filter,
                      const AnsiString* pushedText = nullptr);

// The "APP" block of one record: all its dialogs, or only the filter dialog.
AnsiString GetAppText(vFoldApplication& app, vFoldDialog* filter);
// Reads one parsed APP block into the record (merge with a filter: only the dialog block named like
// one of the record's dialogs, and its recent folders by the entries changed since pushedApp, when
// given).
void ReadAppBlock(vFoldApplication& app, StructTXTReader& block, vFoldDialog* filter,
                  vFoldApplication* pushedApp = nullptr);
// The dialog record is one of the application's (by address).
bool AppHasDialog(vFoldApplication& app, vFoldDialog* dialog);

// Recent-list merge: list takes from returned the entries added or used again since pushed (in
// front, in returned's order) and loses those removed since then; entries are compared by
// vRecentCollection::KeyOf. With applyLimit the list's limit is applied to the result.
void MergeRecentChanges(vRecentCollection& list, vRecentCollection& pushed, vRecentCollection& returned,
                        bool applyLimit);
