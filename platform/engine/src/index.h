// Index files of a table: tags with their parsed key and filter
// expressions, maintenance on every write, the bulk rebuild, and moving in
// tag order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/expr/expression.h"
#include "platform/engine/mdx/mdx.h"
#include "platform/engine/src/binding.h"
#include "platform/engine/src/engine_core.h"

namespace platform::engine {

struct Index4;

struct Tag4 {
  std::uint32_t handle = 0;
  Index4* index = nullptr;
  mdx::Tag* tag = nullptr;
  std::unique_ptr<expr::Expression> key;
  std::unique_ptr<expr::Expression> filter;
  int uniqueCode = 0;  // 0, r4unique or r4uniqueContinue
  // Scratch keys of the write path (old and new row).
  std::string oldKey, newKey;

  // The key of the row in view into out; false when the row does not pass
  // the filter. code < 0 when the evaluation itself failed.
  bool keyOf(expr::RecordView& view, const expr::EvalContext& ctx, std::string& out, int& code);
  // The key alone, filter or not; 0 or the evaluation's error.
  int computeKey(expr::RecordView& view, const expr::EvalContext& ctx, std::string& out);
};

struct Index4 {
  std::uint32_t handle = 0;
  std::string path;
  std::string name;  // file name without folder and extension, upper case
  bool production = false;
  DbfFile* file = nullptr;
  Code4* c4 = nullptr;
  std::unique_ptr<mdx::MdxFile> mdx;
  std::vector<std::unique_ptr<Tag4>> tags;
};

// Hangs off DbfFile::index: the open index files and their upkeep.
class IndexSet : public RecordHook {
 public:
  IndexSet(DbfFile& file, Code4* c4) : file_(file), c4_(c4), view_(file), oldView_(file) {}
  ~IndexSet() override;
  int beforeWrite(Data4& data, std::uint32_t rec, const char* oldRecord, const char* newRecord) override;
  int beforeAppend(Data4& data, std::uint32_t rec, const char* newRecord) override;

  std::vector<std::unique_ptr<Index4>> files;
  DbfFile& file() { return file_; }
  Code4* context() { return c4_; }
  int flush();  // write-behind pages of every index file

 private:
  int update(Data4& data, std::uint32_t rec, const char* oldRecord, const char* newRecord);
  DbfFile& file_;
  Code4* c4_;
  RawView view_, oldView_;
};

// Shared files: the index lock (byte kIndexLockByte of the .DBF) around
// every use of the index files, with refresh() after taking it and, for
// writers, flush() before letting it go. Exclusive files: nothing.
class IndexLock {
 public:
  IndexLock(DbfFile& file, bool write);
  ~IndexLock();
  int status() const { return status_; }

 private:
  DbfFile& file_;
  bool write_;
  bool held_ = false;
  int status_ = 0;
};

int statusToError(mdx::Status st);

// Files.
Index4* createIndex(Data4* d, const char* name, const TAG4INFO* tags);
Index4* openIndex(Data4* d, const char* name);
int closeIndex(Data4* d, Index4* index);
int reindexAll(Data4* d);
int rebuildIndexes(Data4* d);  // after pack and zap: exclusive use already held
// Tags of d4create, checked against the new table's fields before anything
// is written; 0 or the error code.
int checkTagInfo(const std::vector<FieldDesc>& fields, const std::string& alias, const TAG4INFO* tags,
                 std::vector<mdx::TagDefinition>& out);
std::string productionIndexPath(const DbfFile& file);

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
