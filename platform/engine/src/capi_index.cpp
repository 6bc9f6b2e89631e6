// Index files, tags and seeks at the C boundary.
#include <cstring>
#include <string>

#include "engine4.h"
#include "platform/engine/src/engine_core.h"
#include "platform/engine/src/index.h"
#include "platform/engine/src/registry.h"
#include "platform/paths/paths.h"

namespace platform::engine {

namespace {

Data4* table(DATA4 h) { return lookup<Data4>(h, HandleKind::Table); }
Index4* indexOf(INDEX4 h) { return lookup<Index4>(h, HandleKind::Index); }
Tag4* tagOf(TAG4 h) { return lookup<Tag4>(h, HandleKind::Tag); }

// The table handle an index belongs to: any handle of the context on its file.
Data4* ownerOf(Index4* index) {
  // Null passes through, so callers make one check for both a bad index handle and an index whose
  // file no table of the context has open.
  if (!index) return nullptr;
  for (Data4* d : index->c4->tables)
    if (d->file.get() == index->file) return d;
  return nullptr;
}

// Runs f and turns an exception into e4memory on the context plus onError, so that none crosses
// the C boundary. Only f fixes the template type, so a plain 0 or error code converts to what f
// returns.
template <class F>
auto guarded(Code4* c4, F f, decltype(f()) onError) -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    fail(c4, e4memory);
    return onError;
  }
}

// The first match wins, by index file and then by tag, so a name present in two index files gives
// the tag of the earlier one.
Tag4* findTag(DbfFile& file, const char* name) {
  if (!file.index || !name) return nullptr;
  std::string_view n(name);
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  for (auto& index : file.index->files)
    for (auto& t : index->tags)
      if (sameName(t->tag->name(), n)) return t.get();
  return nullptr;
}

// A name the handle does not know may be a tag another process added since
// the index was last read: read again on a miss, when the mapped header
// shows the file changed (no system call otherwise).
bool tagsReadAgain(Data4* d) {
  DbfFile& file = *d->file;
  // An exclusive file has no other writers, and a deferring one is under this process's own file
  // lock, so a miss there is final.
  if (!file.index || file.exclusive || file.deferring()) return false;
  bool changed = false;
  for (auto& index : file.index->files) {
    std::uint32_t stamp = 0;
    // An index without a mapped header is passed over and does not cause a new read by itself; a
    // stamp that cannot be had without the lock counts as a change.
    if (index->mdx->headerMapped() && !index->mdx->unlockedStamp(true, stamp)) changed = true;
  }
  if (!changed) return false;
  // No separate read follows: taking the lock is what brings the tags up to date, and d4tag
  // searches again only when its status is 0.
  const IndexLock lock(file, false);
  return lock.status() == 0;
}

// Compares index objects by address. Clones share the DbfFile, so a tag is accepted through any of
// them, but not through a handle on another file.
bool ownsTag(Data4* d, Tag4* t) {
  if (!d->file->index) return false;
  for (auto& index : d->file->index->files)
    if (index.get() == t->index) return true;
  return false;
}

}  // namespace

extern "C" INDEX4 i4create(DATA4 d4, const char* name, const TAG4INFO* tags) {
  Data4* d = table(d4);
  if (!d) return 0;
  return guarded(d->c4, [&]() -> INDEX4 {
    Index4* index = createIndex(d, name, tags);
    return index ? index->handle : 0;
  }, 0);
}

extern "C" INDEX4 i4open(DATA4 d4, const char* name) {
  Data4* d = table(d4);
  if (!d) return 0;
  return guarded(d->c4, [&]() -> INDEX4 {
    Index4* index = openIndex(d, name);
    return index ? index->handle : 0;
  }, 0);
}

extern "C" int i4close(INDEX4 i4) {
  Index4* index = indexOf(i4);
  Data4* d = ownerOf(index);
  if (!d) return e4param;
  return guarded(d->c4, [&] { return closeIndex(d, index); }, e4memory);
}

extern "C" TAG4 i4tag(INDEX4 i4, const char* name) {
  Index4* index = indexOf(i4);
  Data4* d = ownerOf(index);
  if (!d) return 0;
  if (name) {
    std::string_view n(name);
    while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
    // Unlike d4tag, a miss here does not lead to tagsReadAgain.
    for (auto& t : index->tags)
      if (sameName(t->tag->name(), n)) return t->handle;
  }
  // A null name ends here too and counts as an unknown tag.
  if (d->c4->errTagName) fail(d->c4, e4tagName);
  return 0;
}

extern "C" INDEX4 d4index(DATA4 d4, const char* name) {
  Data4* d = table(d4);
  if (!d || !d->file->index) return 0;
  for (auto& index : d->file->index->files) {
    // No name asks for the production index; the other index files are passed over.
    if (!name || !*name) {
      if (index->production) return index->handle;
      continue;
    }
    // Path and extension are cut off before comparing, so DATA/CUST.MDX is looked for as CUST.
    if (sameName(index->name, withoutExtension(fileNameOf(toSlashes(name))))) return index->handle;
  }
  return 0;
}

extern "C" int d4reindex(DATA4 d4) {
  Data4* d = table(d4);
  if (!d) return e4param;
  return guarded(d->c4, [&] { return reindexAll(d); }, e4memory);
}

extern "C" TAG4 d4tag(DATA4 d4, const char* name) {
  Data4* d = table(d4);
  if (!d) return 0;
  return guarded(d->c4, [&]() -> TAG4 {
    if (Tag4* t = findTag(*d->file, name)) return t->handle;
    // The second search runs only after a successful new read, so an ordinary miss costs one
    // search.
    if (name && tagsReadAgain(d))
      if (Tag4* t = findTag(*d->file, name)) return t->handle;
    if (d->c4->errTagName) fail(d->c4, e4tagName);
    return 0;
  }, 0);
}

extern "C" TAG4 d4tagNext(DATA4 d4, TAG4 t4) {
  Data4* d = table(d4);
  if (!d || !d->file->index) return 0;
  Tag4* current = t4 ? tagOf(t4) : nullptr;
  // A handle that is no tag ends the walk instead of starting it again from the first tag.
  if (t4 && !current) return 0;
  // Set once the current tag has been passed, or from the start when t4 is 0. With tags A and B in
  // one index and C in the next, 0 gives A, A gives B, B gives C across the files, and C gives 0.
  bool take = current == nullptr;
  for (auto& index : d->file->index->files)
    for (auto& t : index->tags) {
      if (take) return t->handle;
      if (t.get() == current) take = true;
    }
  return 0;
}

extern "C" int d4tagSelect(DATA4 d4, TAG4 t4) {
  Data4* d = table(d4);
  if (!d) return e4param;
  // A zero handle is valid and selects no tag; only a non-zero one must resolve and belong to this
  // table's file.
  Tag4* t = t4 ? tagOf(t4) : nullptr;
  if (t4 && (!t || !ownsTag(d, t))) return e4param;
  return guarded(d->c4, [&] {
    // Selecting the tag already selected leaves the handle's place in it untouched.
    if (d->tag != t) selectTag(d, t);
    return 0;
  }, e4memory);
}

extern "C" int d4tagSelectP(DATA4 d4, TAG4 t4) { return d4tagSelect(d4, t4); }

extern "C" TAG4 d4tagSelected(DATA4 d4) {
  Data4* d = table(d4);
  return d && d->tag ? d->tag->handle : 0;
}

extern "C" const char* t4alias(TAG4 t4) {
  Tag4* t = tagOf(t4);
  return t ? t->tag->name().c_str() : "";
}

extern "C" const char* t4exprCB(TAG4 t4) {
  Tag4* t = tagOf(t4);
  return t ? t->tag->expression().c_str() : "";
}

extern "C" const char* t4filterCB(TAG4 t4) {
  Tag4* t = tagOf(t4);
  return t ? t->tag->filter().c_str() : "";
}

extern "C" int t4unique(TAG4 t4) {
  Tag4* t = tagOf(t4);
  return t ? t->uniqueCode : 0;
}

extern "C" int t4descending(TAG4 t4) {
  Tag4* t = tagOf(t4);
  return t && t->tag->descending() ? 1 : 0;
}

extern "C" const char* d4tagKeyCurrent(DATA4 d4, TAG4 t4, unsigned* len) {
  // Cleared first, so every null return also reports length 0.
  if (len) *len = 0;
  Data4* d = table(d4);
  // The entry the last tag move read the row with, the row as it read it.
  if (!d || !d->tag || d->tag->handle != t4 || t4 == 0 || d->tag->dropped || !d->cursor || !d->tagSynced || !d->keyHeld || d->changed || d->appending || d->eof)
    return nullptr;
  const mdx::Cursor& c = *d->cursor;
  // The cursor's entry must be for the row in the buffer, and both the tag and its stored type
  // must be text, or the bytes would not be the key's text.
  if (!c.valid() || c.recno() != d->recNo || !d->tag->keyIsText() || c.tag().type() != mdx::KeyType::character)
    return nullptr;
  const std::string_view key = c.key();
  // The entry must be as long as the tag's key and as its expression: a 10-byte key stands for a
  // 10-byte expression, not for one of 12.
  if (static_cast<int>(key.size()) != c.tag().keyLength() ||
      static_cast<int>(key.size()) != d->tag->parsed->first->length())
    return nullptr;
  if (len) *len = static_cast<unsigned>(key.size());
  // A string_view promises no terminator, so the caller has to go by len.
  return key.data();
}

// Supplies the whole body of a function, returns included. The expression given may use d, which
// the macro declares.
#define WITH_TABLE(d4, expr)                            \
  Data4* d = table(d4);                                 \
  if (!d) return e4param;                               \
  return guarded(d->c4, [&] { return expr; }, e4memory);

extern "C" int d4seek(DATA4 d4, const char* key) {
  // A string_view must not be built from a null pointer, so a null key becomes an empty one.
  WITH_TABLE(d4, tagSeek(d, key ? std::string_view(key) : std::string_view(), false))
}
extern "C" int d4seekN(DATA4 d4, const char* key, int len) {
  // The length comes from len, not from a terminator, so a key may contain zero bytes. A null key
  // or a len of 0 or less gives an empty key.
  WITH_TABLE(d4, tagSeek(d, std::string_view(key ? key : "", key && len > 0 ? static_cast<std::size_t>(len) : 0),
                         false))
}
extern "C" int d4seekDouble(DATA4 d4, double key) { WITH_TABLE(d4, tagSeekDouble(d, key, false)) }
extern "C" int d4seekNext(DATA4 d4, const char* key) {
  // The same call as d4seek but for the last argument, true for the seek-next forms.
  WITH_TABLE(d4, tagSeek(d, key ? std::string_view(key) : std::string_view(), true))
}
extern "C" int d4seekNextN(DATA4 d4, const char* key, int len) {
  WITH_TABLE(d4, tagSeek(d, std::string_view(key ? key : "", key && len > 0 ? static_cast<std::size_t>(len) : 0),
                         true))
}
extern "C" int d4seekNextDouble(DATA4 d4, double key) { WITH_TABLE(d4, tagSeekDouble(d, key, true)) }

extern "C" long d4tagCount(DATA4 d4, const char* low, const char* high, int beforeCurrent) {
  Data4* d = table(d4);
  if (!d) return e4param;
  // Failures come back in the same long as the count: e4param for a bad handle, e4memory for an
  // exception.
  return guarded(d->c4, [&] { return tagCount(d, low, high, beforeCurrent); }, static_cast<long>(e4memory));
}

}  // namespace platform::engine
