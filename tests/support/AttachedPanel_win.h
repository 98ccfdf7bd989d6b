// A panel attached as the hook library attaches one: a block of its own made and taken as the
// library's view, its data folder a temporary folder (so the bookmarks folder is one too), a window
// standing in for the dialog in a slot, the slot's settings object with the dialog's record, and the
// record's panel and companions. Everything goes with the object.
#pragma once

#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Recordlookup.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Panelform.h"

#include "support/ShownForm_win.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <memory>
#include <string>

class AttachedPanel {
public:
    TempFolder data;
    std::unique_ptr<TMappedMemory> block;
    std::unique_ptr<ShownForm> dialog;
    DialogSlot* slot = nullptr;
    vDKCore* settings = nullptr;
    vFoldDialog* record = nullptr;
    TfrmA* panel = nullptr;

    AttachedPanel()
    {
        RegisterPrivateMessages();
        block = std::make_unique<TMappedMemory>(TMappedMemory::mmCreate);
        if (!block->view)
            return;
        SetBlockText(block->view->dataFolder, AnsiString(data.Path().string()));
        std::filesystem::create_directories(BookmarksFolder());
        // The library's own view of the block is opened again, on this block.
        ReleaseProcessView();
        dialog = std::make_unique<ShownForm>(150, 120, 500, 300);
        const uintptr_t window = uintptr_t(HWND(dialog->Handle));
        slot = ClaimDialogSlot(BlockWindow(window), block->view);
        settings = GetSlotSettings(slot);
        if (!settings)
            return;
        settings->loaded = true;
        record = FindOrCreateDialogRecord(settings, window);
        record->window = window;
        record->dialogKind = 1;
        CreateCompanionForms(*record);
        panel = record->panel;
        panel->dialogWindow = window;
    }
    AttachedPanel(const AttachedPanel&) = delete;
    AttachedPanel& operator=(const AttachedPanel&) = delete;
    ~AttachedPanel()
    {
        if (record)
            DestroyCompanionForms(*record);
        if (slot)
            FreeDialogSlot(slot);
        ReleaseProcessView();
    }

    bool Ready() const { return panel && panel->GetDialogRecord() == record; }
    std::filesystem::path BookmarksFolder() const { return data.Path() / "bookmarks"; }
    std::filesystem::path CategoryFile(const std::string& name) const
    {
        return BookmarksFolder() / (name + ".qlb");
    }
};
