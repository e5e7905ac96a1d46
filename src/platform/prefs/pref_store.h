// The preference store: every saved int and float of the game (coins, owned items, settings),
// kept in memory for reads and saved at the end of every frame that changed one.
//
// Design decisions:
// - Reads never touch the disk: open() loads the whole file into a hash map, and lookups by
//   string_view find keys without building a string (no allocation on reads).
// - Writes change the map and mark the key dirty; commit() (called by the engine at the end of
//   every frame) writes all dirty keys, and a pending erase-all, in one transaction. A frame
//   with no writes commits nothing and touches no file.
// - A frame's commit is a block copied into a small file beside the store (prefs.sqlite-recent)
//   that stays mapped into memory while the store is open: no system call and no SQL a frame.
//   What is written to a shared mapping is in the kernel's page cache at once, so killing the
//   process at any moment (kill -9) loses nothing committed; each block ends in a checksum
//   over all of it, written last, so a commit cut short is ignored on the next open and the
//   changes come back whole frames at a time. When that file is full, at open (after a kill) and
//   at close, every key goes into the SQLite file in one transaction. A power cut may drop the
//   commits the kernel had not yet written out, still without corruption.
// - The SQLite file runs in WAL mode with synchronous=NORMAL: a commit there is one append to
//   its log. FULL would add an fsync per commit, which only matters for a power cut. Where the
//   mapped file cannot be made, each frame commits to SQLite directly.
// - Each frame of SQLite's log (its header and its page) reaches the file in one write instead
//   of SQLite's two, through a thin wrapper of the default file layer: a commit to the SQLite
//   file is one system call.
// - The recent changes' file is also the store's lock, taken before any file of the store is
//   opened: of two games started together exactly one holds the store, a game holds it for
//   the whole of its run, and a prefs command that holds it for a moment is waited for. It is
//   opened without following links, so a link planted there is never written through.
// - The SQLite file's own log is checkpointed every few saves and cut back to 32 KiB, so it
//   never takes the room on a small disk that the progress needs; a commit that finds the
//   disk full checkpoints and tries once more before it reports the failure. The recent
//   changes' file is only made where it leaves room for the store file beside it.
// - A file that is not a valid store is renamed aside (prefs.sqlite.broken-YYYYMMDD-HHMMSS, with
//   its -wal, -shm and -recent files) and the game starts as on a first run; a file or folder
//   that cannot be written is left alone and the store runs in memory for the run. Both are
//   logged. A second copy of the game finding the store held runs in memory too.
// - Each key remembers the type of its last write. Reading a key with the other type reads as
//   absent (the read site's default), as the game never reads a key with another type than it
//   writes.
// - Keys are data: they only ever reach SQL as bound parameters.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ot {

namespace detail {
struct PrefDb;  // the open file and its prepared statements
}

struct PrefEntry;

namespace detail {
// The store's recovery path on its own (for the fuzzer): applies the whole commits that BYTES,
// a recent changes' file as a crash left it, holds to ROWS, in order; returns how many there
// were and sets ERASED when one of them erased every key.
int applyRecentChanges(std::string_view bytes, std::map<std::string, PrefEntry>& rows,
                       bool& erased);
// Gives each block BYTES seems to hold the checksum it would have had, so that a fuzzer's
// changes to a block's entries are read instead of stopping at its checksum.
void sealRecentChanges(std::string& bytes);
}  // namespace detail

enum class PrefType { Int, Float };

// How long the opener holds the store: a game for its whole run, the prefs command for a
// moment (a game starting meanwhile waits for it).
enum class PrefHold { Run, Moment };

// "int" or "float", as the prefs command and the dump write it.
std::string_view prefTypeName(PrefType type);

// One stored key with its value, for listings.
struct PrefEntry {
    std::string key;
    PrefType type = PrefType::Int;
    int intValue = 0;      // when type is Int
    float floatValue = 0;  // when type is Float
};

class PrefStore {
  public:
    PrefStore();
    ~PrefStore();  // commits pending writes and closes the file
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Opens (or creates) DIR/prefs.sqlite, creating DIR if needed, and loads every key. Values
    // held before are replaced by the file's. Returns true when the store is backed by the file
    // from now on; false when it runs in memory (folder or file not writable, disk error), in
    // which case a warning has been logged and the file's values are loaded if it could be read.
    bool open(const std::string& dir, PrefHold hold = PrefHold::Run);

    // Commits pending writes and closes the file; the values stay readable in memory. False
    // when a file was open and the last changes could not be saved to any file (logged).
    bool close();

    // True while writes reach a file.
    bool persistent() const;
    // True when the last open() found the file held by another running game (each game holds
    // its store while it runs).
    bool inUse() const { return inUse_; }
    // Full path of the store file ("" until open() has been called).
    const std::string& filePath() const { return path_; }

    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.f) const;
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    // Erases every key; the erase reaches the file at the next commit, together with any key
    // written after it in the same frame.
    void deleteAll();

    // Writes the changes since the last commit in one transaction. Returns false when a file is
    // open and the write failed (logged once; the changes stay pending and are retried at the
    // next commit). Without changes, or without a file, it does nothing and returns true.
    bool commit();
    // Why the last commit failed ("the disk is full", or SQLite's words); "" while saving works.
    const std::string& saveError() const { return saveError_; }

    // The stored type of KEY, or nothing when it is absent.
    std::optional<PrefType> typeOf(std::string_view key) const;
    // Every key with its type and value, in key order.
    std::vector<PrefEntry> entries() const;
    std::size_t size() const { return values_.size(); }

    // Closes the file (committing) and empties the store, leaving it in memory.
    void reset();

  private:
    struct Value {
        PrefType type = PrefType::Int;
        int i = 0;
        float f = 0;
        bool dirty = false;  // listed in dirty_
    };
    // Hashes std::string and std::string_view alike, so lookups need no std::string.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const {
            return std::hash<std::string_view>{}(key);
        }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    void write(std::string_view key, PrefType type, int i, float f);
    // Writes ENTRIES (the map's entries, or pointers to them) to the file in one transaction,
    // erasing what it held first when asked, rolled back if a step fails; returns SQLite's
    // result code.
    template <class Entries> int writeKeys(const Entries& entries, bool eraseFirst);
    int saveAll(bool eraseFirst);  // every key, as writeKeys
    // saveAll, making room in the log when the disk is full, then checkpointing the log.
    int saveEverything(bool eraseFirst);
    int upsert(const Map::value_type& entry);  // one key, outside or inside a transaction
    void markDirty(Map::value_type& entry);

    Map values_;
    // Entries changed since the last commit. Pointers to elements of an unordered_map survive
    // rehashing; only deleteAll() erases, and it clears this list.
    std::vector<Map::value_type*> dirty_;
    bool eraseAllPending_ = false;
    bool commitFailing_ = false;  // the last commit failed and was logged
    std::string saveError_;
    bool inUse_ = false;
    std::string path_;
    std::unique_ptr<detail::PrefDb> db_;
};

// The process-wide store. Until open() is called it is an empty store in memory.
PrefStore& prefs();

// Closes the process-wide store and empties it, leaving it in memory (for tests).
void resetPrefsInMemory();

// Where the store lives by default: $XDG_DATA_HOME/overtake, else ~/.local/share/overtake.
// The folder is created by PrefStore::open().
std::string defaultDataDir();

}  // namespace ot
