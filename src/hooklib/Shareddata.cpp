#include "hooklib/Shareddata.h"

#include "hooklib/Dkcore.h"
#include "kelmlib/base/Optimum.h"
#include "platform/Mapping.h"
#include "platform/Sync.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

TMappedMemory::TMappedMemory(Mode mode, const char* name)
{
    platform::NamedMapping opened;
    if (mode == mmCreate) {
        platform::CreateNamedMapping(name, sharedBlockSize, opened);
        owner = true;
    } else {
        platform::OpenNamedMapping(name, sharedBlockSize, opened);
    }
    mapping = opened.handle;
    view = static_cast<SharedBlock*>(opened.view);
    // A new block reads as zeros anyway; an existing one (a repeated setup) must start afresh too.
    if (view && mode == mmCreate)
        VZeroMem(view, sharedBlockSize);
}

TMappedMemory::~TMappedMemory()
{
    platform::NamedMapping opened;
    opened.handle = mapping;
    opened.view = view;
    platform::CloseNamedMapping(opened);
}

namespace {

std::atomic<TMappedMemory*> processView{nullptr};

// Locks are made on first use: nothing runs when the library loads into a process.
std::mutex& ProcessViewLock()
{
    static std::mutex lock;
    return lock;
}

// What this process knows about the windows it attached: their settings objects and previous
// procedures. The block carries the same words, but another process could have written them.
struct OwnedWindow {
    std::unique_ptr<vDKCore> settings;
    uintptr_t previousProc = 0;
    // Set from the moment our procedure is installed until it is put back or the window is gone.
    bool subclassed = false;
    int32_t procIndex = 0;
};

// Dialogs of one process may run on different threads.
std::mutex& OwnedLock()
{
    static std::mutex lock;
    return lock;
}

std::map<BlockWindow, OwnedWindow>& OwnedWindows()
{
    static std::map<BlockWindow, OwnedWindow> windows;
    return windows;
}

} // namespace

SharedBlock* GetProcessView()
{
    // The hook procedures call this for every message: no lock once the holder exists.
    TMappedMemory* holder = processView.load(std::memory_order_acquire);
    if (!holder) {
        std::lock_guard<std::mutex> lock(ProcessViewLock());
        holder = processView.load(std::memory_order_acquire);
        if (!holder) {
            holder = new TMappedMemory(TMappedMemory::mmOpen);
            processView.store(holder, std::memory_order_release);
        }
    }
    return holder->view;
}

SharedBlock* PeekProcessView()
{
    TMappedMemory* holder = processView.load(std::memory_order_acquire);
    return holder ? holder->view : nullptr;
}

void ReleaseProcessView()
{
    std::lock_guard<std::mutex> lock(ProcessViewLock());
    delete processView.exchange(nullptr);
}

DialogSlot* FindDialogSlot(BlockWindow window, SharedBlock* view)
{
    if (!view || !window)
        return nullptr;
    for (DialogSlot& slot : view->slots)
        if (platform::AtomicLoad(slot.dialogWindow) == window)
            return &slot;
    return nullptr;
}

DialogSlot* ClaimDialogSlot(BlockWindow window, SharedBlock* view)
{
    // Window 0 would "claim" a free slot and leave it free.
    if (!view || !window)
        return nullptr;
    // A window already present keeps its slot, however many free slots lie before it.
    if (DialogSlot* present = FindDialogSlot(window, view))
        return present;
    // Dialogs of other processes claim at the same time: a slot is taken only if it is still free
    // at the moment of writing, otherwise the next free one is tried.
    for (DialogSlot& slot : view->slots)
        if (platform::AtomicCompareExchange<BlockWindow>(slot.dialogWindow, window, 0) == 0)
            return &slot;
    // A program that died with an attached dialog never freed its slot. Its window is gone; the slot
    // is taken over from exactly that dead value, so two claimers never both get it. The launcher's
    // sweep may free such a slot meanwhile: a slot found free now is taken as well.
    for (DialogSlot& slot : view->slots) {
        const BlockWindow held = platform::AtomicLoad(slot.dialogWindow);
        if ((!held || (held != window && !SlotWindowIsDialog(held))) &&
            platform::AtomicCompareExchange<BlockWindow>(slot.dialogWindow, window, held) == held)
            return &slot;
    }
    return nullptr;
}

std::vector<BlockWindow> ReclaimDeadSlots(SharedBlock* view)
{
    std::vector<BlockWindow> freed;
    if (!view)
        return freed;
    for (DialogSlot& slot : view->slots) {
        const BlockWindow held = platform::AtomicLoad(slot.dialogWindow);
        if (held && !SlotWindowIsDialog(held) &&
            platform::AtomicCompareExchange<BlockWindow>(slot.dialogWindow, 0, held) == held)
            freed.push_back(held);
    }
    return freed;
}

namespace {
std::atomic<SlotWindowCheck> slotWindowCheck{nullptr};
} // namespace

void SetSlotWindowCheck(SlotWindowCheck check)
{
    slotWindowCheck.store(check, std::memory_order_release);
}

bool SlotWindowIsDialog(BlockWindow window)
{
    if (SlotWindowCheck check = slotWindowCheck.load(std::memory_order_acquire))
        return check(window);
    return SystemWindowIsDialog(window);
}

void FreeDialogSlot(DialogSlot* slot)
{
    if (!slot)
        return;
    BlockWindow window = platform::AtomicLoad(slot->dialogWindow);
    std::unique_ptr<vDKCore> settings;
    if (window) {
        std::lock_guard<std::mutex> lock(OwnedLock());
        auto found = OwnedWindows().find(window);
        if (found != OwnedWindows().end()) {
            settings = std::move(found->second.settings);
            // A window still running through our procedure keeps its way on.
            if (!found->second.subclassed)
                OwnedWindows().erase(found);
        }
    }
    // The slot is free before the settings object goes, so nothing its destruction sets off can
    // make a new one for this slot.
    slot->slotSettings = 0;
    platform::AtomicStore<BlockWindow>(slot->dialogWindow, 0);
    settings.reset();
}

vDKCore* GetSlotSettings(DialogSlot* slot)
{
    BlockWindow window = slot ? platform::AtomicLoad(slot->dialogWindow) : 0;
    if (!window)
        return nullptr;
    vDKCore* settings;
    {
        std::lock_guard<std::mutex> lock(OwnedLock());
        OwnedWindow& owned = OwnedWindows()[window];
        if (!owned.settings)
            owned.settings = std::make_unique<vDKCore>();
        settings = owned.settings.get();
    }
    slot->slotSettings = uint32_t(reinterpret_cast<uintptr_t>(settings));
    return settings;
}

vDKCore* FindSlotSettings(const DialogSlot* slot)
{
    BlockWindow window = slot ? slot->dialogWindow : 0;
    if (!window)
        return nullptr;
    std::lock_guard<std::mutex> lock(OwnedLock());
    auto found = OwnedWindows().find(window);
    return found == OwnedWindows().end() ? nullptr : found->second.settings.get();
}

void SetSlotPreviousProc(DialogSlot* slot, uintptr_t procedure)
{
    BlockWindow window = slot ? slot->dialogWindow : 0;
    if (!window)
        return;
    {
        std::lock_guard<std::mutex> lock(OwnedLock());
        OwnedWindows()[window].previousProc = procedure;
    }
    slot->previousProc = uint32_t(procedure);
}

uintptr_t GetSlotPreviousProc(const DialogSlot* slot)
{
    BlockWindow window = slot ? slot->dialogWindow : 0;
    if (!window)
        return 0;
    std::lock_guard<std::mutex> lock(OwnedLock());
    auto found = OwnedWindows().find(window);
    return found == OwnedWindows().end() ? 0 : found->second.previousProc;
}

void RememberSubclass(BlockWindow window, uintptr_t previousProc, int32_t procIndex)
{
    if (!window)
        return;
    std::lock_guard<std::mutex> lock(OwnedLock());
    OwnedWindow& owned = OwnedWindows()[window];
    owned.subclassed = true;
    owned.previousProc = previousProc;
    owned.procIndex = procIndex;
}

bool FindSubclass(BlockWindow window, uintptr_t& previousProc, int32_t& procIndex)
{
    if (!window)
        return false;
    std::lock_guard<std::mutex> lock(OwnedLock());
    auto found = OwnedWindows().find(window);
    if (found == OwnedWindows().end() || !found->second.subclassed)
        return false;
    previousProc = found->second.previousProc;
    procIndex = found->second.procIndex;
    return true;
}

void ForgetSubclass(BlockWindow window)
{
    std::lock_guard<std::mutex> lock(OwnedLock());
    auto found = OwnedWindows().find(window);
    if (found == OwnedWindows().end())
        return;
    found->second.subclassed = false;
    found->second.previousProc = 0;
    if (!found->second.settings)
        OwnedWindows().erase(found);
}

AnsiString GetBlockText(const char* field, int size)
{
    if (!field || size <= 0)
        return AnsiString();
    const void* end = std::memchr(field, 0, size_t(size));
    return AnsiString(field, end ? int(static_cast<const char*>(end) - field) : size);
}

bool SetBlockText(char* field, int size, const char* text, int length)
{
    if (!field || size <= 0)
        return false;
    if (!text || length < 0)
        length = 0;
    int kept = std::min(length, size - 1);
    if (kept > 0)
        VCopyMemFromTo(text, field, unsigned(kept));
    field[kept] = 0;
    return kept == length;
}

WideString GetBlockTextW(const char16_t* field, int units)
{
    if (!field || units <= 0)
        return WideString();
    int n = 0;
    while (n < units && field[n])
        ++n;
    return WideString(std::u16string(field, size_t(n)));
}

bool SetBlockTextW(char16_t* field, int units, const WideString& text)
{
    if (!field || units <= 0)
        return false;
    int kept = std::min(text.Length(), units - 1);
    std::copy_n(text.str().data(), kept, field);
    field[kept] = 0;
    return kept == text.Length();
}

uint32_t UM_COMMAND = 0xC173;
uint32_t UM_SHUTDOWN = 0xC174;
uint32_t UM_HOOKINPUT = 0xC175;
uint32_t UM_DIALOGNOTIFY = 0xC176;
uint32_t UM_RAISEPANELS = 0xC177;
uint32_t UM_REDRAWDIALOG = 0xC178;
uint32_t UM_SETFOCUS = 0xC179;
uint32_t UM_UPDATESHELLLINKS = 0xC17A;
uint32_t UM_BOOKMARKCOMMAND = 0xC17B;
uint32_t UM_DIALOGNOTIFYSYNC = 0xC17C;
uint32_t UM_SETVIEWMODE = 0xC17D;

namespace {

struct PrivateMessage {
    const char* name;
    uint32_t* number;
};

// The names are the product's own, so that no other program registers them by chance.
const PrivateMessage privateMessages[privateMessageCount] = {
    {"Quillvane.UM_COMMAND", &UM_COMMAND},
    {"Quillvane.UM_SHUTDOWN", &UM_SHUTDOWN},
    {"Quillvane.UM_HOOKINPUT", &UM_HOOKINPUT},
    {"Quillvane.UM_DIALOGNOTIFY", &UM_DIALOGNOTIFY},
    {"Quillvane.UM_RAISEPANELS", &UM_RAISEPANELS},
    {"Quillvane.UM_REDRAWDIALOG", &UM_REDRAWDIALOG},
    {"Quillvane.UM_SETFOCUS", &UM_SETFOCUS},
    {"Quillvane.UM_UPDATESHELLLINKS", &UM_UPDATESHELLLINKS},
    {"Quillvane.UM_BOOKMARKCOMMAND", &UM_BOOKMARKCOMMAND},
    {"Quillvane.UM_DIALOGNOTIFYSYNC", &UM_DIALOGNOTIFYSYNC},
    {"Quillvane.UM_SETVIEWMODE", &UM_SETVIEWMODE},
};

} // namespace

const char* PrivateMessageName(int index)
{
    return index >= 0 && index < privateMessageCount ? privateMessages[index].name : nullptr;
}

uint32_t* PrivateMessageNumber(int index)
{
    return index >= 0 && index < privateMessageCount ? privateMessages[index].number : nullptr;
}

void RegisterPrivateMessages()
{
    // The call-window hooks call this for every message they look at: one load once it is done.
    static std::atomic<bool> registered{false};
    if (registered.load(std::memory_order_acquire))
        return;
    static std::once_flag once;
    std::call_once(once, [] {
        for (const PrivateMessage& message : privateMessages)
            if (uint32_t number = RegisterMessageName(message.name))
                *message.number = number;
    });
    registered.store(true, std::memory_order_release);
}
