// Index files of a table: tags with their parsed key and filter
// expressions, maintenance on every write, the bulk rebuild, and moving in
// tag order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine4.h"
#include "platform/engine/expr/expression.h"
#include "platform/engine/mdx/mdx.h"
#include "platform/engine/src/binding.h"
#include "platform/engine/src/engine_core.h"
#include "platform/engine/src/expression_cache.h"

namespace platform::engine {

struct Index4;

struct Tag4 {
  std::uint32_t handle = 0;
  Index4* index = nullptr;
  mdx::Tag* tag = nullptr;
  // The key and filter as parsed, shared with every other opener of the
  // same tag; this tag's own copies for evaluating are made at their first
  // use (a screen evaluates few of a table's tags, if any).
  ExpressionCache::Shared parsed;
  // The parse of texts the tag has now (another process rebuilt it).
  void reparsed(ExpressionCache::Shared p) {
    parsed = std::move(p);
    key_.reset();
    filter_.reset();
  }
  bool hasFilter() const { return parsed->second != nullptr; }
  const std::string& filterText() const { return parsed->second->text(); }
  expr::Expression& key() {
    if (!key_) key_ = parsed->first->clone();
    return *key_;
  }
  expr::Expression& filter() {
    if (!filter_) filter_ = parsed->second->clone();
    return *filter_;
  }
  int uniqueCode = 0;  // 0, r4unique or r4uniqueContinue
  // Another process recreated the index file without this tag: no write
  // reaches it and a move in it fails, while the handles and relations that
  // chose it still point here.
  bool dropped = false;
  // Shapes read without the evaluator: a key that is one N field narrow
  // enough for its text to be the double's 15 digits (its field index, else
  // -1), and a filter that is .NOT.DELETED() alone.
  int plainNumericField() const { return parsed->plainNumericField; }
  bool filterNotDeleted() const { return parsed->filterNotDeleted; }
  bool filterNeedsLive() const { return parsed->filterNeedsLive; }
  bool keyIsText() const { return parsed->keyIsText; }
  // The rewrite of a record leaves every byte the key and filter read as it
  // was: its entry (or its absence) stands, with nothing evaluated.
  bool sameKeyIn(const char* oldRecord, const char* newRecord) const;
  // Scratch keys of the write path (old and new row).
  std::string oldKey, newKey;

  // The key of the row in view into out; false when the row does not pass
  // the filter. code < 0 when the evaluation itself failed.
  bool keyOf(expr::RecordView& view, const expr::EvalContext& ctx, std::string& out, int& code);
  // The key alone, filter or not; 0 or the evaluation's error.
  int computeKey(expr::RecordView& view, const expr::EvalContext& ctx, std::string& out);

 private:
  std::unique_ptr<expr::Expression> key_, filter_;
};

struct Index4 {
  std::uint32_t handle = 0;
  std::string path;
  std::string name;  // file name without folder and extension, upper case
  bool production = false;
  DbfFile* file = nullptr;
  Code4* c4 = nullptr;
  std::unique_ptr<mdx::MdxFile> mdx;
  std::vector<std::unique_ptr<Tag4>> tags;  // the file's tags, in its order (see refresh())
  std::vector<std::unique_ptr<Tag4>> droppedTags;  // kept for the pointers to them
  // What the tags were parsed under: the alias, and the file's tagReads()
  // they were checked at (see refresh()).
  std::string alias;
  std::uint64_t tagReads = 0;
  // refresh() of the file; when another process changed the file's tags,
  // `tags` is made the file's set again: tags it added come in, tags it
  // dropped go to droppedTags, and tags it gave other texts are parsed again.
  // 0, or the error with the tags left as they were.
  int refresh();
};

// Hangs off DbfFile::index: the open index files and their upkeep.
//
// A record write reaches the tags in two steps around the record itself:
// plan() computes every key and makes the unique tests (a refused write
// changes nothing), the caller writes the memos, calls beginWrite() (the
// "being written" mark) and writes the record, then apply() changes the
// tags. The pages go out with flush(), after the record.
class IndexSet {
 public:
  IndexSet(DbfFile& file, Code4* c4) : file_(file), c4_(c4), view_(file), oldView_(file) {}
  ~IndexSet();
  // oldRecord nullptr: an append.
  int plan(Data4& data, std::uint32_t rec, const char* oldRecord, const char* newRecord);
  int beginWrite();
  int apply(Data4& data, std::uint32_t rec);

  std::vector<std::unique_ptr<Index4>> files;
  DbfFile& file() { return file_; }
  Code4* context() { return c4_; }
  int flush();  // write-behind pages of every index file, then the counters and the marks
  bool hasChanges() const;
  void holdChanges(bool hold);
  // Rebuilds every file that a stopped writer left marked (the index lock
  // is held exclusively); 0 or the error.
  int repairMarked();
  bool anyMarked() const;
  // Unlocked reads (see MdxFile::unlockedStamp), over every file.
  void mapHeaders();
  // Every move reads it twice: the production index alone (its counter is
  // the stamp) is read here, in the caller.
  [[gnu::always_inline]] bool unlockedStamp(bool first, std::uint64_t& stamp) const {
    if (files.size() != 1) return unlockedStampOfAll(first, stamp);
    std::uint32_t one = 0;
    const bool ok = files.front()->mdx->unlockedStamp(first, one);
    stamp = ok ? one : 0;
    return ok;
  }

 private:
  [[gnu::noinline]] bool unlockedStampOfAll(bool first, std::uint64_t& stamp) const;
  struct Plan {
    bool same, oldIn, newIn;  // same: the entry stands (Tag4::sameKeyIn)
  };
  DbfFile& file_;
  Code4* c4_;
  RawView view_, oldView_;
  std::vector<Plan> plan_;
  std::vector<mdx::Tag*> warmTags_;
  std::vector<std::string_view> warmKeys_;
};

// Shared files: the index lock (byte kIndexLockByte of the .DBF) around
// every use of the index files, with refresh() after taking it (and the
// repair of a file a stopped writer left marked); on a table without index
// files the same byte around each record write and each unlocked record
// read, so that no reader meets a record half written. Exclusive files, and a
// shared file whose writes wait under the file lock, need none (force:
// take it all the same, for writing the waiting changes out).
class IndexLock {
 public:
  IndexLock(DbfFile& file, bool write, bool force = false);
  ~IndexLock();
  int status() const { return status_; }

 private:
  DbfFile& file_;
  bool held_ = false;
  bool counted_ = false;  // in file_.indexLocksHeld
  int status_ = 0;
};

int statusToError(mdx::Status st);

// Files.
Index4* createIndex(Data4* d, const char* name, const TAG4INFO* tags);
Index4* openIndex(Data4* d, const char* name);
int closeIndex(Data4* d, Index4* index);
int reindexAll(Data4* d);
// Every tag rebuilt from the records: exclusive use (or the file lock and,
// shared, the index lock held exclusively) already had, every change written.
int rebuildIndexes(Data4* d);
// The production index of a table that d4recCountRepair has the file to
// itself for, rebuilt from the records; 0 when there is none.
int rebuildProductionIndex(DbfFile& file, Code4* c4);
// Tags of d4create, checked against the new table's fields before anything
// is written; 0 or the error code.
int checkTagInfo(const std::vector<FieldDesc>& fields, const std::string& alias, const TAG4INFO* tags,
                 std::vector<mdx::TagDefinition>& out);
std::string productionIndexPath(const DbfFile& file);

// A read of a shared table through its tags (and the records they name):
// first without the index lock when the index headers are mapped, no
// writer is at work and none came between (the stamps before and after
// agree), its records read through the table's buffers kept under that
// stamp; else, or when that try met a writer, under the lock, from the
// state the handle (and `extra`) had before.
class MoveRef {
 public:
  // The callable outlives the call it is passed to (a temporary lives to the end of that call).
  template <typename F>
  MoveRef(F&& f)  // NOLINT(google-explicit-constructor): passed as a lambda
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o) { return static_cast<int>((*static_cast<std::remove_reference_t<F>*>(o))()); }) {}
  int operator()() const { return call_(object_); }

 private:
  void* object_;
  int (*call_)(void*);
};
struct MoveState {
  virtual void save() = 0;
  virtual void restore() = 0;

 protected:
  ~MoveState() = default;
};
// fromKey: the move starts from a key it is given (a seek, not a seek on),
// so neither the cursor's position nor the buffer is needed for it again
// under the lock; a try that met a writer leaves the cursor unsynced.
int throughIndex(Data4* d, MoveRef move, MoveState* extra = nullptr, bool fromKey = false);
// The stamp the table's buffers are kept under for an index stamp (never 0).
inline std::uint64_t bufferStampOf(std::uint64_t indexStamp) { return indexStamp * 2 + 1; }

// Moving in tag order (the caller has written the current record).
int tagTop(Data4* d);
int tagBottom(Data4* d);
int tagSkip(Data4* d, long n);
int tagSeek(Data4* d, std::string_view key, bool next);
int tagSeekDouble(Data4* d, double value, bool next);
// Entries of the selected tag in a key range, from the index alone.
long tagCount(Data4* d, const char* low, const char* high, int beforeCurrent);
void selectTag(Data4* d, Tag4* tag);

}  // namespace platform::engine
