// The named block "QLVN" that the launcher and every hooked process share: its byte layout, the six
// dialog slots, the holder of a mapped view, and the private window messages with their
// sub-commands.
//
// The block is written by other processes, so everything read from it is outside input: texts are
// read no further than their field, and the pointer words (previousProc, slotSettings, launcherCore,
// the callback records) are never followed. Each process keeps its own table of what those words
// stood for.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class vDKCore;

// A window handle as the block stores it. The product is a 32-bit program, so every handle and
// pointer word of the block is 4 bytes wide; 0 is no window.
using BlockWindow = uint32_t;

constexpr char sharedBlockName[] = "QLVN";
constexpr uint32_t sharedBlockSize = 44264;
constexpr int dialogSlotCount = 6;

// Dialog kinds as kindAnswer and dialogKind carry them.
enum : uint8_t {
    dkNone = 0,
    dkFileDialog = 1,   // Open or Save dialog
    dkBrowseFolder = 2, // Browse-for-folder dialog
    dkNonStandard = 3,  // never stored in a slot
    dkExplorer = 4,     // Explorer window
};

// One attached dialog (528 bytes).
struct DialogSlot {
    uint32_t previousProc;      // the dialog's procedure before subclassing; never called from here
    BlockWindow dialogWindow;   // 0 marks a free slot
    uint32_t slotSettings;      // the owner process's settings object; never followed
    char dialogRecordName[256]; // "dlg%d" name of the dialog record, written when the panel is built
    char templateName[256];     // detection template that matched, copied from exchangeName at attach
    uint8_t dialogKind;         // dkFileDialog, dkBrowseFolder or dkExplorer
    uint8_t reserved525[3];
};

// A callback record {code pointer, object pointer} that the launcher hands over; only stored.
struct CallbackRecord {
    uint32_t code;
    uint32_t object;
};

// The 24 bytes of a low-level mouse hook's event record (MSLLHOOKSTRUCT of a 32-bit process).
struct MouseEventRecord {
    int32_t x;
    int32_t y;
    uint32_t mouseData;
    uint32_t flags;
    uint32_t time;
    uint32_t extraInfo;
};

// The whole block (44264 bytes, little-endian). Every offset is checked below.
struct SharedBlock {
    uint32_t attachCount; // every attach attempt that installed the subclass procedure
    uint8_t reserved4;
    uint8_t kindAnswer;      // launcher's answer to CmdQueryKind (dk...)
    uint8_t flagAnswer;      // launcher's answer to CmdQueryAllowed / CmdQueryOfficeTitle: 1 yes
    uint8_t placementBusy;   // 1 while the hook waits for CmdRestorePlacement
    char exchangeName[260];  // a detection-template name, either direction
    uint32_t hookKeyboardLL; // the four hook handles, for CallNextHookEx
    uint32_t hookMouseLL;
    uint32_t hookCallWndProcRet;
    uint32_t hookCallWndProc;
    uint32_t shutdownWord;      // cleared at shutdown; nobody reads it
    uint32_t textLease;         // which request appSettingsText belongs to now (Textlease.h); 0: none
    BlockWindow launcherWindow; // target of every request
    uint32_t setupWord;         // cleared at setup; nobody reads it
    uint32_t launcherProcessId;
    CallbackRecord setupCallbacks[3];
    int32_t lastCreateCode; // the creation record of the return hook
    uint32_t lastCreateMessage;
    BlockWindow lastCreateWindow;
    DialogSlot slots[dialogSlotCount];
    uint32_t launcherCore;        // the launcher's settings object; never followed
    char appSettingsText[32768];  // one application's settings text, either direction
    char programFolder[512];      // launcher's folder, no trailing backslash
    char dataFolder[512];         // ...\KelmSoft_Quillvane\cfg, no trailing backslash
    char textAnswer[256];         // launcher's answer to CmdQueryTitle / CmdQueryEditClass
    char16_t chosenFilePath[512]; // UTF-16 file chosen in the last file dialog
    uint8_t reserved38584[20];
    BlockWindow allowedCacheWindow; // the allowed-application cache: window and answer
    uint8_t allowedCacheAnswer;
    uint8_t reserved38609[3]; // padding before the mouse record
    MouseEventRecord lastMouseEvent;
    uint32_t reserved38636;
    char interfaceTexts[5618]; // language texts (Langtexts.h), ending with the launcher's ten
    uint8_t reserved44258[6];
};

static_assert(sizeof(MouseEventRecord) == 24);
static_assert(sizeof(CallbackRecord) == 8);
static_assert(sizeof(DialogSlot) == 528);
static_assert(offsetof(DialogSlot, previousProc) == 0);
static_assert(offsetof(DialogSlot, dialogWindow) == 4);
static_assert(offsetof(DialogSlot, slotSettings) == 8);
static_assert(offsetof(DialogSlot, dialogRecordName) == 12);
static_assert(offsetof(DialogSlot, templateName) == 268);
static_assert(offsetof(DialogSlot, dialogKind) == 524);
static_assert(offsetof(DialogSlot, reserved525) == 525);

static_assert(sizeof(SharedBlock) == sharedBlockSize);
static_assert(offsetof(SharedBlock, attachCount) == 0);
static_assert(offsetof(SharedBlock, reserved4) == 4);
static_assert(offsetof(SharedBlock, kindAnswer) == 5);
static_assert(offsetof(SharedBlock, flagAnswer) == 6);
static_assert(offsetof(SharedBlock, placementBusy) == 7);
static_assert(offsetof(SharedBlock, exchangeName) == 8);
static_assert(offsetof(SharedBlock, hookKeyboardLL) == 268);
static_assert(offsetof(SharedBlock, hookMouseLL) == 272);
static_assert(offsetof(SharedBlock, hookCallWndProcRet) == 276);
static_assert(offsetof(SharedBlock, hookCallWndProc) == 280);
static_assert(offsetof(SharedBlock, shutdownWord) == 284);
static_assert(offsetof(SharedBlock, textLease) == 288);
static_assert(offsetof(SharedBlock, launcherWindow) == 292);
static_assert(offsetof(SharedBlock, setupWord) == 296);
static_assert(offsetof(SharedBlock, launcherProcessId) == 300);
static_assert(offsetof(SharedBlock, setupCallbacks) == 304);
static_assert(offsetof(SharedBlock, setupCallbacks) + 2 * sizeof(CallbackRecord) == 320);
static_assert(offsetof(SharedBlock, lastCreateCode) == 328);
static_assert(offsetof(SharedBlock, lastCreateMessage) == 332);
static_assert(offsetof(SharedBlock, lastCreateWindow) == 336);
static_assert(offsetof(SharedBlock, slots) == 340);
static_assert(offsetof(SharedBlock, slots) + dialogSlotCount * sizeof(DialogSlot) == 3508);
static_assert(offsetof(SharedBlock, launcherCore) == 3508);
static_assert(offsetof(SharedBlock, appSettingsText) == 3512);
static_assert(offsetof(SharedBlock, programFolder) == 36280);
static_assert(offsetof(SharedBlock, dataFolder) == 36792);
static_assert(offsetof(SharedBlock, textAnswer) == 37304);
static_assert(offsetof(SharedBlock, chosenFilePath) == 37560);
static_assert(sizeof(SharedBlock::chosenFilePath) == 1024);
static_assert(offsetof(SharedBlock, reserved38584) == 38584);
static_assert(offsetof(SharedBlock, allowedCacheWindow) == 38604);
static_assert(offsetof(SharedBlock, allowedCacheAnswer) == 38608);
static_assert(offsetof(SharedBlock, reserved38609) == 38609);
static_assert(offsetof(SharedBlock, lastMouseEvent) == 38612);
static_assert(offsetof(SharedBlock, reserved38636) == 38636);
static_assert(offsetof(SharedBlock, interfaceTexts) == 38640);
static_assert(offsetof(SharedBlock, reserved44258) == 44258);

// Offset of slot i from the start of the block.
constexpr size_t DialogSlotOffset(int i)
{
    return 340 + 528 * size_t(i);
}

// The creation record of the return hook is kept only when the high half of the third callback's
// code word (the 16-bit word at offset 322) is non-zero. The word is read as a switch, never called.
inline bool CreationRecordWanted(const SharedBlock& block)
{
    return (block.setupCallbacks[2].code >> 16) != 0;
}

// Private window messages. Numbers from 0xC000 up are what Windows hands out to registered
// messages, so a fixed number there could be another program's message: every process registers
// them by name (RegisterPrivateMessages) before it sends or tests one. Until then, and on systems
// without window messages, they hold the numbers below.
extern uint32_t UM_COMMAND;          // 0xC173; wParam: a sub-command below
extern uint32_t UM_SHUTDOWN;         // 0xC174
extern uint32_t UM_HOOKINPUT;        // 0xC175
extern uint32_t UM_DIALOGNOTIFY;     // 0xC176
extern uint32_t UM_RAISEPANELS;      // 0xC177
extern uint32_t UM_REDRAWDIALOG;     // 0xC178
extern uint32_t UM_SETFOCUS;         // 0xC179
extern uint32_t UM_UPDATESHELLLINKS; // 0xC17A
extern uint32_t UM_BOOKMARKCOMMAND;  // 0xC17B
extern uint32_t UM_DIALOGNOTIFYSYNC; // 0xC17C
extern uint32_t UM_SETVIEWMODE;      // 0xC17D

// Registers the private messages by their names and stores the numbers in the variables above. Done
// once per process; later calls do nothing. Safe to call from any thread. Without window messages
// (the host build) the fixed numbers stay.
void RegisterPrivateMessages();
// The private messages in the order above: the name each is registered under and its variable;
// null outside 0..privateMessageCount-1.
constexpr int privateMessageCount = 11;
const char* PrivateMessageName(int index);
uint32_t* PrivateMessageNumber(int index);
// The system's answer whether a window exists and has the class of a window a panel serves (a dialog
// class or an Explorer window, Recognition.h) (Shareddata_win.cpp); true where there are no windows.
bool SystemWindowIsDialog(BlockWindow window);
// The system's registration of a message name (Shareddata_win.cpp); 0 where there is none, which
// keeps the fixed number.
uint32_t RegisterMessageName(const char* name);

// UM_COMMAND sub-commands sent to the launcher; lParam is the window concerned and every answer is
// in the block when the call returns.
enum : uint32_t {
    CmdMarkChanged = 0,
    CmdPullSettings = 1,
    CmdPushSettings = 2,
    CmdDetachRequest = 3,
    CmdQueryKind = 4,
    CmdAttachBounce = 5, // also sent back by the launcher to the dialog, lParam = the window
    CmdQueryTitle = 6,
    CmdQueryEditClass = 8,
    CmdRestorePlacement = 10,
    CmdQueryAllowed = 12,
    CmdQueryOfficeTitle = 14,
    CmdMirrorOwed = 16, // a rebuild of the Explorer mirrors is owed (Mirrorowed.h); no window needed
};

// UM_COMMAND sub-commands that the launcher sends to a dialog (lParam 0, but for CmdWriteSettings:
// the ticket of the text area's lease its answer goes under, Textlease.h), besides CmdAttachBounce.
enum : uint32_t {
    CmdWriteSettings = 1,
    CmdBuildPanel = 2,
    CmdDetachDialog = 3,
    CmdDialogNotify = 11,
};

// UM_COMMAND sub-commands from a panel's find thread to its panel (lParam 0).
enum : uint32_t {
    CmdSearchFinished = 0,
    CmdSearchProgress = 1,
};

// Holder of one mapped view of the block. The destructor unmaps the view and closes the mapping,
// owner or not.
class TMappedMemory {
public:
    enum Mode {
        mmOpen,   // open the existing block by name
        mmCreate, // create the block (or take the existing one) and fill it with zeros; the owner
    };

    void* mapping = nullptr;     // the mapping handle
    SharedBlock* view = nullptr; // null when the block cannot be mapped: treat the block as absent
    bool owner = false;

    explicit TMappedMemory(Mode mode = mmOpen, const char* name = sharedBlockName);
    TMappedMemory(const TMappedMemory&) = delete;
    TMappedMemory& operator=(const TMappedMemory&) = delete;
    virtual ~TMappedMemory();
};

// The view this process keeps for its hook procedures: opened on the first call and kept, even when
// its view is null, until ReleaseProcessView. Safe to call from any thread.
SharedBlock* GetProcessView();
// Deletes the process view (at library detach); the next GetProcessView opens a new one.
void ReleaseProcessView();

// The first slot, in index order, that holds the window; null for a null view or window 0.
DialogSlot* FindDialogSlot(BlockWindow window, SharedBlock* view);
// The window's slot when it has one, wherever it lies; otherwise the lowest free slot, claimed by
// writing the window into it; when none is free, the lowest slot whose window no longer exists (its
// program died without detaching) or is no dialog at all (a stray value another program wrote),
// claimed in the same way. Null, with nothing written, when the view is null, the window is 0 or all
// six slots hold live dialogs. The caller fills the other fields.
DialogSlot* ClaimDialogSlot(BlockWindow window, SharedBlock* view);
// Frees every slot whose window no longer exists or is no dialog: each is set free only if it still
// holds that window at that moment. Answers the windows freed, so that the caller can release what it
// kept for them. The other fields keep their stale contents; nothing of another process is touched.
std::vector<BlockWindow> ReclaimDeadSlots(SharedBlock* view);
// Whether a window named in a slot still exists and is a dialog or Explorer window (only such windows
// are attached); elsewhere every window is one unless a test says otherwise. A test puts its own
// answer in (null puts the system's back).
bool SlotWindowIsDialog(BlockWindow window);
using SlotWindowCheck = bool (*)(BlockWindow window);
void SetSlotWindowCheck(SlotWindowCheck check);
// Frees the slot: this process's settings object of the slot's window is destroyed, slotSettings and
// dialogWindow become 0; the other fields keep their stale contents.
void FreeDialogSlot(DialogSlot* slot);

// This process's settings object of the slot's window, made with its defaults on first use (its
// address is written into slotSettings for the layout's sake; it is never read back). Null for a
// null or free slot. Call it only in the process that owns the slot's window.
vDKCore* GetSlotSettings(DialogSlot* slot);
// The same without making one: null when this process has none for the slot's window.
vDKCore* FindSlotSettings(const DialogSlot* slot);
// The slot window's procedure before subclassing, kept in this process (and written into
// previousProc for the layout's sake); 0 when this process has none for the slot's window.
void SetSlotPreviousProc(DialogSlot* slot, uintptr_t procedure);
uintptr_t GetSlotPreviousProc(const DialogSlot* slot);

// The view this process keeps, as it is: null when none was opened yet or the block was absent. Never
// opens one, takes no lock and makes no system call, so the hook procedures can ask it for every
// message.
SharedBlock* PeekProcessView();

// This process's record of a window it subclassed: the procedure that was there before and the index
// (GWL_WNDPROC or DWL_DLGPROC) it was installed under; the previous procedure is the one
// GetSlotPreviousProc answers. It does not depend on the slot, so the subclass procedure always finds
// where to pass messages on: before the window has a slot, after the slot was freed or lost, and
// without the block.
void RememberSubclass(BlockWindow window, uintptr_t previousProc, int32_t procIndex);
// False, with both outputs untouched, when this process has no record for the window.
bool FindSubclass(BlockWindow window, uintptr_t& previousProc, int32_t& procIndex);
// Drops the subclass record; the window's settings object, if any, stays with its slot.
void ForgetSubclass(BlockWindow window);

// Texts of the block's fixed fields. Another process may leave a field without its terminating
// zero, so reads stop at the field's end; writes are cut to the field's size - 1 and always end with
// a zero. A write answers false when it had to cut.
AnsiString GetBlockText(const char* field, int size);
bool SetBlockText(char* field, int size, const char* text, int length);
WideString GetBlockTextW(const char16_t* field, int units);
bool SetBlockTextW(char16_t* field, int units, const WideString& text);

template <size_t N>
AnsiString GetBlockText(const char (&field)[N])
{
    return GetBlockText(field, int(N));
}
template <size_t N>
bool SetBlockText(char (&field)[N], const AnsiString& text)
{
    return SetBlockText(field, int(N), text.c_str(), text.Length());
}
template <size_t N>
WideString GetBlockTextW(const char16_t (&field)[N])
{
    return GetBlockTextW(field, int(N));
}
template <size_t N>
bool SetBlockTextW(char16_t (&field)[N], const WideString& text)
{
    return SetBlockTextW(field, int(N), text);
}
