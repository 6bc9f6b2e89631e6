// The dBASE IV production index (.MDX): a file of up to 47 tags, each a B+
// tree of (key, record number) entries.
//
// This module knows nothing of records or expressions: the engine evaluates
// each tag's key expression (and FOR filter) for a row, encodes the result
// with the helpers below and hands the key bytes here. Everything written is
// the dBASE IV layout, so other dBASE readers open our files.
//
// Sharing between processes
// -------------------------
// Several processes may have one MDX open. The engine serialises writers with
// the table lock it already holds when it calls a modifying function here.
// Changes stay in this handle's page cache (write-behind) until flush(),
// which writes them and bumps a change counter in the file header (a spare
// header field). The protocol:
//   - after taking the lock, and before a read when holding none, call
//     refresh(): when the file header differs from the one this handle last
//     saw, every cached page and tag description is dropped and read again,
//     and open cursors re-find their entry on their next move;
//   - before releasing the lock, call flush(); other handles see nothing of
//     the changes until then. close() flushes too.
// Two MdxFile objects on one file inside one process are two handles in this
// sense: they see each other's changes only through flush() and refresh().
//
// Calls on one MdxFile (and its tags and cursors) are not thread-safe; the
// engine serialises them per file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::mdx {

// The success and position values match the engine's result codes (0 done or
// found, 2 positioned on the next greater key, 3 end, 20 unique violation).
enum class Status : int {
  ok = 0,
  notFound = 1,          // remove/replace: no such (key, record) entry
  after = 2,             // seek: positioned on the next greater key
  end = 3,               // seek or move: past the last (or before the first) entry
  duplicate = 20,        // insert into a unique tag: the key is there already
  invalidArgument = -1,  // bad tag definition, key of the wrong length, …
  ioError = -2,          // the operating system refused a read or write
  corrupt = -3,          // the file is not a valid MDX (or a page is damaged)
  readOnly = -4,         // a modifying call on a file opened read-only
  tooManyTags = -5,      // more than 47 tags
  tagDropped = -6,       // the tag vanished when another process rewrote the file
};

// Short English text for a status, for error messages.
const char* statusText(Status status);

inline constexpr int kMaxTags = 47;
inline constexpr int kMaxTagNameLength = 10;
inline constexpr int kMaxCharacterKeyLength = 100;
inline constexpr int kMaxExpressionLength = 220;
inline constexpr int kNumericKeyLength = 12;
inline constexpr int kDateKeyLength = 8;

enum class KeyType : char { character = 'C', numeric = 'N', date = 'D', logical = 'L' };

struct TagDefinition {
  std::string name;        // 1..10 characters; stored upper case
  std::string expression;  // key expression text, 1..220 characters
  std::string filter;      // FOR expression text, empty for none
  KeyType type = KeyType::character;
  int keyLength = 0;  // character keys 1..100; numeric, date, logical keys take their fixed size
  bool unique = false;
  bool descending = false;
};

// ---- Key encoding -----------------------------------------------------------

// Blank-padded (or cut) to keyLength.
std::string encodeCharacterKey(std::string_view text, int keyLength);
// dBASE IV's 12-byte decimal key, 15 significant digits. Non-finite values encode as 0.
std::string encodeNumericKey(double value);
// The same key from decimal text ("  -12.50", "1E3"); blank text is 0. False
// (and out untouched) for text that is not a number.
bool encodeNumericKeyText(std::string_view text, std::string& out);
double decodeNumericKey(std::string_view key);
// 8-byte IEEE double of the Julian day number (0 for a blank date).
std::string encodeDateKey(double julianDay);
double decodeDateKey(std::string_view key);
// "T" or "F".
std::string encodeLogicalKey(bool value);
// Value order of two keys of one type (negative, 0, positive); keys of the
// type's full length. Character keys compare byte by byte.
int compareKeys(KeyType type, std::string_view a, std::string_view b);

// ---- Bulk input -------------------------------------------------------------

// All entries of one tag for a rebuild, in any order. Flat storage, so a
// million rows cost two allocations, not a million.
class KeyBatch {
 public:
  explicit KeyBatch(int keyLength) : keyLength_(keyLength) {}
  void reserve(std::size_t entries);
  // Keys shorter than keyLength are blank-padded, longer ones cut.
  void add(std::string_view key, std::uint32_t recno);
  std::size_t size() const { return recnos_.size(); }
  int keyLength() const { return keyLength_; }
  const char* keyAt(std::size_t i) const { return keys_.data() + i * static_cast<std::size_t>(keyLength_); }
  std::uint32_t recnoAt(std::size_t i) const { return recnos_[i]; }

 private:
  int keyLength_;
  std::string keys_;
  std::vector<std::uint32_t> recnos_;
};

class MdxFile;
class Cursor;
struct FileCore;

// One level of a position in a tag: page and entry (leaf) or child (branch) index.
struct PathStep {
  std::uint32_t page;
  int index;
};

// One tag of an open file. Owned by its MdxFile; the pointer stays valid as
// long as that object lives, also across refresh(). After close() every call
// gives invalidArgument.
class Tag {
 public:
  const std::string& name() const { return name_; }
  const std::string& expression() const { return expression_; }
  const std::string& filter() const { return filter_; }
  KeyType type() const { return type_; }
  int keyLength() const { return keyLength_; }
  bool unique() const { return unique_; }
  bool descending() const { return descending_; }

  // Keys are the tag's full length (character keys may come shorter and are
  // blank-padded). A call on a tag that another process's reindex removed
  // gives tagDropped.
  //
  // Adds an entry; an entry already there is left alone (ok). On a unique tag
  // a key present under any other record gives duplicate and no change: the
  // engine then applies its rule (20 fails the write, 25 keeps the record
  // without a key in this tag).
  Status insert(std::string_view key, std::uint32_t recno);
  // Removes exactly this entry; notFound when it is not there.
  Status remove(std::string_view key, std::uint32_t recno);
  // The same where a cursor of this tag stands on the entry with nothing
  // changed since: no descent. Any other cursor: remove(key, recno). When
  // the leaf keeps entries, the cursor is left on the entry that followed,
  // current (Cursor::current()); else it is left as it was.
  Status remove(std::string_view key, std::uint32_t recno, Cursor& at);
  // Moves a record from oldKey to newKey (nothing to do when equal). On a
  // unique tag a newKey held by another record gives duplicate and leaves the
  // old entry in place.
  Status replace(std::string_view oldKey, std::string_view newKey, std::uint32_t recno);
  // ok when some entry has exactly this key, end when none.
  Status contains(std::string_view key);
  // Replaces every entry with the batch (sorted here, tree written bottom-up
  // with full leaves). On a unique tag the first record of each key is kept
  // and the others are counted in *droppedDuplicates.
  Status rebuild(const KeyBatch& batch, std::size_t* droppedDuplicates = nullptr);
  // A hint before inserting keys[i] into tags[i]: the nodes those inserts
  // will read, as far as their files have them cached, are asked of the
  // processor's cache level by level over all the tags together, so that
  // their waits overlap instead of adding up. Reads nothing from the files
  // and changes nothing; tags of several files may be mixed.
  static void warm(Tag* const* tags, const std::string_view* keys, std::size_t count);
  // Walks the whole tree checking structure and order (and, on a counted
  // tag, each branch's total); counts the entries.
  Status check(std::size_t* entries = nullptr);
  // The tag keeps the entries under each branch (tags this module built or
  // rebuilt): counts, positions and moves to the n-th entry are then one
  // descent. Other tags answer the same, page by page.
  bool counted() const { return counted_; }
  // Moves at every change of the tag this handle sees: its own writes, and
  // another process's once refresh() has read them.
  std::uint64_t generation() const { return generation_; }
  // Every entry of the tag.
  Status entries(std::size_t& count);
  // Any call may also give corrupt (a damaged page: the tag needs a rebuild)
  // or ioError; neither crashes, loops or changes other tags.

  // What the file's user made of the tag's texts (their parse), kept with
  // the tag: an idle file's tags come back to its next open. A tag read anew
  // (refresh() after another process's change) comes without one; the user
  // checks the texts all the same.
  std::shared_ptr<const void> userParse;

 private:
  friend class MdxFile;
  friend class Cursor;
  friend struct FileCore;
  Tag() = default;
  void noteRemoval(const std::vector<PathStep>& path, bool leafKeepsEntries);

  FileCore* core_ = nullptr;
  std::string name_, expression_, filter_;
  KeyType type_ = KeyType::character;
  int keyLength_ = 0;
  int itemLength_ = 0;
  int maxKeys_ = 0;
  std::uint32_t readLimit_ = 0;  // FileCore::readLimit(), set with the item length: every step tests by it
  bool unique_ = false;
  bool descending_ = false;
  bool dropped_ = false;
  std::uint32_t headerPage_ = 0;
  std::uint32_t rootPage_ = 0;
  std::uint64_t generation_ = 0;  // bumped on every change seen by this handle
  int leafDepth_ = -1;            // levels from root to leaf, once known
  bool rootDirty_ = false;        // new root page not yet in the tag header
  bool counted_ = false;
  // The path of this handle's last removal from the tag whose leaf kept
  // entries, and the generation that removal left: as long as the tag has
  // not changed since, the path still leads to that leaf, and the rows of
  // one batch often lie next to each other in it.
  std::vector<PathStep> removedAt_;
  std::uint64_t removedGeneration_ = 0;
  // The last entry's key as this handle's last seek past it found it, for
  // as long as the tag stands as then: a seek beyond it ends with no
  // descent (a table without rows for most claims is sought for each).
  std::string tailKey_;
  std::uint64_t tailGeneration_ = ~std::uint64_t{0};
  bool tailEmpty_ = false;  // the tag had no entries
};

// A position in one tag, in tag order (descending tags run from the greatest
// key). Equal keys lie in record-number order.
class Cursor {
 public:
  explicit Cursor(Tag& tag);
  Tag& tag() const { return *tag_; }

  Status first();  // ok, or end for an empty tag
  Status last();
  Status next();  // end after the last entry (the cursor is then off the tag)
  Status prev();  // end before the first entry
  // Character keys: the first entry whose key begins with key (blank-padding
  // not needed; key is cut to the key length). Numeric, date, logical keys:
  // the full encoded key, matched by value. ok = found, after = on the next
  // greater key, end = nothing at or after it.
  Status seek(std::string_view key);
  // Moves to the next entry and answers ok while it still matches key as
  // seek() would; after/end otherwise. From a position that does not match
  // key this is seek(key).
  Status seekNext(std::string_view key);
  // The exact entry, or the one after where it would be (after/end); for
  // re-positioning on a record whose key the engine knows.
  Status seekEntry(std::string_view key, std::uint32_t recno);
  // Entries from this position up to `end` (not included; nullptr or an
  // invalid cursor: to the last entry), counted page by page from the leaf
  // counts: the cost is the leaves walked, never an entry at a time. Both
  // cursors must be positioned on the unchanged tree, end not before this.
  // On a counted tag the cost is one descent whatever the distance.
  Status countTo(const Cursor* end, std::size_t& entries);
  // Entries before this one in tag order (0 for the first).
  Status position(std::size_t& index);
  // The entry with `index` entries before it; end (and off the tag) past the last.
  Status moveTo(std::size_t index);

  bool valid() const { return valid_; }
  // Takes other's position (a cursor of the same tag or not), its scratch
  // left out: a copy kept aside for undoing a move, in storage reused.
  void copyPosition(const Cursor& other);
  // The entry alone (key and record, or off the tag): the cursor finds its
  // place again at its next move, as after a change of the tag. Cheaper to
  // keep aside than the position, for a move undone only now and then.
  void copyEntry(const Cursor& other);
  // Positioned, with no change of the tag seen since.
  bool current() const;
  // What seek(key) answers for the entry the cursor stands on (ok or
  // after); invalidArgument for a key that cannot be one of the tag's.
  Status matches(std::string_view key);
  std::string_view key() const { return currentKey_; }
  std::uint32_t recno() const { return currentRecno_; }
  // The record numbers of up to `most` entries after this one in its leaf,
  // as far as the cache holds the leaf: a hint for reading ahead, with
  // nothing read from the file and nothing checked (0 when not current).
  std::size_t following(std::uint32_t* recnos, std::size_t most) const;
  // One entry on (step 1) or back (-1) inside the leaf, as next() or prev()
  // would go, when the cursor is current and the leaf cached: nothing is
  // read from the file. Its record number; 0 with nothing moved when the
  // step leaves the leaf or the entry is out of order (the move then takes
  // the long way and reports what it meets). A step taken is undone by
  // the opposite one while the tag stays unchanged.
  std::uint32_t stepInLeaf(int step);

  using Step = PathStep;

 private:
  friend struct FileCore;
  friend class Tag;
  Tag* tag_;
  std::vector<Step> path_;
  std::uint64_t generation_ = 0;
  bool valid_ = false;
  std::string probe_;
  std::string currentKey_;
  std::uint32_t currentRecno_ = 0;
  bool seekAtPlace_ = false;  // see FileCore::lowerBoundInLeaf
};

// What a read without the lock looks at (MdxFile::unlockedStamp): a part
// of the open file's state, read inline by the moves, twice each.
struct StampState {
  static constexpr std::uint32_t kHeaderBytes = 2048;  // file header and tag table
  static constexpr std::uint32_t kChangeCounterOffset = 48;
  static constexpr std::uint32_t kWriteMarkOffset = 52;  // "being written": 4 bytes, zero when clean

  [[gnu::always_inline]] bool unlockedStamp(bool first, std::uint32_t& stamp) const {
    if (!mapped || hold) return false;
    const auto* counter = reinterpret_cast<const std::uint32_t*>(mapped + kChangeCounterOffset);
    const auto* mark = reinterpret_cast<const std::uint32_t*>(mapped + kWriteMarkOffset);
    std::uint32_t n, m;
    if (first) {
      n = __atomic_load_n(counter, __ATOMIC_ACQUIRE);
      m = __atomic_load_n(mark, __ATOMIC_ACQUIRE);
    } else {
      // The copy checked is read before the mark and counter after it:
      // acquire loads alone would let its reads move past them.
      __atomic_thread_fence(__ATOMIC_ACQUIRE);
      m = __atomic_load_n(mark, __ATOMIC_ACQUIRE);
      n = __atomic_load_n(counter, __ATOMIC_ACQUIRE);
    }
    if (m != 0 || ownMark || headerDirty || dirtyBlocks) return false;
    // Little-endian on disk, as the header's own copy.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&n);
    const std::uint32_t value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    const std::uint8_t* own = &header[kChangeCounterOffset];
    if (value != (std::uint32_t(own[0]) | std::uint32_t(own[1]) << 8 | std::uint32_t(own[2]) << 16 |
                  std::uint32_t(own[3]) << 24))
      return false;  // our pages are older
    stamp = value;
    return true;
  }

  std::array<std::uint8_t, kHeaderBytes> header{};
  std::size_t dirtyBlocks = 0;
  bool headerDirty = false;
  bool ownMark = false;  // this handle set the "being written" mark
  bool hold = false;     // changed pages wait for flush(), whatever the capacity
  const std::uint8_t* mapped = nullptr;  // the file's first page, shared with other processes
};

class MdxFile {
 public:
  // Creates (or overwrites) path with these tags, all empty. dataFileName is
  // the table's name without folder or extension ("BCCLAIM"); production marks
  // the table's production index.
  static Status create(const std::string& path, std::string_view dataFileName,
                       const std::vector<TagDefinition>& tags, std::unique_ptr<MdxFile>& out,
                       bool production = true);
  static Status open(const std::string& path, std::unique_ptr<MdxFile>& out, bool readOnly = false);
  // The same for a reader that would take the shared index lock around it:
  // a file a close in this process left, unchanged since (its mapped header
  // shows no writer at work and the same counter before and after the
  // look), is opened without it; any other open calls lock() first and
  // reads the file under it. false from lock(): ioError, with nothing open.
  static Status open(const std::string& path, std::unique_ptr<MdxFile>& out, bool readOnly,
                     const std::function<bool()>& lock);
  ~MdxFile();
  MdxFile(const MdxFile&) = delete;
  MdxFile& operator=(const MdxFile&) = delete;

  // Flushes, then closes.
  Status close();
  // Writes every pending change; durable also waits for the disk (fdatasync).
  Status flush(bool durable = false);
  // See "Sharing between processes" above.
  Status refresh();
  // Moves whenever refresh() reads the tag descriptions anew (another
  // process changed the file): their texts may be another key's or filter's.
  std::uint64_t tagReads() const;
  // The "being written" mark: set on disk unless this handle set it already.
  Status beginWrite();
  // The mark as last read from the file, left by a writer that is not this
  // handle (after open() or refresh()).
  bool writeMarked() const;
  // hold: changed pages stay in memory (the cache grows past its capacity)
  // and refresh() does nothing, until flush(). For the only writer of the
  // file (it holds the table's file lock), which must write its records
  // before the pages that name them.
  void holdChanges(bool hold);
  bool hasChanges() const;
  // Reading without the lock (local file systems only): the file's first
  // page is mapped, so its change counter and mark can be read as other
  // processes leave them, without a system call. false when the file
  // system does not keep a mapping coherent with other writers (network).
  // A handle that may write maps it writable too, and writes its mark and
  // counter there as stores (see FileCore::putHeader).
  bool mapHeader();
  // The counter as it stands, when the file is mapped, no writer's mark is
  // set and this handle's pages are those of that counter; false otherwise
  // (read under the lock then). A read is sound when the stamp taken before
  // it (first) equals the one taken after it (!first): a writer sets the
  // mark before its first write and moves the counter before clearing it.
  [[gnu::always_inline]] bool unlockedStamp(bool first, std::uint32_t& stamp) const {
    return stamp_->unlockedStamp(first, stamp);
  }
  // The header is mapped (mapHeader() succeeded): unlockedStamp() false
  // then means a writer at work or pages older than the file's.
  bool headerMapped() const;

  int tagCount() const;
  Tag* tag(int index);  // nullptr outside 0..tagCount()-1
  Tag* findTag(std::string_view name);  // case-insensitive; nullptr when unknown
  // Tag after `tag` in file order; the first for nullptr; nullptr after the last.
  Tag* nextTag(const Tag* tag);
  std::string dataFileName() const;
  bool production() const;

  // Rebuilds every tag from batches[i] (one per tag, in tag order) and
  // rewrites the file compactly. droppedDuplicates, when given, receives one
  // count per tag.
  Status reindex(const std::vector<KeyBatch>& batches,
                 std::vector<std::size_t>* droppedDuplicates = nullptr);

  // The file opened sound (its user checked it): on close its parsed tags
  // and clean pages are kept for a while, and the next open of the same
  // file takes them while its header and status change time still read as
  // they were left. Every writer moves the change counter in that header.
  void keepWhenClosed();

  // Pages kept in memory (1024 bytes each by default); at least 16.
  void setCacheCapacity(std::size_t blocks);

 private:
  MdxFile();
  explicit MdxFile(std::unique_ptr<FileCore> core);
  std::unique_ptr<FileCore> core_;
  const StampState* stamp_ = nullptr;  // core_'s
};

// Whether a shared mapping of fd shows other processes' writes as a read
// would (local file systems; not network ones).
bool mapsCoherently(int fd);

// Accesses to shared mappings that fail instead of raising SIGBUS when the
// page is gone (the file cut by another process) or cannot be backed (no
// space): guardMappedFaults() sets the handler up, once; false when it
// cannot. guardedCopy copies size bytes, to or from a mapping; false when a
// page faulted, with the bytes before it copied.
bool guardMappedFaults();
[[gnu::noinline]] bool guardedCopy(void* out, const void* from, std::size_t size);

// Today's local date as dBASE headers (.DBF and .MDX) store it: years since
// 1900 (one byte), month, day.
void headerDateToday(std::uint8_t out[3]);

// Fault injection for the crash tests: called before every step of a
// reindex that a stop could come between.
void setReindexStepHook(void (*hook)());

}  // namespace platform::mdx
