#include "platform/prefs/pref_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/log.h"

namespace fs = std::filesystem;

namespace ot {

namespace {

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 250;  // waited for a store file another process holds
// How long opening the store waits for another holder that is not a running game (a prefs
// command holds it for a few milliseconds) before it gives up.
constexpr int kWaitForHolderMs = 3000;
// The store file's own log: checkpointed into the file once it holds this many pages (a few
// saves of every key; a checkpoint costs two syncs, so not after each), and cut back to this
// size when it starts over, so it keeps the room it needs without growing into the space the
// progress needs.
constexpr int kLogCheckpointPages = 16;
constexpr int kLogSizeLimit = 32 * 1024;
constexpr const char* kFileName = "prefs.sqlite";

// Type codes in the file's "type" column.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;

#ifdef __EMSCRIPTEN__
// In a page the file is in memory until the page writes it back, a whole file at a time,
// after the frame: the journal needs no file of its own, and a log would be written out
// whole after every frame.
constexpr const char* kJournalMode = "memory";
#else
constexpr const char* kJournalMode = "wal";
#endif

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// How opening a file went.
enum class OpenResult {
    Ok,
    Broken,  // not a valid store: set it aside
    Failed,  // could not be used for another reason (disk, locks): leave it alone
    InUse,   // another running game holds it
};

bool isContentError(int rc) {
    rc &= 0xff;  // primary code
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT ||
           rc == SQLITE_SCHEMA || rc == SQLITE_MISMATCH;
}

std::string inQuotes(std::string_view text) {
    std::string out = "'";
    out.append(text);
    out += "'";
    return out;
}

// Local time stamp for the name of a set-aside file.
std::string timeStamp() {
    std::time_t seconds = static_cast<std::time_t>(wallClockMs() / 1000.0);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// "file:" URI of PATH with QUERY appended, for opening with URI parameters.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + query;
}

// --- log frames in one write ---------------------------------------------------------------
//
// SQLite appends each frame of the write-ahead log as two writes: the frame's 24-byte header,
// then its page. A frame counts only once both are in the file (its checksum covers the page),
// and a commit returns only after its last frame is written. So the header is held back until
// its page comes and both go out as one write: half the system calls of a frame's commit, and
// nothing a kill can find changes (the log still ends in whole frames or a torn one, which the
// next open ignores). Anything else asked of the file writes a held header first.
namespace joined {

constexpr int kFrameHeader = 24;

struct File {
    sqlite3_file base;             // what SQLite sees; must come first
    sqlite3_file* real = nullptr;  // the default file, placed right behind this one
    bool log = false;              // a write-ahead log
    bool holding = false;
    sqlite3_int64 heldAt = 0;
    unsigned char held[kFrameHeader] = {};
    std::vector<unsigned char> frame;  // header and page, kept for the next frame
};

// Where the default file sits behind ours.
constexpr int kRealOffset = static_cast<int>((sizeof(File) + 15) / 16 * 16);

File& self(sqlite3_file* p) {
    return *reinterpret_cast<File*>(p);
}
const sqlite3_io_methods& real(const File& f) {
    return *f.real->pMethods;
}

int flush(File& f) {
    if (!f.holding) return SQLITE_OK;
    f.holding = false;
    return real(f).xWrite(f.real, f.held, kFrameHeader, f.heldAt);
}

int fileClose(sqlite3_file* p) {
    File& f = self(p);
    const int rc = flush(f);
    const int closed = real(f).xClose(f.real);
    f.~File();
    return rc != SQLITE_OK ? rc : closed;
}
int fileRead(sqlite3_file* p, void* out, int amount, sqlite3_int64 at) {
    File& f = self(p);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real(f).xRead(f.real, out, amount, at);
}
int fileWrite(sqlite3_file* p, const void* data, int amount, sqlite3_int64 at) {
    File& f = self(p);
    if (f.holding) {
        if (at == f.heldAt + kFrameHeader) {
            f.holding = false;
            f.frame.resize(static_cast<size_t>(kFrameHeader + amount));
            std::memcpy(f.frame.data(), f.held, kFrameHeader);
            std::memcpy(f.frame.data() + kFrameHeader, data, static_cast<size_t>(amount));
            return real(f).xWrite(f.real, f.frame.data(), kFrameHeader + amount, f.heldAt);
        }
        if (int rc = flush(f); rc != SQLITE_OK) return rc;
    }
    if (f.log && amount == kFrameHeader) {
        std::memcpy(f.held, data, kFrameHeader);
        f.heldAt = at;
        f.holding = true;
        return SQLITE_OK;
    }
    return real(f).xWrite(f.real, data, amount, at);
}
int fileTruncate(sqlite3_file* p, sqlite3_int64 size) {
    File& f = self(p);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real(f).xTruncate(f.real, size);
}
int fileSync(sqlite3_file* p, int flags) {
    File& f = self(p);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real(f).xSync(f.real, flags);
}
int fileSize(sqlite3_file* p, sqlite3_int64* size) {
    File& f = self(p);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real(f).xFileSize(f.real, size);
}
int fileLock(sqlite3_file* p, int level) {
    File& f = self(p);
    return real(f).xLock(f.real, level);
}
int fileUnlock(sqlite3_file* p, int level) {
    File& f = self(p);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real(f).xUnlock(f.real, level);
}
int fileCheckReservedLock(sqlite3_file* p, int* out) {
    File& f = self(p);
    return real(f).xCheckReservedLock(f.real, out);
}
int fileControl(sqlite3_file* p, int op, void* arg) {
    File& f = self(p);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real(f).xFileControl(f.real, op, arg);
}
int fileSectorSize(sqlite3_file* p) {
    File& f = self(p);
    return real(f).xSectorSize(f.real);
}
int fileDeviceCharacteristics(sqlite3_file* p) {
    File& f = self(p);
    return real(f).xDeviceCharacteristics(f.real);
}
int fileShmMap(sqlite3_file* p, int region, int size, int extend, void volatile** out) {
    File& f = self(p);
    return real(f).xShmMap(f.real, region, size, extend, out);
}
int fileShmLock(sqlite3_file* p, int offset, int n, int flags) {
    File& f = self(p);
    return real(f).xShmLock(f.real, offset, n, flags);
}
void fileShmBarrier(sqlite3_file* p) {
    File& f = self(p);
    real(f).xShmBarrier(f.real);
}
int fileShmUnmap(sqlite3_file* p, int deleteFlag) {
    File& f = self(p);
    return real(f).xShmUnmap(f.real, deleteFlag);
}
int fileFetch(sqlite3_file* p, sqlite3_int64 at, int amount, void** out) {
    File& f = self(p);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real(f).xFetch(f.real, at, amount, out);
}
int fileUnfetch(sqlite3_file* p, sqlite3_int64 at, void* page) {
    File& f = self(p);
    return real(f).xUnfetch(f.real, at, page);
}

// One table per version of the default file's methods: SQLite calls what the version offers.
const sqlite3_io_methods* methodsFor(int version) {
    static const sqlite3_io_methods tables[3] = {
        {1, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock,
         fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics, nullptr,
         nullptr, nullptr, nullptr, nullptr, nullptr},
        {2, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock,
         fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics, fileShmMap,
         fileShmLock, fileShmBarrier, fileShmUnmap, nullptr, nullptr},
        {3, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock,
         fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics, fileShmMap,
         fileShmLock, fileShmBarrier, fileShmUnmap, fileFetch, fileUnfetch},
    };
    return &tables[std::clamp(version, 1, 3) - 1];
}

sqlite3_vfs* baseOf(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* p, int flags, int* outFlags) {
    sqlite3_vfs* base = baseOf(vfs);
    File* f = new (p) File();
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(p) + kRealOffset);
    f->real->pMethods = nullptr;
    f->log = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = base->xOpen(base, name, f->real, flags, outFlags);
    // A file the default opener gave methods to is closed through them, even after a failure.
    if (!f->real->pMethods) {
        f->~File();
        p->pMethods = nullptr;
        return rc;
    }
    p->pMethods = methodsFor(f->real->pMethods->iVersion);
    return rc;
}
int vfsRemove(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return baseOf(vfs)->xDelete(baseOf(vfs), name, syncDir);
}
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return baseOf(vfs)->xAccess(baseOf(vfs), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return baseOf(vfs)->xFullPathname(baseOf(vfs), name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) {
    return baseOf(vfs)->xDlOpen(baseOf(vfs), name);
}
void vfsDlError(sqlite3_vfs* vfs, int size, char* out) {
    baseOf(vfs)->xDlError(baseOf(vfs), size, out);
}
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* name))(void) {
    return baseOf(vfs)->xDlSym(baseOf(vfs), handle, name);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle) {
    baseOf(vfs)->xDlClose(baseOf(vfs), handle);
}
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return baseOf(vfs)->xRandomness(baseOf(vfs), size, out);
}
int vfsSleep(sqlite3_vfs* vfs, int micros) {
    return baseOf(vfs)->xSleep(baseOf(vfs), micros);
}
int vfsCurrentTime(sqlite3_vfs* vfs, double* out) {
    return baseOf(vfs)->xCurrentTime(baseOf(vfs), out);
}
int vfsLastError(sqlite3_vfs* vfs, int size, char* out) {
    return baseOf(vfs)->xGetLastError ? baseOf(vfs)->xGetLastError(baseOf(vfs), size, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return baseOf(vfs)->xCurrentTimeInt64(baseOf(vfs), out);
}

// The default file system with log frames joined, registered once under its own name; null
// when SQLite has no default file system (the store then opens without it).
const char* vfsName() {
    static const char* name = []() -> const char* {
        static sqlite3_vfs vfs{};
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        if (!base) return nullptr;
        vfs.iVersion = std::min(base->iVersion, 2);
        vfs.szOsFile = kRealOffset + base->szOsFile;
        vfs.mxPathname = base->mxPathname;
        vfs.zName = "overtake-joined-log";
        vfs.pAppData = base;
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsRemove;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xDlOpen = vfsDlOpen;
        vfs.xDlError = vfsDlError;
        vfs.xDlSym = vfsDlSym;
        vfs.xDlClose = vfsDlClose;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsLastError;
        if (vfs.iVersion >= 2) vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
    }();
    return name;
}

}  // namespace joined

// --- recent changes, mapped ------------------------------------------------------------------
//
// A frame's changes go to a small file beside the store that the game keeps mapped into memory:
// a commit is a copy into the mapping, with no system call and no SQL. What is written to a
// shared mapping is in the kernel's page cache at once, so a kill at any moment finds it, just
// as with a write. Each commit is one block closed by a checksum over all of it, stored last; a
// block whose checksum does not match (a commit cut short) and all after it are ignored, so the
// changes come back whole frames at a time. When the file is full its changes go into the store
// file in one transaction and it starts afresh under a new generation number, which makes the
// blocks of the old one count no more. Opening the store applies what the file holds and puts
// it into the store file first; closing it does the same and removes the file.
namespace recent {

constexpr const char* kSuffix = "-recent";
constexpr uint32_t kMagic = 0x4f54524c;
constexpr uint32_t kVersion = 1;
constexpr std::size_t kFileSize = 64 * 1024;
constexpr std::size_t kFirstBlock = 64;  // after the file's header
// Free space the file leaves on the disk when it is made, for the store file and its log.
constexpr std::size_t kRoomForStoreFile = 16 * 1024;

struct FileHeader {
    uint32_t magic;
    uint32_t version;
    uint64_t generation;
};
struct BlockHeader {
    uint32_t size;  // of the whole block, a multiple of 8
    uint32_t entries;
    uint64_t generation;
    uint64_t check;  // over the block but this field
};
// An entry: its kind, the key's length, the value's bits, then the key; padded to 8 bytes.
struct EntryHeader {
    uint8_t kind;
    uint8_t unused;
    uint16_t keyLength;
    uint32_t value;
};
constexpr uint8_t kEraseAll = 0, kSetInt = 1, kSetFloat = 2;

constexpr std::size_t padded(std::size_t n) {
    return (n + 7) / 8 * 8;
}

uint64_t checksum(const unsigned char* block, std::size_t size) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const unsigned char* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(block, offsetof(BlockHeader, check));
    mix(block + sizeof(BlockHeader), size - sizeof(BlockHeader));
    return h;
}

// One change read back from the file.
struct Change {
    uint8_t kind;
    std::string_view key;
    uint32_t value;
};

// Calls APPLY for each change of the file's whole blocks, in order; returns how many blocks.
template <class Apply> int read(std::string_view bytes, Apply&& apply) {
    if (bytes.size() != kFileSize) return 0;
    FileHeader file;
    std::memcpy(&file, bytes.data(), sizeof file);
    if (file.magic != kMagic || file.version != kVersion) return 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int blocks = 0;
    std::vector<Change> changes;
    for (std::size_t at = kFirstBlock; at + sizeof(BlockHeader) <= kFileSize;) {
        BlockHeader block;
        std::memcpy(&block, data + at, sizeof block);
        if (block.generation != file.generation || block.size < sizeof block ||
            block.size % 8 != 0 || block.size > kFileSize - at ||
            checksum(data + at, block.size) != block.check)
            break;
        changes.clear();
        std::size_t e = at + sizeof block;
        const std::size_t end = at + block.size;
        for (uint32_t n = 0; n < block.entries; ++n) {
            EntryHeader entry;
            if (e + sizeof entry > end) break;
            std::memcpy(&entry, data + e, sizeof entry);
            if (e + padded(sizeof entry + entry.keyLength) > end || entry.kind > kSetFloat) break;
            changes.push_back({entry.kind,
                               std::string_view(bytes.data() + e + sizeof entry, entry.keyLength),
                               entry.value});
            e += padded(sizeof entry + entry.keyLength);
        }
        if (changes.size() != block.entries) break;  // a block that does not read as written
        for (const Change& c : changes) apply(c);
        ++blocks;
        at = end;
    }
    return blocks;
}

// The file, mapped for writing. It is also the lock that says who holds the store: byte 0 is
// held by whoever has the store open, for a run or for a moment (the prefs command), and byte 1
// besides by a game for the whole of its run. Both are locks of the open file (not of the
// process), so two stores in one process exclude each other too, and they go when the holder
// ends, however it ends.
class Log {
  public:
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    ~Log() { closeFile(); }

    enum class Claimed {
        Held,    // this store holds it now
        Busy,    // a running game holds it, or another holder did not let go in time
        Link,    // the path is a symbolic link, which is never followed
        Failed,  // it cannot be made or locked; WHY says so
        None,    // no side file where the game runs (a page): each frame commits to the store
    };
    // Opens (or makes) PATH without following links and takes the store: at once when it is
    // free, after waiting up to WAITMS while a short holder has it, never while a game runs.
    // FORRUN marks this holder as a game.
    Claimed claim(const std::string& path, bool forRun, int waitMs, std::string& why) {
        path_ = path;
#ifdef __EMSCRIPTEN__
        // A page's files live in its memory and reach the browser's storage as whole files
        // after the frame: a page is one copy of the game, and a mapping would gain nothing.
        return Claimed::None;
#endif
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd_ < 0) {
                if (errno == ELOOP) return Claimed::Link;
                why = std::strerror(errno);
                return Claimed::Failed;
            }
            if (lockByte(F_OFD_SETLK, 0)) {
                // A holder that was closing removed the file it held: the lock must be on the
                // file that is at the path now.
                struct stat held {
                }, now{};
                if (fstat(fd_, &held) == 0 && lstat(path.c_str(), &now) == 0 &&
                    held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
                    if (forRun && !lockByte(F_OFD_SETLK, 1)) {
                        why = std::strerror(errno);
                        closeFile();
                        return Claimed::Failed;
                    }
                    return Claimed::Held;
                }
                closeFile();
                continue;
            }
            if (errno != EAGAIN && errno != EACCES) {
                why = std::strerror(errno);
                closeFile();
                return Claimed::Failed;
            }
            const bool gameRuns = !lockByte(F_OFD_GETLK, 1);
            closeFile();
            if (gameRuns || std::chrono::steady_clock::now() >= deadline) return Claimed::Busy;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Maps the claimed file, made at its full size when new or short; false when it cannot be
    // (a full disk), in which case the file is only the lock.
    bool map() {
        struct stat st {};
        bool good = fstat(fd_, &st) == 0;
        // The blocks it still needs must leave room for the store file and its log: on a disk
        // that small, each frame commits to the store file instead.
        struct statvfs disk {};
        const auto allocated = static_cast<std::size_t>(st.st_blocks) * 512;
        if (good && allocated < kFileSize && fstatvfs(fd_, &disk) == 0 &&
            static_cast<std::size_t>(disk.f_bavail) * disk.f_frsize <
                kFileSize - allocated + kRoomForStoreFile)
            return false;
        if (good && st.st_size != static_cast<off_t>(kFileSize))
            good = ftruncate(fd_, static_cast<off_t>(kFileSize)) == 0;
        // Every block of the file is there before it is written through the mapping: a full
        // disk shows now, not as a fault in the middle of a frame.
        good = good && posix_fallocate(fd_, 0, static_cast<off_t>(kFileSize)) == 0;
        if (good) {
            void* at = mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
            good = at != MAP_FAILED;
            if (good) map_ = static_cast<unsigned char*>(at);
        }
        if (!good) return false;
        FileHeader file;
        std::memcpy(&file, map_, sizeof file);
        generation_ = file.magic == kMagic && file.version == kVersion ? file.generation : 0;
        return true;
    }

    // What the claimed file holds, read without the mapping (when it could not be made).
    std::string read() const {
        std::string bytes(kFileSize + 1, '\0');
        const ssize_t n = fd_ >= 0 ? pread(fd_, bytes.data(), bytes.size(), 0) : -1;
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }

    // Empties the claimed but unmapped file, so that it takes no room while it is only the lock.
    bool empty() {
        return fd_ >= 0 && ftruncate(fd_, 0) == 0;
    }

    bool mapped() const {
        return map_ != nullptr;
    }

    // What the mapped file holds.
    std::string_view bytes() const {
        return {reinterpret_cast<const char*>(map_), map_ ? kFileSize : 0};
    }

    // Starts afresh: what was written before counts no more.
    void restart() {
        ++generation_;
        const FileHeader file{kMagic, kVersion, generation_};
        std::memcpy(map_, &file, sizeof file);
        used_ = kFirstBlock;
        written_ = false;
    }

    // Writes one commit as a block; false when it does not fit.
    template <class Entries> bool append(bool eraseAll, const Entries& entries) {
        std::size_t size = sizeof(BlockHeader) + (eraseAll ? sizeof(EntryHeader) : 0);
        for (const auto* entry : entries) size += padded(sizeof(EntryHeader) + entry->first.size());
        if (size > kFileSize - used_) return false;
        for (const auto* entry : entries)
            if (entry->first.size() > UINT16_MAX) return false;
        unsigned char* block = map_ + used_;
        std::size_t e = sizeof(BlockHeader);
        auto put = [&](uint8_t kind, std::string_view key, uint32_t value) {
            const EntryHeader head{kind, 0, static_cast<uint16_t>(key.size()), value};
            std::memcpy(block + e, &head, sizeof head);
            if (!key.empty())  // an erase-all has no key, and no pointer to copy from
                std::memcpy(block + e + sizeof head, key.data(), key.size());
            const std::size_t end = e + padded(sizeof head + key.size());
            std::memset(block + e + sizeof head + key.size(), 0,
                        end - e - sizeof head - key.size());
            e = end;
        };
        if (eraseAll) put(kEraseAll, {}, 0);
        for (const auto* entry : entries) {
            const auto& v = entry->second;
            uint32_t bits = 0;
            if (v.type == PrefType::Int)
                std::memcpy(&bits, &v.i, sizeof bits);
            else
                std::memcpy(&bits, &v.f, sizeof bits);
            put(v.type == PrefType::Int ? kSetInt : kSetFloat, entry->first, bits);
        }
        BlockHeader head{static_cast<uint32_t>(size),
                         static_cast<uint32_t>(entries.size() + (eraseAll ? 1 : 0)), generation_,
                         0};
        std::memcpy(block, &head, offsetof(BlockHeader, check));
        head.check = checksum(block, size);
        // The checksum goes in last: until then the block does not count. The fence keeps the
        // compiler from moving the block's stores after it, where a kill could fall between.
        std::atomic_signal_fence(std::memory_order_release);
        std::memcpy(block + offsetof(BlockHeader, check), &head.check, sizeof head.check);
        used_ += size;
        written_ = true;
        return true;
    }

    // True when something was written since the last restart.
    bool written() const {
        return written_;
    }

    // Removes the file, then lets it go: whoever waits for it finds it gone and makes it anew.
    void remove() {
        ::unlink(path_.c_str());
        closeFile();
    }

  private:
    // Sets (F_OFD_SETLK) or tests (F_OFD_GETLK) a write lock on byte AT; true when it is this
    // file's now, or free to take.
    bool lockByte(int command, off_t at) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = at;
        lock.l_len = 1;
        if (fcntl(fd_, command, &lock) != 0) return false;
        return command == F_OFD_SETLK || lock.l_type == F_UNLCK;
    }

    void closeFile() {
        if (map_) munmap(map_, kFileSize);
        map_ = nullptr;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string path_;
    int fd_ = -1;
    unsigned char* map_ = nullptr;
    uint64_t generation_ = 0;
    std::size_t used_ = kFirstBlock;
    bool written_ = false;
};

}  // namespace recent
}  // namespace

std::string_view prefTypeName(PrefType type) {
    return type == PrefType::Int ? "int" : "float";
}

namespace detail {

struct PrefDb {
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    std::string error;                 // why the last step failed, for the log
    int failure = SQLITE_OK;           // the result code behind `error`
    std::unique_ptr<recent::Log> log;  // the recent changes' file and the store's lock
    bool logging = false;              // commits go to the recent changes' file
    bool erasedInLog = false;          // the file holds an erase-all the store file has not seen

    ~PrefDb() {
        for (sqlite3_stmt* s : {begin, commit, rollback, upsert, eraseAll}) sqlite3_finalize(s);
        if (db) sqlite3_close_v2(db);
    }

    int fail(int rc) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        failure = rc;
        return rc;
    }

    // Runs a statement that returns no rows of interest.
    int exec(const char* sql) {
        char* message = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) error = message ? message : sqlite3_errstr(rc);
        if (rc != SQLITE_OK) failure = rc;
        sqlite3_free(message);
        return rc;
    }

    // Runs a statement and returns the text of its first column of the first row.
    int queryText(const char* sql, std::string& out) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out.clear();
            rc = SQLITE_OK;
        } else {
            fail(rc);
        }
        sqlite3_finalize(stmt);
        return rc;
    }

    int prepare(const char* sql, sqlite3_stmt** stmt) {
        int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        return rc == SQLITE_OK ? rc : fail(rc);
    }

    // Runs a prepared statement to its end and resets it.
    int run(sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) fail(rc);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

}  // namespace detail

using detail::PrefDb;

PrefStore::PrefStore() {
    dirty_.reserve(64);
}

PrefStore::~PrefStore() {
    close();
}

bool PrefStore::persistent() const {
    return db_ != nullptr;
}

namespace {

// A store file and its log copied into a private temporary folder, removed with it.
class ReadingCopy {
  public:
    ReadingCopy() = default;
    ReadingCopy(const ReadingCopy&) = delete;
    ReadingCopy& operator=(const ReadingCopy&) = delete;
    ~ReadingCopy() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    bool make(const std::string& path) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "overtake-read-XXXXXX").string();
        if (ec || !mkdtemp(pattern.data())) return false;
        dir_ = pattern;
        file_ = dir_ + "/" + kFileName;
        for (const char* suffix : {"", "-wal"}) {
            fs::copy_file(path + suffix, file_ + suffix, ec);
            if (ec) return false;
        }
        return true;
    }
    const std::string& file() const { return file_; }

  private:
    std::string dir_, file_;
};

// Opens PATH and checks that it is a store of this game (creating the layout in an empty file),
// then reads its keys into ROWS; OUT receives the open file unless READONLY. On failure REASON
// says why.
OpenResult openFile(const std::string& path, bool readOnly, std::unique_ptr<PrefDb>& out,
                    std::map<std::string, PrefEntry>& rows, std::string& reason) {
    ReadingCopy copy;  // outlives the connection that may read it
    auto db = std::make_unique<PrefDb>();
    std::string check;
    auto result = [&](int rc) {
        reason = db->error.empty() ? sqlite3_errstr(rc) : db->error;
        return isContentError(rc) ? OpenResult::Broken : OpenResult::Failed;
    };
    int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(path.c_str(), &db->db, flags | SQLITE_OPEN_NOMUTEX, joined::vfsName());
    // Another process that holds the file for a moment (the prefs command) is waited for from
    // the first read on; a running game holds it for good and reads as in use.
    if (rc == SQLITE_OK) sqlite3_busy_timeout(db->db, kBusyTimeoutMs);
    // A game holds its store for as long as it runs: its commit every frame then takes no
    // file locks (a third of its cost), and no other copy of the game writes behind its back.
    if (rc == SQLITE_OK && !readOnly) rc = db->exec("PRAGMA locking_mode=EXCLUSIVE");
    if (rc == SQLITE_OK) rc = db->queryText("PRAGMA integrity_check", check);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        reason = "in use by another running copy of the game";
        return OpenResult::InUse;
    }
    if (rc != SQLITE_OK && readOnly && !exists(path + "-wal")) {
        // A read-only folder cannot hold the shared-memory file that reading a log-mode file
        // needs. With no log beside it the file itself holds everything: read it as immutable.
        db = std::make_unique<PrefDb>();
        rc = sqlite3_open_v2(fileUri(path, "?immutable=1").c_str(), &db->db,
                             flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, joined::vfsName());
        if (rc == SQLITE_OK) rc = db->queryText("PRAGMA integrity_check", check);
    } else if (rc != SQLITE_OK && readOnly && copy.make(path)) {
        // With the log a killed run left beside it, the two are read from a copy in a folder
        // of our own, where SQLite may make what it needs to read them; the originals stay
        // untouched.
        db = std::make_unique<PrefDb>();
        rc = sqlite3_open_v2(copy.file().c_str(), &db->db, flags | SQLITE_OPEN_NOMUTEX,
                             joined::vfsName());
        if (rc == SQLITE_OK) rc = db->queryText("PRAGMA integrity_check", check);
    }
    if (rc != SQLITE_OK) return result(db->fail(rc));
    sqlite3_extended_result_codes(db->db, 1);

    // Everything up to the layout check only reads, so a file that is not ours is set aside
    // exactly as it was found.
    if (check != "ok") {
        reason = "integrity check failed: " + check;
        return OpenResult::Broken;
    }
    std::string version, tables;
    if ((rc = db->queryText("PRAGMA user_version", version)) != SQLITE_OK) return result(rc);
    if ((rc = db->queryText("SELECT count(*) FROM sqlite_schema", tables)) != SQLITE_OK)
        return result(rc);
    bool empty = tables == "0" && version == "0";
    if (!empty && version != std::to_string(kSchemaVersion)) {
        reason = version == "0" ? "not a preference store" : "unknown layout version " + version;
        return OpenResult::Broken;
    }
    if (empty && readOnly) return OpenResult::Ok;  // holds no keys

    if (!readOnly) {
        std::string mode;
        // A new store gets small pages: it holds a few dozen keys, and each frame's commit
        // writes a page of the log (512 bytes instead of 4 KB: a third of the commit's cost).
        if (empty && (rc = db->exec("PRAGMA page_size=512")) != SQLITE_OK) return result(rc);
        if ((rc = db->queryText((std::string("PRAGMA journal_mode=") + kJournalMode).c_str(),
                                mode)) != SQLITE_OK)
            return result(rc);
        if (mode != kJournalMode) {
            // Without a write-ahead log (a file system with no shared memory) the rollback
            // journal keeps the file consistent; FULL makes each commit durable at once.
            logWarning("preference store: " + inQuotes(path) +
                       " cannot use write-ahead logging (journal mode " + mode + ")");
            if ((rc = db->exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return result(rc);
        } else if ((rc = db->exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK ||
                   (rc = db->exec(
                        ("PRAGMA wal_autocheckpoint=" + std::to_string(kLogCheckpointPages) +
                         ";PRAGMA journal_size_limit=" + std::to_string(kLogSizeLimit))
                            .c_str())) != SQLITE_OK) {
            return result(rc);
        }
    }
    if (empty) {
        rc = db->exec("BEGIN IMMEDIATE;"
                      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                      " value) WITHOUT ROWID;"
                      "PRAGMA user_version=1;"
                      "COMMIT;");
        if (rc != SQLITE_OK) return result(rc);
    }

    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(db->db, "SELECT key, type, value FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK) {
        reason = std::string("not a preference store: ") + sqlite3_errmsg(db->db);
        return OpenResult::Broken;
    }
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        PrefEntry entry;
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        entry.key.assign(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        int type = sqlite3_column_int(select, 1);
        int valueType = sqlite3_column_type(select, 2);
        bool good = false;
        if (type == kTypeInt && valueType == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(select, 2);
            good = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
            entry.type = PrefType::Int;
            entry.intValue = static_cast<int>(v);
        } else if (type == kTypeFloat &&
                   (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
            good = true;
            entry.type = PrefType::Float;
            entry.floatValue = static_cast<float>(sqlite3_column_double(select, 2));
        } else if (type == kTypeFloat && valueType == SQLITE_NULL) {
            good = true;  // SQLite stores a NaN as NULL
            entry.type = PrefType::Float;
            entry.floatValue = std::numeric_limits<float>::quiet_NaN();
        }
        if (!good) {
            logWarning("preference store: " + inQuotes(path) + ": ignoring key " +
                       inQuotes(entry.key) + " with an unreadable value");
            continue;
        }
        std::string k = entry.key;
        rows.insert_or_assign(std::move(k), std::move(entry));
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return result(db->fail(rc));

    if (!readOnly) {
        if ((rc = db->prepare("BEGIN IMMEDIATE", &db->begin)) != SQLITE_OK ||
            (rc = db->prepare("COMMIT", &db->commit)) != SQLITE_OK ||
            (rc = db->prepare("ROLLBACK", &db->rollback)) != SQLITE_OK ||
            (rc = db->prepare("INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)",
                              &db->upsert)) != SQLITE_OK ||
            (rc = db->prepare("DELETE FROM prefs", &db->eraseAll)) != SQLITE_OK) {
            return result(rc);
        }
        out = std::move(db);
    }
    return OpenResult::Ok;
}

// Renames PATH and its -wal and -shm companions (and its recent changes' file, WITHRECENT) to
// PATH.broken-<stamp>[-n]; returns the new name of PATH, or "" when it could not be renamed.
std::string setAside(const std::string& path, bool withRecent) {
    std::string base = path + ".broken-" + timeStamp();
    std::string target = base;
    for (int n = 2; exists(target) || exists(target + "-wal") || exists(target + "-shm") ||
                    exists(target + recent::kSuffix);
         ++n)
        target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        logError("preference store: cannot move " + inQuotes(path) + " aside: " + ec.message());
        return "";
    }
    for (const char* suffix : {"-wal", "-shm", recent::kSuffix}) {
        if (!exists(path + suffix) || (suffix == recent::kSuffix && !withRecent)) continue;
        fs::rename(path + suffix, target + suffix, ec);
        if (ec) logError("preference store: cannot move " + inQuotes(path + suffix) + " aside");
    }
    return target;
}

// Applies the recent changes' file beside PATH to ROWS; returns how many commits it held and
// sets ERASED when one of them erased everything.
int replayRecent(std::string_view bytes, std::map<std::string, PrefEntry>& rows, bool& erased) {
    erased = false;
    return recent::read(bytes, [&](const recent::Change& c) {
        if (c.kind == recent::kEraseAll) {
            rows.clear();
            erased = true;
            return;
        }
        PrefEntry entry;
        entry.key = c.key;
        if (c.kind == recent::kSetInt) {
            entry.type = PrefType::Int;
            std::memcpy(&entry.intValue, &c.value, sizeof c.value);
        } else {
            entry.type = PrefType::Float;
            std::memcpy(&entry.floatValue, &c.value, sizeof c.value);
        }
        rows.insert_or_assign(entry.key, std::move(entry));
    });
}

}  // namespace

namespace detail {

int applyRecentChanges(std::string_view bytes, std::map<std::string, PrefEntry>& rows,
                       bool& erased) {
    return replayRecent(bytes, rows, erased);
}

void sealRecentChanges(std::string& bytes) {
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    for (std::size_t at = recent::kFirstBlock; at + sizeof(recent::BlockHeader) <= bytes.size();) {
        recent::BlockHeader block;
        std::memcpy(&block, data + at, sizeof block);
        if (block.size < sizeof block || block.size % 8 != 0 || block.size > bytes.size() - at)
            break;
        block.check = recent::checksum(data + at, block.size);
        std::memcpy(data + at + offsetof(recent::BlockHeader, check), &block.check,
                    sizeof block.check);
        at += block.size;
    }
}

}  // namespace detail

namespace {

// The same from the file beside PATH, when there is one.
int replayRecent(const std::string& path, std::map<std::string, PrefEntry>& rows, bool& erased) {
    erased = false;
    const std::string file = path + recent::kSuffix;
    if (!exists(file)) return 0;
    std::string bytes;
    if (int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); fd >= 0) {
        bytes.resize(recent::kFileSize + 1);
        const ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        ::close(fd);
    }
    return replayRecent(std::string_view(bytes), rows, erased);
}

}  // namespace

bool PrefStore::open(const std::string& dir, PrefHold hold) {
    close();
    values_.clear();
    dirty_.clear();
    eraseAllPending_ = false;
    commitFailing_ = false;
    inUse_ = false;
    path_ = (fs::path(dir) / kFileName).string();
    const std::string memoryOnly = "; progress is kept in memory for this run only";

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        logWarning("preference store: cannot create the folder " + inQuotes(dir) + " (" +
                   ec.message() + ")" + memoryOnly);
        return false;
    }

    std::map<std::string, PrefEntry> rows;
    std::string reason;
    auto adopt = [&] {
        for (auto& [key, entry] : rows) {
            // No saved float is meant to be infinite or not a number (a hand-edited store, or
            // a run that wrote one): it would stand for ever, as a best distance nothing beats.
            if (entry.type == PrefType::Float && !std::isfinite(entry.floatValue)) {
                logWarning("preference store: " + inQuotes(path_) + ": ignoring key " +
                           inQuotes(key) + " with an unreadable value");
                continue;
            }
            values_.emplace(key, Value{entry.type, entry.intValue, entry.floatValue, false});
        }
    };

    // Reads the store file for this run without writing a byte, and says why.
    auto readOnly = [&](const std::string& why) {
        std::unique_ptr<PrefDb> none;
        if (exists(path_) && openFile(path_, true, none, rows, reason) == OpenResult::Ok) {
            bool erased = false;
            replayRecent(path_, rows, erased);
            adopt();
            logWarning("preference store: " + why + "; loaded " + std::to_string(values_.size()) +
                       " keys" + memoryOnly);
        } else {
            logWarning("preference store: " + why + (reason.empty() ? "" : " (" + reason + ")") +
                       memoryOnly);
        }
        return false;
    };

    // A file or folder we may not write is read for this run and never touched.
    const bool fileExists = exists(path_);
    if (access(dir.c_str(), W_OK) != 0 || (fileExists && access(path_.c_str(), R_OK | W_OK) != 0)) {
        return readOnly(fileExists ? inQuotes(path_) + " is read-only"
                                   : "cannot write " + inQuotes(dir));
    }

    // The store is taken before any of its files is opened, so that of two games started
    // together exactly one gets it, and a prefs command holding it for a moment is waited for.
    const std::string recentPath = path_ + recent::kSuffix;
    const bool recentExisted = exists(recentPath);
    auto log = std::make_unique<recent::Log>();
    std::string why;
    const bool forRun = hold == PrefHold::Run;
    switch (log->claim(recentPath, forRun, kWaitForHolderMs, why)) {
    case recent::Log::Claimed::Held:
        break;
    case recent::Log::Claimed::Busy:
        inUse_ = true;
        logWarning("preference store: cannot open " + inQuotes(path_) +
                   " (in use by another running copy of the game)" + memoryOnly);
        return false;
    case recent::Log::Claimed::Link:
        return readOnly(inQuotes(recentPath) +
                        " is a symbolic link, which the game never follows (remove it to save "
                        "again)");
    case recent::Log::Claimed::None:
        log.reset();
        break;
    case recent::Log::Claimed::Failed:
        // Without its lock file the store still opens; the store file's own lock keeps
        // other games out.
        logWarning("preference store: cannot use " + inQuotes(recentPath) + " (" + why +
                   "); saving every frame to the store file itself");
        log.reset();
        break;
    }
    const bool mapped = log && log->map();
    std::string unmapped;  // what the file holds when it cannot be mapped
    if (log && !mapped) {
        logWarning("preference store: no room for " + inQuotes(recentPath) +
                   "; saving every frame to the store file itself");
        // Made at full size on a disk without room for it, it would take what the store file
        // needs: emptied at once unless it holds a killed run's changes.
        unmapped = log->read();
        if (recent::read(unmapped, [](const recent::Change&) {}) == 0) log->empty();
    }

    // An empty store file is a first run, but one to mention; only a first run killed at its
    // start (its recent changes' file beside it) leaves one without anything amiss.
    std::error_code sizeError;
    if (fileExists && !recentExisted && fs::file_size(path_, sizeError) == 0 && !sizeError &&
        (!exists(path_ + "-wal") || fs::file_size(path_ + "-wal", sizeError) == 0)) {
        logWarning("preference store: " + inQuotes(path_) +
                   " is empty (0 bytes): no saved data in it; starting as on a first run");
    }

    bool setAsideDone = false;
    OpenResult result = openFile(path_, false, db_, rows, reason);
    if (result == OpenResult::Broken) {
        db_.reset();
        std::string aside = setAside(path_, !log);
        if (aside.empty()) {
            logWarning("preference store: " + inQuotes(path_) + " is not a valid store (" + reason +
                       ")" + memoryOnly);
            return false;
        }
        // The recent changes' file is the lock and stays; what it held goes aside as a copy.
        if (log) {
            const std::string bytes = mapped ? std::string(log->bytes()) : unmapped;
            if (recent::read(bytes, [](const recent::Change&) {}) > 0) {
                std::ofstream copy(aside + recent::kSuffix, std::ios::binary);
                copy << bytes;
            }
        }
        setAsideDone = true;
        logWarning("preference store: " + inQuotes(path_) + " is not a valid store (" + reason +
                   "); moved it to " + inQuotes(aside) + " and starting with no saved data");
        rows.clear();
        result = openFile(path_, false, db_, rows, reason);
    }
    if (result != OpenResult::Ok) {
        db_.reset();
        inUse_ = result == OpenResult::InUse;
        logWarning("preference store: cannot open " + inQuotes(path_) + " (" + reason + ")" +
                   memoryOnly);
        return false;
    }
    // Commits a killed run left in that file go into the store file before anything else is
    // written: the file must never hold changes older than the store file's.
    bool erased = false;
    int replayed = 0;
    if (!setAsideDone && log) {
        replayed = mapped ? replayRecent(log->bytes(), rows, erased)
                          : replayRecent(std::string_view(unmapped), rows, erased);
    } else if (!setAsideDone) {
        replayed = replayRecent(path_, rows, erased);
    }
    adopt();
    db_->log = std::move(log);
    if (replayed > 0 && saveEverything(erased) != SQLITE_OK) {
        logWarning("preference store: cannot save the last run's changes to " + inQuotes(path_) +
                   " (" + db_->error + ")" + memoryOnly);
        db_.reset();
        return false;
    }
    if (mapped) {
        db_->log->restart();
        db_->logging = true;
    } else if (db_->log) {
        db_->log->empty();  // only the lock now: each frame commits to the store file
    } else {
        ::unlink(recentPath.c_str());  // the store file is all there is
    }
    return true;
}

template <class Entries> int PrefStore::writeKeys(const Entries& entries, bool eraseFirst) {
    PrefDb& db = *db_;
    // One key alone (the best distance, most frames of a ride without the mapped file) is a
    // statement of its own, which SQLite commits by itself just as atomically.
    const bool single = entries.size() == 1 && !eraseFirst;
    int rc = single ? SQLITE_OK : db.run(db.begin);
    if (rc == SQLITE_OK && eraseFirst) rc = db.run(db.eraseAll);
    for (auto it = entries.begin(); rc == SQLITE_OK && it != entries.end(); ++it) {
        if constexpr (std::is_pointer_v<typename Entries::value_type>)
            rc = upsert(**it);
        else
            rc = upsert(*it);
    }
    sqlite3_clear_bindings(db.upsert);
    if (rc == SQLITE_OK && !single) rc = db.run(db.commit);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db.db)) db.run(db.rollback);
    return rc;
}

int PrefStore::saveAll(bool eraseFirst) {
    return writeKeys(values_, eraseFirst);
}

int PrefStore::saveEverything(bool eraseFirst) {
    PrefDb& db = *db_;
    int rc = saveAll(eraseFirst);
    if ((rc & 0xff) == SQLITE_FULL) {
        // The log may hold what a checkpoint can put into the file: give its room back, then
        // try once more.
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        rc = saveAll(eraseFirst);
        if (rc != SQLITE_OK) db.fail(rc);
    }
    return rc;
}

int PrefStore::upsert(const Map::value_type& entry) {
    PrefDb& db = *db_;
    const auto& [key, v] = entry;
    sqlite3_bind_text(db.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (v.type == PrefType::Int) {
        sqlite3_bind_int(db.upsert, 2, kTypeInt);
        sqlite3_bind_int(db.upsert, 3, v.i);
    } else {
        sqlite3_bind_int(db.upsert, 2, kTypeFloat);
        sqlite3_bind_double(db.upsert, 3, static_cast<double>(v.f));
    }
    return db.run(db.upsert);
}

bool PrefStore::close() {
    if (!db_) return true;
    const bool kept = commit();  // false: the last changes reached no file
    // The recent changes go into the store file, and their file goes once they are there; when
    // they cannot, it stays for the next start to put them in.
    bool inStoreFile = true;
    if (db_->logging && (db_->log->written() || db_->erasedInLog)) {
        inStoreFile = saveEverything(db_->erasedInLog) == SQLITE_OK;
        if (!inStoreFile && kept)
            logWarning("preference store: cannot save to " + inQuotes(path_) + " (" + db_->error +
                       "); the last changes wait in " + inQuotes(path_ + recent::kSuffix) +
                       " for the next start");
    }
    if (kept && inStoreFile && db_->log) db_->log->remove();
    db_.reset();
    return kept;
}

void PrefStore::reset() {
    close();
    values_.clear();
    dirty_.clear();
    eraseAllPending_ = false;
    commitFailing_ = false;
    path_.clear();
}

int PrefStore::getInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type != PrefType::Int) return def;
    return it->second.i;
}

float PrefStore::getFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type != PrefType::Float) return def;
    return it->second.f;
}

void PrefStore::setInt(std::string_view key, int value) {
    write(key, PrefType::Int, value, 0.f);
}

void PrefStore::setFloat(std::string_view key, float value) {
    write(key, PrefType::Float, 0, value);
}

void PrefStore::write(std::string_view key, PrefType type, int i, float f) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), Value{type, i, f, false}).first;
    } else {
        Value& v = it->second;
        if (v.type == type && v.i == i && sameBits(v.f, f)) return;  // unchanged: nothing to save
        v.type = type;
        v.i = i;
        v.f = f;
    }
    markDirty(*it);
}

void PrefStore::markDirty(Map::value_type& entry) {
    if (entry.second.dirty) return;
    entry.second.dirty = true;
    dirty_.push_back(&entry);
}

void PrefStore::deleteAll() {
    values_.clear();
    dirty_.clear();
    eraseAllPending_ = true;
}

bool PrefStore::commit() {
    if (dirty_.empty() && !eraseAllPending_) return true;
    auto done = [this] {
        for (Map::value_type* entry : dirty_) entry->second.dirty = false;
        dirty_.clear();
        eraseAllPending_ = false;
    };
    if (!db_) {
        done();
        return true;
    }

    PrefDb& db = *db_;
    int rc = SQLITE_OK;
    if (db.logging) {
        // A frame's changes are one block of the recent changes' file; when it is full,
        // everything goes into the store file in one transaction and the file starts afresh.
        if (db.log->append(eraseAllPending_, dirty_)) {
            db.erasedInLog = db.erasedInLog || eraseAllPending_;
            done();
            return true;
        }
        rc = saveEverything(db.erasedInLog || eraseAllPending_);
        if (rc == SQLITE_OK) {
            db.log->restart();
            db.erasedInLog = false;
        }
    } else {
        rc = writeKeys(dirty_, eraseAllPending_);
        if ((rc & 0xff) == SQLITE_FULL) {
            db.exec("PRAGMA wal_checkpoint(TRUNCATE)");  // the log's room, given back
            rc = writeKeys(dirty_, eraseAllPending_);
        }
    }
    if (rc != SQLITE_OK) {
        saveError_ = (rc & 0xff) == SQLITE_FULL ? "the disk is full" : db.error;
        if (!commitFailing_) {
            logError("preference store: cannot save to " + inQuotes(path_) + " (" + db.error +
                     "); retrying every frame");
        }
        commitFailing_ = true;
        return false;
    }
    if (commitFailing_) logInfo("preference store: saving to " + inQuotes(path_) + " works again");
    commitFailing_ = false;
    saveError_.clear();
    done();
    return true;
}

std::optional<PrefType> PrefStore::typeOf(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second.type;
}

std::vector<PrefEntry> PrefStore::entries() const {
    std::vector<PrefEntry> out;
    out.reserve(values_.size());
    for (const auto& [key, v] : values_) out.push_back(PrefEntry{key, v.type, v.i, v.f});
    std::sort(out.begin(), out.end(),
              [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return out;
}

PrefStore& prefs() {
    static PrefStore store;
    return store;
}

void resetPrefsInMemory() {
    prefs().reset();
}

std::string defaultDataDir() {
    // Relative values of XDG_DATA_HOME are to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return (fs::path(xdg) / "overtake").string();
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty()) return "overtake-data";
    return (fs::path(home) / ".local" / "share" / "overtake").string();
}

}  // namespace ot
