// The file package FPACK: any number of named binary objects (bodies), each raw or zlib-packed, in
// one disk or memory file, behind a header and a catalogue of 121-byte records.
//
//   bytes 0 .. 337             the header (signature, object count, catalogue offset, reserved)
//   338 .. catalogue offset    the bodies, one after another in the order they were written
//   catalogue offset .. end    count records, in catalogue order; the file ends after the last one
//
// All integers are little-endian and every record is read and written field by field; reserved
// bytes and the stale bytes after a name's terminator are kept as read, so a file read and written
// back is byte-identical.
//
// A change costs what it touches. An in-place rewrite writes its body and its one record where they
// stand, a deletion its record's mark (the first eight bytes of its packer field). A package of many
// records keeps room before its catalogue (a quarter of its bodies area, left when the catalogue last
// moved): an add writes its body there, its record after the catalogue and then the header that counts
// it; only an add that does not fit moves the catalogue, past new room. A replacing update in such a
// package whose new body fits the room writes it there, its new record after the catalogue, the header
// that counts it, then marks the old record deleted where it stands; the deleted records go (a
// compaction) once they are as many as the live ones. A small package has no room and compacts at
// every replacing update.
//
// Crash safety: the header never points at a catalogue that is being overwritten, and the header
// write is what makes a change count. A change that overwrites the catalogue the header points at
// first writes a complete catalogue beyond everything the change touches and points the header at
// it; then the change, the final catalogue, the header and the cut. A record written where it stands
// changes bytes of one half of it only, or follows a body written in place, whose checksum then tells
// a torn body. A deletion mark is read from its first byte, so a mark torn anywhere is a deletion. A
// replacing update stopped between its header and the mark leaves its new record live after the old
// one, which lookups find first: the objects are the old ones. Such a hidden record (and one that
// adding a name twice makes) is never found, listed or copied, and goes before anything changes the
// name that hides it (a deletion, a rename, an in-place or replacing update) and at every compaction
// or whole new file, so that no content older or newer than the last acknowledged comes back. A
// failed in-place rewrite puts the old body back; when that write fails too, the record's checksum
// tells the torn body. Compaction, a
// replacing update of a small package, copies and saves write a whole new file and put it in the old
// one's place. Stopped at any write, the file opens with its old or its new objects. Every change
// ends by handing its writes to the system; nothing waits for the disk.
//
// Nothing read from a file is trusted: a record whose region leaves the body area, whose sizes are
// negative or not what its packed body gives, or whose name or packer runs unterminated cannot be
// read (code 7), but the package opens; a catalogue in which two live bodies share bytes does not
// open.
#pragma once

#include "kelmlib/base/Dfile.h"
#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/package/Packer.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TMEM;
class TRangeHolder;

inline constexpr int32_t packHeaderSize = 338;
inline constexpr int32_t packRecordSize = 121;
inline constexpr int32_t packNameField = 64;   // a name takes at most 63 characters and its zero
inline constexpr int32_t packPackerField = 12; // a packer name at most 11
inline constexpr const char* packDefaultSignature = "KELM";
// The pocket table's object, a STRING in pocket 0.
inline constexpr const char* pocketsInfoName = "__pocketsInfo";
// The packer field of a deleted record begins with this text and its zero (the mark, written alone
// at markOffset of the record). A packer field whose first byte is the mark's reads as deleted: no
// packer name begins with it, and a mark torn after any of its bytes stays a deletion.
inline constexpr const char* deletedMark = "DELETED";
inline constexpr int32_t markOffset = 80;
inline constexpr int32_t markLength = 8;

// Last-error codes of the package.
enum : uint8_t {
    packOk = 0,
    packNotFound = 1,     // no object of that name in the current pocket
    packNoTextForm = 2,   // the object's type has no text or number form
    packReadOnly = 3,     // the object is read-only
    packTypeMismatch = 4, // the given type differs from the object's
    packNameTooLong = 5,  // the name has 64 characters or more, or holds a zero byte
    packWriteFailed = 6,  // writing the body, header or catalogue failed, or a buffer is too small
    packReadFailed = 7,   // seeking, reading or unpacking the body failed, or its record is damaged
};

// Current-pocket values with a meaning of their own.
inline constexpr int32_t pocketDefault = 0;
inline constexpr int32_t pocketNone = -1;  // lookups by name find nothing; adding fails
inline constexpr int32_t pocketEvery = -2; // lookups ignore the pocket

// One catalogue record (121 bytes in the file).
struct ONEOBJECTDESCRIPTOR {
    int32_t offset = -1;               // file position of the body
    char name[packNameField] = {};     // zero-terminated; compared byte for byte
    uint32_t checksum = 0;             // the CRC-16 of the body, sign-extended (see GenerateCheckSum)
    int32_t size = 0;                  // the unpacked length
    int32_t storedSize = 0;            // the length of the body's region in the file
    char packer[packPackerField] = {}; // empty: raw; a packer name; beginning with 'D': deleted
    int16_t type = KL::DEFAULTTYPE;    // a KL::vTYPES value
    uint8_t readOnly = 0;
    uint8_t userByte = 0;
    int32_t user1 = -1; // an ADDRESS object keeps its address in user1 (low half) and user2
    int32_t user2 = -1;
    int32_t user3 = 0;
    int32_t user4 = 0;
    int16_t pocket = 0;
    uint8_t reserved[7] = {};

    // Copies the text and its zero to the start of the name field; the bytes after the zero keep
    // what they held. A text of 64 characters or more is refused and changes nothing, and so is one
    // holding a zero byte (the stored name would end there).
    bool SetName(const char* text);
    bool SetName(const AnsiString& text);
    // The name up to its zero; the whole field when it has none (such a record never matches).
    std::string_view Name() const;
    bool NameTerminated() const;
    bool IsDeleted() const;
    bool IsRaw() const { return packer[0] == 0; }
    // The mark's bytes into the packer field; the rest of the record stays.
    void MarkDeleted();

    void Encode(uint8_t* bytes) const; // packRecordSize bytes
    void Decode(const uint8_t* bytes);
};

// Receives the package's failure messages (Windows-1251 texts that begin with the operation in
// brackets). The package passes 0 and 0 for the two numbers.
class vPackMessageSink {
public:
    virtual ~vPackMessageSink() = default;
    virtual void PackMessage(const AnsiString& text, int32_t first, int32_t second) = 0;
};

// Receives catalogue records one by one (FPACK::FillCatalog).
class TFPCataloger {
public:
    virtual ~TFPCataloger() = default;
    virtual void OnRecord(ONEOBJECTDESCRIPTOR* record) = 0;
};

// Where the whole new files of compaction, replacing updates, copies and saves are made and how they
// take the old file's place. The default writes a temporary file beside the target and moves it over
// the target in one step; a memory file gets a new memory file whose content it takes over. Tests put
// in a store whose files fail or stop.
class vPackageStore {
public:
    virtual ~vPackageStore() = default;
    // An empty file that will replace the target; for a memory current file a memory file. Null when
    // none can be made.
    virtual std::unique_ptr<xFile> BeginReplacement(const AnsiString& target, bool memory) = 0;
    // Puts the finished replacement in the target's place. current, when given, is the package's
    // own file on the target: it is closed first and opened again on the new content (a memory file
    // takes the content over). False when the target is unchanged (current then still works on it).
    virtual bool CommitReplacement(std::unique_ptr<xFile> replacement, const AnsiString& target,
                                   xFile* current) = 0;
    // Drops an unfinished replacement; the target stays as it was.
    virtual void AbandonReplacement(std::unique_ptr<xFile> replacement) = 0;
    // An existing disk file opened for reading (the source of CreateCopy); null when there is none.
    virtual std::unique_ptr<xFile> OpenExisting(const AnsiString& name) = 0;
};
// The store every package uses unless given another.
vPackageStore& DefaultPackageStore();

class FPACK : public FOBJECT {
public:
    struct HEADER {
        char signature[80] = {};
        int32_t count = 0;
        int32_t catalogOffset = packHeaderSize;
        uint8_t reserved[250] = {};

        // Zero signature and reserved bytes, count 0, offset 338.
        void Clear();
        void Encode(uint8_t* bytes) const; // packHeaderSize bytes
        void Decode(const uint8_t* bytes);
    };

    // After every catalogue write the current file hands what it has buffered to the system.
    bool FlushAfterCatalog = true;
    // 0 the default pocket, -1 none, -2 every pocket, else one pocket's id.
    int32_t CurrentPocket = 0;
    // Packs and unpacks bodies; by default the package's own Compressor. May be null.
    TPacker* Packer = nullptr;
    vPackMessageSink* Messages = nullptr;
    dFile DiskFile;
    mFile MemoryFile{nullptr};
    // The pockets by name (Name) and id (Id), in the order they were made.
    FOBJLIST<FOBJECT> Pockets;
    TCompressor Compressor;
    HEADER Header;
    // The owner's layout of a memory image (GenerateAreas) and of its index records; empty: none.
    AnsiString AreasLayout;
    AnsiString IndexRecordLayout;
    uint8_t LastError = packOk;
    // The last object added, read, updated or deleted; -1 none.
    int32_t LastObject = -1;
    bool Changed = false;
    // Operations that failed since the package was made: a write (add, update, delete of an object
    // that exists) refused or not done, an existing object's body that could not be read. A caller
    // compares it before and after a run of operations whose single results it does not look at.
    uint32_t Failures = 0;
    bool TrackChanges = false;
    // The name last handed to GetPacket.
    AnsiString LastPacketName;

    FPACK();
    FPACK(const FPACK&) = delete;
    FPACK& operator=(const FPACK&) = delete;
    ~FPACK() override;

    // ---- the current file -------------------------------------------------------------------
    // Each closes the previous current file and makes the package closed until it is opened or
    // created again.
    void UseDiskFile();
    void UseMemoryFile();
    // A file of the caller's, which must outlive its use here (tests wrap files with it).
    void UseFile(xFile* file);
    xFile* CurrentFile() const { return file_; }
    // True after a successful Open or CreateNew; every operation on objects fails otherwise.
    bool IsOpen() const { return file_ != nullptr && open_; }
    // Null: the default store.
    void SetStore(vPackageStore* store) { store_ = store; }

    // ---- format and catalogue -----------------------------------------------------------------
    // CRC-16/MODBUS over the first min(length, 65535) bytes, as a signed 16-bit value sign-extended
    // to 32 bits (0xB5C3 is stored as C3 B5 FF FF).
    static uint32_t GenerateCheckSum(const void* data, int64_t length);
    int32_t Count() const { return Header.count; }
    int32_t Capacity() const { return int32_t(objects_.size()); }
    // Sets the catalogue capacity to n records, keeping the first min(old, n); n <= 0 frees it.
    // False when the records cannot be had (the catalogue is then unchanged).
    bool ReallocObjectsDescr(int64_t n);
    // Frees the catalogue and both layout texts, empties the pocket list, zeroes the object count
    // and closes the package.
    void Free();
    bool UpdateHeader(xFile* file);
    // Reads count records at offset; refuses (false) a count the file cannot hold.
    bool ReadCatalog(xFile* file, int32_t offset, int32_t count);
    // Cuts the file at offset, writes count records there and flushes when asked.
    bool WriteCatalog(xFile* file, int32_t offset, int32_t count);
    // A new empty package (338 bytes) in the named file; maximum is not used.
    bool CreateNew(const AnsiString& name, const char* signature, int32_t maximum);
    // Opens the named package, creating it when the file is empty or missing. A null signature takes
    // any; keepFile uses the current file as it stands (a memory file the caller filled). A failure
    // leaves the package closed.
    bool Open(const AnsiString& name, const char* signature, int32_t maximum, bool keepFile);
    bool SetName(const AnsiString& name);

    // ---- lookups (under the current pocket; deleted records are skipped) -----------------------
    int32_t GetNumObjectByName(const AnsiString& name);
    int32_t GetNumObjectByName(const char* name, size_t length);
    ONEOBJECTDESCRIPTOR* GetObjectRecByName(const AnsiString& name);
    // n = -2: the last object touched. Null out of range. Valid until the catalogue next changes. A
    // field changed through the pointer reaches the file with WriteCatalog or the next change of that
    // record.
    ONEOBJECTDESCRIPTOR* GetObjectRecByNum(int32_t n);
    // Hands every record of the type (-1 any), the current pocket (-2 any) and the prefix mask
    // (IsMaskEqual) to the cataloger; true when one was.
    bool FillCatalog(TFPCataloger* cataloger, const char* mask, int32_t type);
    // The largest or smallest n among the objects named prefix + n; -1 when there is none.
    int32_t GetLastNumerated(const AnsiString& prefix);
    int32_t GetFirstNumerated(const AnsiString& prefix);
    // Appends the names of the current pocket's records (exactly that pocket) matching the mask
    // (MatchMask with * and ?; the empty mask matches only empty names).
    void CreateListOfObjects(const char* mask, FOBJLIST<kl>& list);

    // ---- objects ------------------------------------------------------------------------------
    // packer: a packer name, "" for a raw body; never null.
    bool AddObject(const AnsiString& name, const void* body, int32_t size, int32_t type, const char* packer);
    // bufferSize -1 vouches that the buffer holds the object's size. checksumOk, when given, tells
    // whether the body matches its record's checksum.
    bool GetObjectA(const AnsiString& name, void* buffer, int32_t bufferSize, bool* checksumOk);
    // type -1 keeps the object's type. Adds a missing object.
    bool UpdateObject(const AnsiString& name, const void* body, int32_t size, int32_t type,
                      const char* packer);
    bool DeleteObject(const AnsiString& name);
    // Deletes every record of the current pocket (-2 every) matching the mask; unless keepMarks,
    // compacts afterwards and answers the compaction's result.
    bool DeleteObjects(const char* mask, bool keepMarks);
    // Compaction: the file without its deleted records and their bodies.
    bool RemoveDeleted();
    bool RenameObject(const AnsiString& oldName, const AnsiString& newName);

    // ---- between packages ---------------------------------------------------------------------
    bool CopyObjectTo(FPACK& destination, const AnsiString& name, bool withPocket);
    // names: comma-separated; empty: every object of the current pocket.
    bool CopyObjectsTo(FPACK& destination, const kl& names);
    // Copies every live object of the source into this package, each in its own pocket.
    FPACK& operator&(FPACK& source);
    // Stores the whole file of another package as one object (type NODETYPE), and back.
    bool AddPacket(FPACK& package, const AnsiString& name, const char* packer);
    bool GetPacket(FPACK& package, const AnsiString& name);

    // ---- the package file ---------------------------------------------------------------------
    // A copy of the disk file of the package's name under another name.
    bool CreateCopy(const AnsiString& name);
    // CreateCopy, then the package goes on in the copy.
    bool SaveAs(const AnsiString& name);
    // The whole current file (a memory package, say) into a disk file of that name.
    bool SaveToDisk(const AnsiString& name);
    // The length of the current file; -1 without one.
    int64_t GetFileSize();
    // The whole current file into the buffer; the bytes read, 0 when the buffer is smaller than the
    // file or the read fell short.
    int64_t GetBody(void* buffer, int64_t capacity);
    // The checksum of the bodies area; 0 when it is empty.
    uint32_t GetBodyCRC();

    // ---- pockets ------------------------------------------------------------------------------
    // name null: pocket 0. An id of -1 makes the id from the name. See the pocket rules.
    bool SetPocket(const char* name, int32_t id, bool create, bool save);
    bool SavePocketsInfo();
    bool LoadPocketsInfo();
    kl GetPocketsString();

    // ---- typed values -------------------------------------------------------------------------
    // The value as text by its recorded type; format is a caller's printf format or null (empty =
    // null), used only when it holds one conversion of the value's kind.
    kl GetStringValue(const AnsiString& name, const char* format, bool swap);
    long double GetFloatValue(const AnsiString& name);
    // A null text deletes the object. A new object is a STRING whatever type says.
    bool UpdateVarByTextValue(const AnsiString& name, const char* text, int32_t type, bool fixedSize,
                              bool swap);

    // ---- index records and memory images ------------------------------------------------------
    // The binary form of an index-record layout text: {code, width} pairs and a zero byte, within
    // capacity bytes (fields that no longer fit are left out). Answers the bytes of the pairs.
    static int32_t ConvertTextIndexStructureToBinary(uint8_t* binary, int32_t capacity, const char* text);
    // The text of a binary layout of at most capacity bytes (it ends at a zero code).
    static void ConvertBinaryIndexStructureToText(const uint8_t* binary, int32_t capacity, kl* text);
    // One index record by IndexRecordLayout into buffer (at most capacity bytes); length receives
    // the bytes written (0 without a layout). False when the record does not fit.
    bool WriteIndexRecordObject(uint8_t* buffer, int64_t capacity, const char* name, int32_t type,
                                uint64_t address, int64_t size, uint8_t attribute, int32_t& length);
    // Reads one index record of at most capacity bytes by a binary layout; false when the layout runs
    // past the record.
    static bool ExtractObjectDescription(const uint8_t* record, int64_t capacity, const uint8_t* layout,
                                         int32_t layoutCapacity, TMEM* name, int32_t& type, uint64_t& address,
                                         uint64_t& size, uint64_t& attribute, int32_t& length);
    // One layout entry at the start of text.
    bool ParseSequenceObject(const char* text, kl& name, int64_t& offset, int64_t& length, int32_t& consumed);
    // mode 0 collects ranges, 1 copies into the ranges' memory, 2 copies into the image; image and
    // index are written within their capacities only.
    int32_t GenerateAreas(TRangeHolder* ranges, uint8_t* image, int64_t imageCapacity, uint8_t* index,
                          int64_t indexCapacity, int32_t mode, uint64_t base);

    // ---- tools --------------------------------------------------------------------------------
    // The object's body into the block (sized to the object) or at the file's position.
    bool GetObjBody(const AnsiString& name, TMEM* memory);
    bool GetObjBody(const AnsiString& name, xFile* file);

private:
    xFile* file_ = nullptr;
    bool open_ = false;
    vPackageStore* store_ = nullptr;
    // The catalogue; its size is the capacity, Header.count the records in use.
    std::vector<ONEOBJECTDESCRIPTOR> objects_;
    // Where the bodies in use end (bytes from there to the catalogue are free room for new bodies);
    // -1 when it is to be found again from the records.
    int64_t bodyEnd_ = -1;
    // From this many records on, a change that moves the catalogue leaves room before it for the
    // bodies of the next adds, so that adding does not move the whole catalogue every time.
    int32_t roomFrom_ = 256;
    // A replacing update counts the deleted records again only once the catalogue has this many
    // records: until then they cannot be as many as the live ones (0: count at the next one).
    int32_t countDeletedAt_ = 0;

    // An index of the live records by name, built when first needed after a change.
    struct NameIndex;
    std::unique_ptr<NameIndex> index_;

    friend struct FpackInternals;
};

// Writes a free text as the named object: a new object, or one of type STRING, takes the text's bytes
// as they are, whatever they hold; one of another type keeps its type and the text is converted to
// it. Every writer of a text that a user or a program made goes through here. False when the write
// failed.
bool WriteTextObject(FPACK& pack, const AnsiString& name, const AnsiString& text);
