#include "platform/engine/src/index.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <optional>

#include "platform/engine/expr/dbase_date.h"
#include "platform/engine/src/expression_cache.h"
#include "platform/engine/src/file_io.h"
#include "platform/engine/src/registry.h"
#include "platform/locks/byte_range_lock.h"
#include "platform/paths/paths.h"

namespace platform::engine {

namespace {

constexpr std::size_t kScanBytes = 1u << 20;

std::string upperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool blankText(const char* s) {
  if (!s) return true;
  for (; *s; ++s)
    if (*s != ' ') return false;
  return true;
}

std::string indexPathFor(const DbfFile& file, const char* name) {
  if (!name || !*name) return productionIndexPath(file);
  std::string path = toSlashes(name);
  if (fileNameOf(path).find('.') == std::string::npos) path += ".MDX";
  return resolvePath(path);
}

// A named index file's path as given, folder separators made plain: what
// indexPathFor gives when the file is there under that name.
std::string namedIndexPath(const char* name) {
  std::string path = toSlashes(name);
  if (fileNameOf(path).find('.') == std::string::npos) path += ".MDX";
  const std::string folder = folderOf(path);
  return folder.empty() ? path : folderPath(folder) + fileNameOf(path);
}

mdx::KeyType keyTypeOf(char t) {
  switch (t) {
    case 'N':
    case 'F':
      return mdx::KeyType::numeric;
    case 'D':
      return mdx::KeyType::date;
    case 'L':
      return mdx::KeyType::logical;
    default:
      return mdx::KeyType::character;
  }
}

// Parses a tag's key and filter against the table's own fields.
int parseTagExpressions(const std::vector<FieldDesc>& fields, const std::string& alias,
                        std::string_view keyText, std::string_view filterText,
                        std::unique_ptr<expr::Expression>& key, std::unique_ptr<expr::Expression>& filter) {
  TableBinder binder(fields, alias, nullptr);
  expr::ParseError error;
  expr::ParseOptions options;
  options.quiet = true;
  key = expr::Expression::parse(keyText, binder, error, options);
  if (!key) return error.code ? error.code : expr::kExprSyntax;
  const char t = key->type();
  if (t == 'C' && (!key->fixedLength() || key->length() < 1 || key->length() > mdx::kMaxCharacterKeyLength))
    return e4tagDef;
  if (t != 'C' && t != 'N' && t != 'F' && t != 'D' && t != 'L') return e4tagDef;
  filter.reset();
  std::size_t b = filterText.find_first_not_of(' ');
  if (b != std::string_view::npos) {
    filter = expr::Expression::parse(filterText, binder, error, options);
    if (!filter) return error.code ? error.code : expr::kExprSyntax;
    if (filter->type() != 'L') return expr::kExprNotLogical;
  }
  return 0;
}

// The shapes of a tag's key and filter that its writes read without the
// evaluator (Tag4), found with the parse.
// A squeezed filter that no deleted row passes: .NOT.DELETED() is one of
// the terms its top joins by .AND., with no .OR. there (which binds looser).
bool needsLiveRow(std::string_view f) {
  int depth = 0;
  char closing = 0;  // inside a string literal: the character that ends it
  std::size_t term = 0;
  bool found = false;
  const auto endTerm = [&](std::size_t end) {
    const std::string_view t = f.substr(term, end - term);
    found = found || t == ".NOT.DELETED()" || t == "!DELETED()";
  };
  for (std::size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (closing) {
      if (c == closing) closing = 0;
    } else if (c == '"' || c == '\'') {
      closing = c;
    } else if (c == '[') {
      closing = ']';
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && f.compare(i, 4, ".OR.") == 0) {
      return false;
    } else if (depth == 0 && f.compare(i, 5, ".AND.") == 0) {
      endTerm(i);
      term = i + 5;
      i += 4;
    }
  }
  endTerm(f.size());
  return found && depth == 0 && !closing;
}

void noteShapes(ExpressionCache::Parsed& p, const std::vector<FieldDesc>& fields, std::string_view keyText,
                std::string_view filterText);

// Parsing the keys and filters is a good part of opening a table: they
// come from the process's cache when the same layout had them before.
// The cache's texts for a tag's key and filter over the alias.
std::string tagTexts(const std::string& alias, std::string_view keyText, std::string_view filterText) {
  std::string texts;
  texts.reserve(4 + alias.size() + keyText.size() + filterText.size());
  texts += 'T';
  texts += '\0';
  texts += alias;
  texts += '\0';
  texts += keyText;
  texts += '\0';
  texts += filterText;
  return texts;
}

int parseTagCached(const DbfFile& file, const std::string& alias, std::string_view keyText,
                   std::string_view filterText, ExpressionCache::Shared& parsed) {
  std::string texts = tagTexts(alias, keyText, filterText);
  ExpressionCache& cache = ExpressionCache::instance();
  if ((parsed = cache.findShared(file.layout(), texts))) return 0;
  std::unique_ptr<expr::Expression> key, filter;
  if (int rc = parseTagExpressions(file.header.fields, alias, keyText, filterText, key, filter)) return rc;
  ExpressionCache::Parsed fresh;
  fresh.first = std::move(key);
  fresh.second = std::move(filter);
  noteShapes(fresh, file.header.fields, keyText, filterText);
  fresh.keyText = keyText;
  fresh.filterText = filterText;
  parsed = cache.keepShared(file.layout(), std::move(texts), std::move(fresh));
  return 0;
}

// A parse kept on the index file's tag (mdx::Tag::userParse): what the
// texts gave under this alias and field layout. The tags of one attach share
// one key, so a file whose tags come back from its last close is checked by
// one compare.
struct TagParseKey {
  std::string alias, layout;
};
struct KeptTagParse {
  std::shared_ptr<const TagParseKey> key;
  ExpressionCache::Shared parsed;
};

// The parse is of the tag's texts as they are now.
bool parseOfTexts(const ExpressionCache::Parsed& parsed, const mdx::Tag& tag) {
  return parsed.keyText == tag.expression() && parsed.filterText == tag.filter();
}

// The parses kept on the file's tags, when every tag has one under this
// alias and layout, of its texts; else false and the cache is asked.
bool keptTagParses(mdx::MdxFile& mdx, const DbfFile& file, const std::string& alias,
                   std::vector<ExpressionCache::Shared>& out) {
  const int count = mdx.tagCount();
  out.assign(static_cast<std::size_t>(count), nullptr);
  const TagParseKey* checked = nullptr;
  for (int i = 0; i < count; ++i) {
    const auto* kept = static_cast<const KeptTagParse*>(mdx.tag(i)->userParse.get());
    if (!kept) return false;
    if (kept->key.get() != checked) {
      if (kept->key->alias != alias || kept->key->layout != file.layout()) return false;
      checked = kept->key.get();
    }
    if (!parseOfTexts(*kept->parsed, *mdx.tag(i))) return false;
    out[static_cast<std::size_t>(i)] = kept->parsed;
  }
  return true;
}

// How a write meets a duplicate key in a unique tag: as asked (r4unique or
// r4uniqueContinue), else the context's default; 0 for a tag not unique.
int uniqueCodeFor(const mdx::Tag& tag, int asked, const Code4* c4) {
  if (!tag.unique()) return 0;
  const int code = asked == r4unique || asked == r4uniqueContinue ? asked : c4->errDefaultUnique;
  return code == r4unique ? r4unique : r4uniqueContinue;
}

// Tag objects for every tag of an open index file.
int attachTags(Index4& index, DbfFile& file, const std::string& alias, Code4* c4,
               const std::vector<int>* uniqueCodes) {
  const int count = index.mdx->tagCount();
  std::vector<ExpressionCache::Shared> found;
  const bool kept = keptTagParses(*index.mdx, file, alias, found);
  if (!kept) {
    // Every tag's parse asked of the cache at once, then the misses parsed.
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      texts.push_back(tagTexts(alias, index.mdx->tag(i)->expression(), index.mdx->tag(i)->filter()));
    ExpressionCache::instance().findShared(file.layout(), texts, found);
  }
  std::shared_ptr<const TagParseKey> key;
  if (!kept) key = std::make_shared<const TagParseKey>(TagParseKey{alias, file.layout()});
  const std::size_t first = index.tags.size();
  for (int i = 0; i < count; ++i) {
    mdx::Tag* t = index.mdx->tag(i);
    auto tag = std::make_unique<Tag4>();
    tag->index = &index;
    tag->tag = t;
    tag->parsed = std::move(found[static_cast<std::size_t>(i)]);
    if (!tag->parsed)
      if (int rc = parseTagCached(file, alias, t->expression(), t->filter(), tag->parsed)) return rc;
    if (key) t->userParse = std::make_shared<const KeptTagParse>(KeptTagParse{key, tag->parsed});
    if (keyTypeOf(tag->parsed->first->type()) != t->type()) return e4tagDef;
    const int asked = uniqueCodes && static_cast<std::size_t>(i) < uniqueCodes->size()
                          ? (*uniqueCodes)[static_cast<std::size_t>(i)]
                          : 0;
    tag->uniqueCode = uniqueCodeFor(*t, asked, c4);
    index.tags.push_back(std::move(tag));
  }
  index.alias = alias;
  index.tagReads = index.mdx->tagReads();
  // The handles under one hold of the registry; a tag left without one is
  // released as none by the caller's clean-up.
  std::vector<void*> objects;
  for (std::size_t i = first; i < index.tags.size(); ++i) objects.push_back(index.tags[i].get());
  std::vector<std::uint32_t> handles(objects.size(), 0);
  const bool registered = registerHandles(HandleKind::Tag, objects.data(), handles.data(), objects.size());
  for (std::size_t i = 0; i < handles.size(); ++i) index.tags[first + i]->handle = handles[i];
  return registered ? 0 : e4memory;
}

// An exclusive user keeps the working set of big tables in memory; shared
// users drop their cache whenever another process writes anyway.
constexpr std::size_t kExclusiveCacheBlocks = 262144;

void releaseIndex(Index4& index) {
  std::vector<std::uint32_t> handles;
  handles.reserve(index.tags.size() + 1);
  for (auto& t : index.tags) handles.push_back(t->handle);
  handles.push_back(index.handle);
  releaseHandles(handles.data(), handles.size());
}

// Every handle of the context on this file stops using the index's tags.
void dropSelections(Code4* c4, DbfFile& file, const Index4* index) {
  for (Data4* other : c4->tables) {
    if (other->file.get() != &file || !other->tag) continue;
    if (!index || other->tag->index == index) selectTag(other, nullptr);
  }
}

bool needsExclusiveUse(Data4* d) {
  if (!d->shared() || d->fileLocked) return false;
  return lockFile(d, false) != 0;
}

}  // namespace

int Index4::refresh() {
  if (int rc = statusToError(mdx->refresh())) return rc;
  if (mdx->tagReads() == tagReads) return 0;
  // Another process changed the file, maybe recreated it with other tags or
  // rebuilt a tag with another key or filter: keys computed from the old
  // parse would be wrong ones, a tag it added would miss our writes and one
  // it dropped would refuse them. Everything that can fail comes first.
  const int count = mdx->tagCount();
  std::vector<Tag4*> kept(static_cast<std::size_t>(count), nullptr);
  std::vector<ExpressionCache::Shared> parses(static_cast<std::size_t>(count));
  std::vector<std::unique_ptr<Tag4>> added;
  for (int i = 0; i < count; ++i) {
    mdx::Tag& m = *mdx->tag(i);
    const auto it = std::find_if(tags.begin(), tags.end(), [&](const auto& t) { return t->tag == &m; });
    Tag4* t = it == tags.end() ? nullptr : it->get();
    ExpressionCache::Shared& parsed = parses[static_cast<std::size_t>(i)];
    if (t && parseOfTexts(*t->parsed, m)) {
      parsed = t->parsed;
    } else {
      if (int rc = parseTagCached(*file, alias, m.expression(), m.filter(), parsed)) return rc;
      if (keyTypeOf(parsed->first->type()) != m.type()) return e4tagDef;
    }
    if (!t) {
      added.push_back(std::make_unique<Tag4>());
      t = added.back().get();
      t->index = this;
      t->tag = &m;
      t->uniqueCode = uniqueCodeFor(m, 0, c4);
    }
    kept[static_cast<std::size_t>(i)] = t;
  }
  if (!added.empty()) {
    std::vector<void*> objects;
    for (auto& t : added) objects.push_back(t.get());
    std::vector<std::uint32_t> handles(objects.size(), 0);
    const bool registered = registerHandles(HandleKind::Tag, objects.data(), handles.data(), objects.size());
    for (std::size_t i = 0; i < handles.size(); ++i) added[i]->handle = handles[i];
    if (!registered) {
      releaseHandles(handles.data(), handles.size());
      return e4memory;
    }
  }
  // The file's tags in its order; those it no longer has are kept aside.
  std::vector<std::unique_ptr<Tag4>> next;
  next.reserve(static_cast<std::size_t>(count));
  const auto take = [](std::vector<std::unique_ptr<Tag4>>& from, const Tag4* t) {
    const auto it = std::find_if(from.begin(), from.end(), [&](const auto& o) { return o.get() == t; });
    return it == from.end() ? nullptr : std::move(*it);
  };
  for (const Tag4* t : kept) {
    std::unique_ptr<Tag4> own = take(tags, t);
    next.push_back(own ? std::move(own) : take(added, t));
  }
  for (auto& gone : tags) {
    if (!gone) continue;
    releaseHandle(gone->handle);
    gone->handle = 0;
    gone->dropped = true;
    droppedTags.push_back(std::move(gone));
  }
  tags = std::move(next);
  const auto key = std::make_shared<const TagParseKey>(TagParseKey{alias, file->layout()});
  for (int i = 0; i < count; ++i) {
    Tag4& t = *tags[static_cast<std::size_t>(i)];
    mdx::Tag& m = *t.tag;
    if (t.parsed != parses[static_cast<std::size_t>(i)]) t.reparsed(std::move(parses[static_cast<std::size_t>(i)]));
    t.uniqueCode = uniqueCodeFor(m, t.uniqueCode, c4);
    m.userParse = std::make_shared<const KeptTagParse>(KeptTagParse{key, t.parsed});  // read anew without
  }
  tagReads = mdx->tagReads();
  return 0;
}

int statusToError(mdx::Status st) {
  switch (st) {
    case mdx::Status::ok:
    case mdx::Status::after:
    case mdx::Status::end:
    case mdx::Status::notFound:
      return 0;
    case mdx::Status::duplicate:
      return r4unique;
    case mdx::Status::ioError:
      return e4read;
    case mdx::Status::readOnly:
      return e4write;
    case mdx::Status::invalidArgument:
      return e4param;
    case mdx::Status::tooManyTags:
      return e4tagDef;
    case mdx::Status::corrupt:
    case mdx::Status::tagDropped:
      return e4index;
  }
  return e4index;
}

// ---- Tag4 ----

namespace {

// Upper case, blanks dropped: the text as the shape tests compare it.
std::string squeezed(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return out;
}

// Blanks and NULs trimmed, a sign, digits, and a point with digits after it:
// text whose key the evaluator's double gives digit for digit. Anything else
// (an exponent, junk, a bare point) goes through the evaluator.
bool plainDecimal(std::string_view bytes, std::string_view& out) {
  std::size_t b = 0, e = bytes.size();
  while (b < e && (bytes[b] == ' ' || bytes[b] == '\0')) ++b;
  while (e > b && (bytes[e - 1] == ' ' || bytes[e - 1] == '\0')) --e;
  std::size_t i = b;
  if (i < e && (bytes[i] == '-' || bytes[i] == '+')) ++i;
  const std::size_t digits = i;
  while (i < e && bytes[i] >= '0' && bytes[i] <= '9') ++i;
  if (i == digits) return false;
  if (i < e && bytes[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < e && bytes[i] >= '0' && bytes[i] <= '9') ++i;
    if (i == fraction) return false;
  }
  if (i != e) return false;
  out = bytes.substr(b, e - b);
  return true;
}

void noteShapes(ExpressionCache::Parsed& p, const std::vector<FieldDesc>& fields, std::string_view keyText,
                std::string_view filterText) {
  const std::string k = squeezed(keyText);
  p.plainNumericField = -1;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if ((fields[i].type == 'N' || fields[i].type == 'F') && fields[i].len <= 15 && sameName(fields[i].name, k))
      p.plainNumericField = static_cast<int>(i);
  const std::string f = squeezed(filterText);
  p.filterNotDeleted = p.second && (f == ".NOT.DELETED()" || f == "!DELETED()");
  p.filterNeedsLive = p.second && needsLiveRow(f);
  p.keyIsText = p.first->type() == 'C' && p.first->fixedLength() && p.first->sameInEveryContext();
  p.readBytes.clear();
  if (!p.first->readsOwnRecordAlone() || (p.second && !p.second->readsOwnRecordAlone())) return;
  p.readBytes.emplace_back(0, 1);
  const auto note = [&](const expr::Expression& e) {
    for (const expr::FieldInfo& info : e.fields()) {
      const FieldDesc& desc = fields[static_cast<std::size_t>(info.index)];
      p.readBytes.emplace_back(desc.offset, desc.len);
    }
  };
  note(*p.first);
  if (p.second) note(*p.second);
}

}  // namespace

bool Tag4::sameKeyIn(const char* oldRecord, const char* newRecord) const {
  const auto& ranges = parsed->readBytes;
  if (ranges.empty()) return false;
  for (const auto& [offset, length] : ranges)
    if (std::memcmp(oldRecord + offset, newRecord + offset, length) != 0) return false;
  return true;
}

bool Tag4::keyOf(expr::RecordView& view, const expr::EvalContext& ctx, std::string& out, int& code) {
  code = 0;
  if (filterNotDeleted()) {
    if (view.deleted()) return false;
  } else if (hasFilter()) {
    if (filterNeedsLive() && view.deleted()) return false;
    expr::Expression& f = filter();
    if ((code = f.evaluate(view, ctx)) < 0) return false;
    if (f.resultTruth() != 1) return false;
  }
  return (code = computeKey(view, ctx, out)) == 0;
}

int Tag4::computeKey(expr::RecordView& view, const expr::EvalContext& ctx, std::string& out) {
  if (plainNumericField() >= 0 && tag->type() == mdx::KeyType::numeric) {
    std::string_view text;
    if (plainDecimal(view.fieldBytes(0, plainNumericField()), text) && mdx::encodeNumericKeyText(text, out)) return 0;
  }
  expr::Expression& e = key();
  if (int code = e.evaluate(view, ctx); code < 0) return code;
  switch (tag->type()) {
    case mdx::KeyType::character: {
      const std::string_view t = e.resultText();
      const auto n = static_cast<std::size_t>(tag->keyLength());
      out.assign(t.data(), std::min(t.size(), n));
      out.resize(n, ' ');
      break;
    }
    case mdx::KeyType::numeric:
      out = mdx::encodeNumericKey(e.resultNumber());
      break;
    case mdx::KeyType::date:
      out = mdx::encodeDateKey(e.resultNumber());
      break;
    case mdx::KeyType::logical:
      out = mdx::encodeLogicalKey(e.resultTruth() == 1);
      break;
  }
  return 0;
}

// ---- locking ----

IndexLock::IndexLock(DbfFile& file, bool write, bool force) : file_(file) {
  if (file.exclusive || (file.deferring() && !force)) return;
  // Held only for the length of one call; a writer may wait for the memo
  // append lock under it (held only around one memo allocation), nothing else.
  const bool exclusive = write && !file.readOnly;
  const LockKind kind = exclusive ? LockKind::Exclusive : LockKind::Shared;
  if (lockRange(file.fd, kIndexLockByte, 1, kind, -1, 1) != LockResult::Locked) {
    status_ = e4lock;
    return;
  }
  held_ = counted_ = true;
  file.indexLocksHeld += 1;
  // A table without index files: the byte alone keeps its unlocked
  // readers off a record while it is written.
  if (!file.index) return;
  for (auto& index : file.index->files)
    if (int rc = index->refresh()) status_ = rc;
  if (status_ || file.readOnly || !file.index->anyMarked()) return;
  // A writer stopped while its mark was set (a live one holds this lock
  // exclusively for as long as the mark is there): repair under the lock
  // held exclusively, then go on as asked.
  if (!exclusive) {
    unlockRange(file.fd, kIndexLockByte, 1);
    held_ = false;
    if (lockRange(file.fd, kIndexLockByte, 1, LockKind::Exclusive, -1, 1) != LockResult::Locked) {
      status_ = e4lock;
      return;
    }
    held_ = true;
    for (auto& index : file.index->files)
      if (int rc = index->refresh()) status_ = rc;
  }
  if (status_ == 0) status_ = file.index->repairMarked();
  if (!exclusive && lockRange(file.fd, kIndexLockByte, 1, LockKind::Shared, -1, 1) != LockResult::Locked)
    status_ = e4lock;
}

IndexLock::~IndexLock() {
  if (held_) unlockRange(file_.fd, kIndexLockByte, 1);
  if (counted_) file_.indexLocksHeld -= 1;
}

// ---- checking against the records ----

namespace {

// Every tag's entries of the records 1..count, in no particular order.
int collectKeys(DbfFile& file, Index4& index, Code4* c4, std::vector<mdx::KeyBatch>& batches) {
  const std::size_t len = file.header.recordLen;
  const std::uint32_t count = file.header.count;
  batches.clear();
  batches.reserve(index.tags.size());
  for (auto& t : index.tags) {
    batches.emplace_back(t->tag->keyLength());
    batches.back().reserve(count);
  }
  const std::uint32_t perChunk = static_cast<std::uint32_t>(std::max<std::size_t>(1, kScanBytes / len));
  // No larger than the table: most indexes are built over new, empty tables,
  // and clearing a whole scan buffer for each costs more than the build.
  std::vector<char> chunk(static_cast<std::size_t>(std::min(perChunk, count)) * len);
  RawView view(file);
  std::string key;
  for (std::uint32_t first = 1; first <= count; first += perChunk) {
    const std::uint32_t n = std::min(perChunk, count - first + 1);
    if (!readAll(file.fd, chunk.data(), n * len, file.recordOffset(first))) return e4read;
    for (std::uint32_t i = 0; i < n; ++i) {
      view.set(chunk.data() + i * len, first + i);
      for (std::size_t k = 0; k < index.tags.size(); ++k) {
        int code = 0;
        if (!index.tags[k]->keyOf(view, c4->eval, key, code)) {
          if (code < 0) return code;
          continue;
        }
        batches[k].add(key, first + i);
      }
    }
  }
  return 0;
}

using Entry = std::pair<std::string, std::uint32_t>;

// Does the tag hold exactly the entries the records give? A unique tag
// keeps one record of each key, whichever came first.
bool tagAgrees(Tag4& tag, const mdx::KeyBatch& batch, std::uint32_t count) {
  const auto len = static_cast<std::size_t>(batch.keyLength());
  std::vector<Entry> want;
  want.reserve(batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i) want.emplace_back(std::string(batch.keyAt(i), len), batch.recnoAt(i));
  std::sort(want.begin(), want.end());
  std::vector<Entry> have;
  mdx::Cursor c(*tag.tag);
  mdx::Status st = c.first();
  for (; st == mdx::Status::ok; st = c.next()) {
    if (c.recno() < 1 || c.recno() > count || have.size() > count) return false;
    have.emplace_back(std::string(c.key()), c.recno());
  }
  if (st != mdx::Status::end) return false;
  std::sort(have.begin(), have.end());
  if (!tag.tag->unique()) return have == want;
  std::size_t keys = 0;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (i == 0 || want[i].first != want[i - 1].first) ++keys;
  if (have.size() != keys) return false;
  for (std::size_t i = 0; i < have.size(); ++i) {
    if (i > 0 && have[i].first == have[i - 1].first) return false;
    if (!std::binary_search(want.begin(), want.end(), have[i])) return false;
  }
  return true;
}

// The file a stopped writer left marked: its tags checked against the
// records, the file rebuilt (its page bookkeeping cannot be trusted either),
// and a line in the error file naming what disagreed.
int repairIndex(DbfFile& file, Index4& index, Code4* c4) {
  if (int rc = file.refreshCount()) return rc;
  std::vector<mdx::KeyBatch> batches;
  if (int rc = collectKeys(file, index, c4, batches)) return rc;
  std::string wrong;
  for (std::size_t k = 0; k < index.tags.size(); ++k)
    if (!tagAgrees(*index.tags[k], batches[k], file.header.count))
      wrong += (wrong.empty() ? "" : ", ") + index.tags[k]->tag->name();
  const int rc = statusToError(index.mdx->reindex(batches));
  logNote(c4, "index " + fileNameOf(index.path) + " was left half-written by a writer that stopped; " +
                  (wrong.empty() ? std::string("every tag agreed with the records")
                                 : "tags disagreeing with the records: " + wrong) +
                  (rc == 0 ? "; rebuilt from " + std::to_string(file.header.count) + " records"
                           : "; the rebuild failed: " + std::string(errorText(rc))));
  return rc;
}

// Every tag of the file rebuilt from the records (written out already).
int rebuildOne(DbfFile& file, Index4& index, Code4* c4) {
  file.dropWindow();
  std::vector<mdx::KeyBatch> batches;
  if (int rc = collectKeys(file, index, c4, batches)) return rc;
  return statusToError(index.mdx->reindex(batches));
}

}  // namespace

// ---- IndexSet ----

IndexSet::~IndexSet() {
  for (auto& index : files) {
    index->mdx->close();
    releaseIndex(*index);
  }
}

int IndexSet::flush() {
  int result = 0;
  for (auto& index : files) {
    const int rc = statusToError(index->mdx->flush());
    if (rc && !result) result = rc;
  }
  return result;
}

bool IndexSet::hasChanges() const {
  for (const auto& index : files)
    if (index->mdx->hasChanges()) return true;
  return false;
}

void IndexSet::holdChanges(bool hold) {
  for (auto& index : files) index->mdx->holdChanges(hold);
}

bool IndexSet::anyMarked() const {
  for (const auto& index : files)
    if (index->mdx->writeMarked()) return true;
  return false;
}

int IndexSet::repairMarked() {
  int result = 0;
  for (auto& index : files) {
    if (!index->mdx->writeMarked()) continue;
    const int rc = repairIndex(file_, *index, c4_);
    if (rc && !result) result = rc;
  }
  for (Data4* other : c4_->tables)
    if (other->file.get() == &file_) other->tagSynced = false;
  return result;
}

void IndexSet::mapHeaders() {
  for (auto& index : files) index->mdx->mapHeader();
}

bool IndexSet::unlockedStampOfAll(bool first, std::uint64_t& stamp) const {
  stamp = 0;
  for (const auto& index : files) {
    std::uint32_t one = 0;
    if (!index->mdx->unlockedStamp(first, one)) return false;
    stamp = stamp * 1000003u + one;
  }
  return true;
}

int IndexSet::beginWrite() {
  for (auto& index : files)
    if (int rc = statusToError(index->mdx->beginWrite())) return rc;
  return 0;
}

int IndexSet::plan(Data4& data, std::uint32_t rec, const char* oldRecord, const char* newRecord) {
  const expr::EvalContext& ctx = c4_->eval;
  view_.set(newRecord, rec);
  if (oldRecord) oldView_.set(oldRecord, rec);
  std::size_t tagTotal = 0;
  for (auto& index : files) tagTotal += index->tags.size();
  plan_.resize(tagTotal);
  // Every key and every unique test first, so that a refused write changes nothing.
  std::size_t k = 0;
  for (auto& index : files) {
    for (auto& t : index->tags) {
      int code = 0;
      Plan& p = plan_[k++];
      p.same = oldRecord && t->sameKeyIn(oldRecord, newRecord);
      if (p.same) continue;
      p.newIn = t->keyOf(view_, ctx, t->newKey, code);
      if (code < 0) return code;
      p.oldIn = oldRecord && t->keyOf(oldView_, ctx, t->oldKey, code);
      if (code < 0) return code;
      if (p.newIn && t->uniqueCode && !(p.oldIn && t->oldKey == t->newKey)) {
        const mdx::Status st = t->tag->contains(t->newKey);
        if (st == mdx::Status::ok) {
          if (t->uniqueCode == r4unique) return r4unique;
          p.newIn = false;  // kept without its key
          data.uniqueSkipped = true;
        } else if (st != mdx::Status::end) {
          return statusToError(st);
        }
      }
    }
  }
  // The record is written before apply() reaches the tags: meanwhile the
  // nodes the new keys go into are on their way to the processor's cache.
  warmTags_.clear();
  warmKeys_.clear();
  k = 0;
  for (auto& index : files)
    for (auto& t : index->tags) {
      const Plan& p = plan_[k++];
      if (!p.same && p.newIn && !(p.oldIn && t->oldKey == t->newKey)) {
        warmTags_.push_back(t->tag);
        warmKeys_.push_back(t->newKey);
      }
    }
  mdx::Tag::warm(warmTags_.data(), warmKeys_.data(), warmTags_.size());
  return 0;
}

int IndexSet::apply(Data4& data, std::uint32_t rec) {
  std::size_t k = 0;
  int rc = 0;
  std::uint32_t follows = 0;
  bool changed = false;
  for (auto& index : files) {
    for (auto& t : index->tags) {
      const Plan& p = plan_[k++];
      if (p.same || (p.oldIn && p.newIn && t->oldKey == t->newKey) || (!p.oldIn && !p.newIn)) continue;
      changed = true;
      mdx::Status st = mdx::Status::ok;
      if (p.oldIn && p.newIn) {
        st = t->tag->replace(t->oldKey, t->newKey, rec);
        if (st == mdx::Status::notFound) st = t->tag->insert(t->newKey, rec);
      } else if (p.oldIn) {
        // A row that leaves the tag its handle stands on in (a delete found
        // by a seek): its entry is where the cursor is.
        const bool here = data.tag == t.get() && data.tagSynced && data.cursor && data.recNo == rec;
        st = here ? t->tag->remove(t->oldKey, rec, *data.cursor) : t->tag->remove(t->oldKey, rec);
        if (here && st == mdx::Status::ok && data.seekRec == rec && data.cursor->current())
          follows = data.cursor->recno();
      } else if (p.newIn) {
        st = t->tag->insert(t->newKey, rec);
      }
      if (st == mdx::Status::duplicate) {
        if (p.oldIn) t->tag->remove(t->oldKey, rec);
        data.uniqueSkipped = true;
        continue;
      }
      if (st != mdx::Status::notFound && st != mdx::Status::ok && !rc) rc = statusToError(st);
    }
  }
  // No entry moved: every handle's cursor still stands where it stood.
  if (changed)
    for (Data4* other : c4_->tables)
      if (other->file.get() == &file_) other->tagSynced = false;
  data.followEntry = follows;
  data.seekRec = 0;
  return rc;
}

// ---- files ----

std::string productionIndexPath(const DbfFile& file) {
  const std::string folder = folderOf(file.path);
  const std::string name = upperAscii(withoutExtension(fileNameOf(file.path))) + ".MDX";
  if (auto existing = resolveCaseInsensitive(folder.empty() ? "./" : folder, name)) return *existing;
  return folder + name;
}

int checkTagInfo(const std::vector<FieldDesc>& fields, const std::string& alias, const TAG4INFO* tags,
                 std::vector<mdx::TagDefinition>& out) {
  out.clear();
  for (const TAG4INFO* t = tags; t && t->name; ++t) {
    mdx::TagDefinition def;
    def.name = upperAscii(t->name);
    if (def.name.empty() || def.name.size() > static_cast<std::size_t>(mdx::kMaxTagNameLength)) return e4tagDef;
    for (const auto& other : out)
      if (other.name == def.name) return e4tagDef;
    def.expression = t->expression ? t->expression : "";
    def.filter = blankText(t->filter) ? std::string() : std::string(t->filter);
    if (def.expression.size() > static_cast<std::size_t>(mdx::kMaxExpressionLength) ||
        def.filter.size() > static_cast<std::size_t>(mdx::kMaxExpressionLength))
      return e4tagDef;
    std::unique_ptr<expr::Expression> key, filter;
    if (int rc = parseTagExpressions(fields, alias, def.expression, def.filter, key, filter)) return rc;
    def.type = keyTypeOf(key->type());
    def.keyLength = def.type == mdx::KeyType::character ? key->length() : 0;
    def.unique = t->unique != 0;
    def.descending = t->descending != 0;
    out.push_back(std::move(def));
  }
  if (out.size() > static_cast<std::size_t>(mdx::kMaxTags)) return e4tagDef;
  return 0;
}

namespace {

// The index lock taken by hand (for a step IndexLock does not fit: no
// index open yet, or none to refresh), given up at scope end when fd is set.
struct HeldIndexLock {
  int fd = -1;
  HeldIndexLock() = default;
  HeldIndexLock(const HeldIndexLock&) = delete;
  HeldIndexLock& operator=(const HeldIndexLock&) = delete;
  ~HeldIndexLock() {
    if (fd >= 0) unlockRange(fd, kIndexLockByte, 1);
  }
};

}  // namespace

Index4* createIndex(Data4* d, const char* name, const TAG4INFO* tags) {
  Code4* c4 = d->c4;
  DbfFile& file = *d->file;
  if (file.readOnly) return fail(c4, e4write), nullptr;
  if (int rc = writeCurrent(d)) return fail(c4, rc), nullptr;
  std::vector<mdx::TagDefinition> defs;
  if (int rc = checkTagInfo(file.header.fields, d->alias, tags, defs)) return fail(c4, rc), nullptr;
  if (defs.empty()) return fail(c4, e4tagDef), nullptr;
  const bool wasLocked = d->fileLocked;
  if (needsExclusiveUse(d)) return fail(c4, e4needExclusive), nullptr;
  struct Release {
    Data4* d;
    bool keep;
    ~Release() {
      if (!keep && d->fileLocked) unlockTable(d);
    }
  } release{d, wasLocked || !d->shared()};
  // The records go out before the index lock is taken: a flush under it
  // would take the lock and give it up itself.
  if (int rc = file.flush()) return fail(c4, rc), nullptr;
  // Readers in other processes that take the index lock wait while the
  // file is written over; those without it see the mark its header
  // carries from before the first byte changes until the tags are filled.
  HeldIndexLock rewriteLock;
  if (!file.exclusive) {
    if (lockRange(file.fd, kIndexLockByte, 1, LockKind::Exclusive, -1, 1) != LockResult::Locked)
      return fail(c4, e4lock), nullptr;
    rewriteLock.fd = file.fd;
  }
  const bool production = !name || !*name;
  const std::string path = indexPathFor(file, name);
  if (file.index) {
    for (auto& open : file.index->files)
      if (open->path == path || samePath(open->path, path)) {
        closeIndex(d, open.get());
        break;
      }
  }
  std::unique_ptr<mdx::MdxFile> mdxFile;
  if (mdx::MdxFile::create(path, upperAscii(withoutExtension(fileNameOf(file.path))), defs, mdxFile,
                           production) != mdx::Status::ok)
    return fail(c4, e4create), nullptr;
  auto index = std::make_unique<Index4>();
  index->path = path;
  index->name = upperAscii(withoutExtension(fileNameOf(path)));
  index->production = production;
  index->file = &file;
  index->c4 = c4;
  index->mdx = std::move(mdxFile);
  if (file.exclusive) index->mdx->setCacheCapacity(kExclusiveCacheBlocks);
  std::vector<int> codes;
  for (const TAG4INFO* t = tags; t && t->name; ++t) codes.push_back(t->unique);
  int rc = attachTags(*index, file, d->alias, c4, &codes);
  if (rc == 0 && (index->handle = registerHandle(HandleKind::Index, index.get())) == 0) rc = e4memory;
  if (rc == 0) rc = rebuildOne(file, *index, c4);
  if (rc) {
    index->mdx->close();
    releaseIndex(*index);
    ::unlink(path.c_str());
    return fail(c4, rc), nullptr;
  }
  if (production && !file.header.productionIndex) {
    const unsigned char one = 1;
    if (!writeAll(file.fd, &one, 1, 28)) {
      index->mdx->close();
      releaseIndex(*index);
      return fail(c4, e4write), nullptr;
    }
    file.header.productionIndex = 1;
  }
  if (!file.index) file.index = std::make_unique<IndexSet>(file, c4);
  file.index->files.push_back(std::move(index));
  if (!file.exclusive) file.index->files.back()->mdx->mapHeader();  // reads without the lock
  file.index->files.back()->mdx->keepWhenClosed();
  return file.index->files.back().get();
}

Index4* openIndex(Data4* d, const char* name) {
  Code4* c4 = d->c4;
  DbfFile& file = *d->file;
  const bool named = name && *name;
  // The table's first index file tries the name as given (or the name the
  // table gives its production index) before any look-up for it in another
  // case; later ones are compared with those open, by their names found.
  const bool first = !file.index;
  const std::string production =
      folderOf(file.path) + upperAscii(withoutExtension(fileNameOf(file.path))) + ".MDX";
  std::string path = !first ? indexPathFor(file, name) : named ? namedIndexPath(name) : production;
  if (file.index)
    for (auto& open : file.index->files)
      if (open->path == path || samePath(open->path, path)) return open.get();
  // A missing file fails the open below with the same code.
  // Another process may be writing the index out right now: read its header
  // and tags under the shared index lock, as every other reader does (a
  // file this process closed unchanged since needs no read, nor the lock).
  HeldIndexLock openLock;
  bool lockFailed = false;
  std::function<bool()> takeLock;
  if (!file.exclusive && !file.index)
    takeLock = [&] {
      if (openLock.fd >= 0) return true;
      if (lockRange(file.fd, kIndexLockByte, 1, LockKind::Shared, -1, 1) != LockResult::Locked)
        return !(lockFailed = true);
      openLock.fd = file.fd;
      return true;
    };
  std::unique_ptr<mdx::MdxFile> mdxFile;
  mdx::Status st = mdx::MdxFile::open(path, mdxFile, file.readOnly, takeLock);
  if (st == mdx::Status::ioError && first && !lockFailed) {
    const std::string found = indexPathFor(file, name);
    if (found != path) st = mdx::MdxFile::open(path = found, mdxFile, file.readOnly, takeLock);
  }
  if (lockFailed) return fail(c4, e4lock), nullptr;
  if (st != mdx::Status::ok) return fail(c4, st == mdx::Status::ioError ? e4open : e4index), nullptr;
  auto index = std::make_unique<Index4>();
  index->path = path;
  index->name = upperAscii(withoutExtension(fileNameOf(path)));
  // The same text is the same file: no need to ask the file system.
  if (mdxFile->production()) {
    if (!named || path == production) {
      index->production = true;  // the production path itself
    } else {
      const std::string found = productionIndexPath(file);
      index->production = path == found || samePath(path, found);
    }
  }
  index->file = &file;
  index->c4 = c4;
  index->mdx = std::move(mdxFile);
  if (file.exclusive) index->mdx->setCacheCapacity(kExclusiveCacheBlocks);
  int rc = attachTags(*index, file, d->alias, c4, nullptr);
  if (rc == 0 && (index->handle = registerHandle(HandleKind::Index, index.get())) == 0) rc = e4memory;
  if (rc == 0 && !file.readOnly && index->mdx->writeMarked()) {
    // Left marked by a writer that stopped: checked and rebuilt under the
    // index lock held exclusively (a live writer would be holding it).
    if (!file.exclusive) {
      if (openLock.fd >= 0) unlockRange(file.fd, kIndexLockByte, 1);
      openLock.fd = -1;
      if (lockRange(file.fd, kIndexLockByte, 1, LockKind::Exclusive, -1, 1) != LockResult::Locked) {
        rc = e4lock;
      } else {
        openLock.fd = file.fd;
        rc = index->refresh();
      }
    }
    if (rc == 0 && index->mdx->writeMarked()) rc = repairIndex(file, *index, c4);
  }
  if (rc) {
    index->mdx->close();
    releaseIndex(*index);
    return fail(c4, rc), nullptr;
  }
  if (!file.index) file.index = std::make_unique<IndexSet>(file, c4);
  file.index->files.push_back(std::move(index));
  if (!file.exclusive) file.index->files.back()->mdx->mapHeader();  // reads without the lock
  file.index->files.back()->mdx->keepWhenClosed();
  return file.index->files.back().get();
}

int closeIndex(Data4* d, Index4* index) {
  DbfFile& file = *d->file;
  if (!file.index) return e4param;
  auto& files = file.index->files;
  auto it = std::find_if(files.begin(), files.end(), [&](auto& p) { return p.get() == index; });
  if (it == files.end()) return e4param;
  if (int rc = writeCurrent(d)) return rc;
  dropSelections(d->c4, file, index);
  const int rc = statusToError(index->mdx->close());
  releaseIndex(*index);
  files.erase(it);
  if (files.empty()) file.index.reset();
  return rc < 0 ? fail(d->c4, rc) : 0;
}

int rebuildProductionIndex(DbfFile& file, Code4* c4) {
  if (!file.header.productionIndex) return 0;
  const std::string path = productionIndexPath(file);
  if (!fileExists(path)) return 0;
  std::unique_ptr<mdx::MdxFile> mdxFile;
  if (mdx::MdxFile::open(path, mdxFile, false) != mdx::Status::ok) return e4index;
  Index4 index;
  index.path = path;
  index.file = &file;
  index.c4 = c4;
  index.mdx = std::move(mdxFile);
  int rc = attachTags(index, file, upperAscii(withoutExtension(fileNameOf(file.path))), c4, nullptr);
  std::vector<mdx::KeyBatch> batches;
  if (rc == 0) rc = collectKeys(file, index, c4, batches);
  if (rc == 0) rc = statusToError(index.mdx->reindex(batches));
  const int crc = statusToError(index.mdx->close());
  releaseIndex(index);
  return rc ? rc : crc;
}

int rebuildIndexes(Data4* d) {
  DbfFile& file = *d->file;
  if (!file.index) return 0;
  if (int rc = file.index->beginWrite()) return rc;
  for (auto& index : file.index->files)
    if (int rc = rebuildOne(file, *index, d->c4)) return rc;
  for (Data4* other : d->c4->tables)
    if (other->file.get() == &file) other->tagSynced = false;
  return file.exclusive ? 0 : file.index->flush();
}

int reindexAll(Data4* d) {
  Code4* c4 = d->c4;
  DbfFile& file = *d->file;
  if (int rc = beginFileRewrite(d)) return rc;
  IndexLock lock(file, true, true);
  if (lock.status()) return fail(c4, lock.status());
  const int rc = rebuildIndexes(d);
  return rc < 0 ? fail(c4, rc) : rc;
}

// ---- moves without the index lock ----

namespace {

// A try that met a writer left another row's bytes in the buffer, which
// held its own record as the file had it: read again from the file (blank
// off the table or when the record cannot be read), for a move under the
// lock that ends without landing.
void rereadBuffer(Data4* d, std::uint32_t recNo, bool eof) {
  DbfFile& file = *d->file;
  if (eof || recNo < 1 || recNo > file.header.count || file.readRecordWhole(recNo, d->record.data()) != 0)
    std::memset(d->record.data(), ' ', d->record.size());
}

// The handle's place as a try without the lock found it, put back when a
// writer came between (its buffer is read again from the file).
struct PlaceBefore {
  std::uint32_t recNo;
  bool bof, eof, synced;
  int errorCode;
  explicit PlaceBefore(const Data4* d)
      : recNo(d->recNo), bof(d->bof), eof(d->eof), synced(d->tagSynced), errorCode(d->c4->errorCode) {}
  void restore(Data4* d, bool keptBuffer, bool synced) const {
    d->keyHeld = false;
    if (keptBuffer)
      std::memcpy(d->record.data(), d->savedRecord.data(), d->record.size());
    else
      rereadBuffer(d, recNo, eof);
    d->recNo = recNo;
    d->bof = bof;
    d->eof = eof;
    d->tagSynced = synced;
    d->c4->errorCode = errorCode;
    forgetMemos(d);
  }
};

}  // namespace

int throughIndex(Data4* d, MoveRef move, MoveState* extra, bool fromKey) {
  DbfFile& file = *d->file;
  IndexSet* set = file.index.get();
  std::uint64_t before = 0, after = 0;
  if (set && !file.exclusive && !file.deferring() && !d->fileLocked && set->unlockedStamp(true, before)) {
    // The buffer is kept aside only when the move again under the lock
    // could need it: changes not written (an append in hand), or a
    // position the cursor does not hold (the key comes from the buffer), or
    // relations that move along. Else the record the move lands on is
    // copied once, straight into the buffer.
    const bool keepBuffer = d->changed || d->appending || (!d->tagSynced && !fromKey) || extra != nullptr;
    if (keepBuffer) d->savedRecord.assign(d->record.begin(), d->record.end());
    // The cursor's entry alone: a move undone finds it again under the lock.
    const bool keepCursor = d->cursor && !fromKey;
    if (keepCursor) {
      if (d->savedCursor)
        d->savedCursor->copyEntry(*d->cursor);
      else
        d->savedCursor.emplace(*d->cursor);
    }
    if (extra) extra->save();
    const PlaceBefore place(d);
    struct Trying {  // undone however the move ends (it may throw)
      Data4* d;
      ~Trying() {
        d->tagStamp = 0;
        --d->c4->quietLog;
      }
    };
    ++d->c4->quietLog;
    d->tagStamp = bufferStampOf(before);
    int rc = 0;
    {
      const Trying trying{d};
      rc = move();
    }
    if (rc >= 0 && set->unlockedStamp(false, after) && after == before) return rc;
    if (keepCursor) d->cursor->copyEntry(*d->savedCursor);
    if (extra) extra->restore();
    place.restore(d, keepBuffer, place.synced && !fromKey);
  }
  // Under the lock the move lands on the record as the file has it: a
  // window read ahead before (gone to in order) may be older than that.
  if (d->shared() && !d->fileLocked && !file.deferring()) d->dropAhead();
  IndexLock lock(file, false);
  if (lock.status()) return fail(d->c4, lock.status());
  return move();
}

// ---- moving in tag order ----

void selectTag(Data4* d, Tag4* tag) {
  d->tag = tag;
  d->cursor = tag ? std::make_unique<mdx::Cursor>(*tag->tag) : nullptr;
  d->tagSynced = false;
}

namespace {

// The records of the next few entries, asked of a shared table's mapping
// before the current one is copied: a screen's rows lie all over the file.
// A walk one entry on at a time asks again only when it is halfway
// through the entries it asked for last (stepOn).
constexpr std::size_t kPrefetchedEntries = 8;
void prefetchFollowing(Data4* d, const mdx::Cursor& c, bool stepOn = false) {
  if (!d->shared() || !d->file->mapping) return;
  if (stepOn && d->prefetchedAhead > 0) {
    --d->prefetchedAhead;
    return;
  }
  std::uint32_t recs[kPrefetchedEntries];
  const std::size_t got = c.following(recs, kPrefetchedEntries);
  d->file->prefetchMapped(recs, got);
  d->prefetchedAhead = static_cast<std::uint32_t>(got / 2);
}

// The record of the entry a move found: under a try's stamp straight from
// the mapping, else as any move to a record reads it.
[[gnu::always_inline]] inline int landOnRecord(Data4* d, std::uint32_t rec) {
  if (d->tagStamp && landsMapped(d, rec) && goRecordMapped(d, rec, d->tagStamp)) return 0;
  return goRecord(d, static_cast<long>(rec), true);
}

int landOn(Data4* d, mdx::Cursor& c, bool stepOn = false) {
  prefetchFollowing(d, c, stepOn);
  const int rc = landOnRecord(d, c.recno());
  if (rc == 0) d->tagSynced = d->keyHeld = true;
  return rc;
}

int endOfTag(Data4* d, bool empty) {
  goEof(d);
  if (empty) d->bof = true;
  return r4eof;
}

// Puts the cursor on the current record's entry, or just after where it
// would be when the record is not in the tag.
mdx::Status resync(Data4* d) {
  mdx::Cursor& c = *d->cursor;
  if (d->tagSynced && c.valid() && c.recno() == d->recNo) return mdx::Status::ok;
  RawView view(*d->file);
  view.set(d->record.data(), d->recNo);
  Tag4& t = *d->tag;
  std::string key;
  if (t.computeKey(view, d->c4->eval, key) != 0) return mdx::Status::invalidArgument;
  return c.seekEntry(key, d->recNo);
}

int moveError(Data4* d, mdx::Status st) { return fail(d->c4, st == mdx::Status::invalidArgument ? e4index : statusToError(st)); }

// A move in a tag another process dropped: the handle has to choose another.
int droppedTag(Data4* d) { return fail(d->c4, e4tagName); }

}  // namespace

namespace {

int topIn(Data4* d) {
  if (d->tag->dropped) return droppedTag(d);
  const mdx::Status st = d->cursor->first();
  if (st == mdx::Status::end) return endOfTag(d, true);
  if (st != mdx::Status::ok) return moveError(d, st);
  return landOn(d, *d->cursor);
}

int bottomIn(Data4* d) {
  if (d->tag->dropped) return droppedTag(d);
  const mdx::Status st = d->cursor->last();
  if (st == mdx::Status::end) return endOfTag(d, true);
  if (st != mdx::Status::ok) return moveError(d, st);
  return landOn(d, *d->cursor);
}

// Skips longer than this go by entry number where the tag keeps counts.
constexpr long kFarSkip = 16;

int skipIn(Data4* d, long n) {
  if (d->tag->dropped) return droppedTag(d);
  const bool oneOn = n == 1;
  mdx::Cursor& c = *d->cursor;
  mdx::Status st;
  if (d->eof || d->recNo < 1) {
    if (n > 0) return r4eof;
    st = c.last();
    if (st == mdx::Status::end) return endOfTag(d, true);
    if (st != mdx::Status::ok) return moveError(d, st);
    ++n;
  } else {
    st = resync(d);
    if (st != mdx::Status::ok && st != mdx::Status::after && st != mdx::Status::end) return moveError(d, st);
    if (n > 0) {
      if (st == mdx::Status::end) return endOfTag(d, false);
      if (st == mdx::Status::after) --n;  // the entry after ours is the first step
    } else if (st == mdx::Status::end) {
      st = c.last();
      if (st == mdx::Status::end) return endOfTag(d, true);
      if (st != mdx::Status::ok) return moveError(d, st);
      ++n;
    }
  }
  // A long way on a counted tag: to the entry by its number, one descent.
  if (st == mdx::Status::ok && (n > kFarSkip || n < -kFarSkip) && c.tag().counted()) {
    std::size_t here = 0, total = 0;
    if ((st = c.position(here)) != mdx::Status::ok || (st = c.tag().entries(total)) != mdx::Status::ok)
      return moveError(d, st);
    const long long target = static_cast<long long>(here) + n;
    if (target >= static_cast<long long>(total)) return endOfTag(d, false);
    if (target >= 0) {
      st = c.moveTo(static_cast<std::size_t>(target));
      if (st != mdx::Status::ok) return moveError(d, st);
      return landOn(d, c);
    }
    // Before the first: on it, as a walk back would end.
    if ((st = c.first()) != mdx::Status::ok) return moveError(d, st);
    const int rc = landOn(d, c);
    d->bof = true;
    return rc ? rc : r4bof;
  }
  for (; n > 0; --n) {
    st = c.next();
    if (st == mdx::Status::end) return endOfTag(d, false);
    if (st != mdx::Status::ok) return moveError(d, st);
  }
  for (; n < 0; ++n) {
    st = c.prev();
    if (st == mdx::Status::end) {
      st = c.first();
      if (st == mdx::Status::end) return endOfTag(d, true);
      if (st != mdx::Status::ok) return moveError(d, st);
      const int rc = landOn(d, c);
      d->bof = true;
      return rc ? rc : r4bof;
    }
    if (st != mdx::Status::ok) return moveError(d, st);
  }
  return landOn(d, c, oneOn);
}

}  // namespace

int tagTop(Data4* d) {
  return throughIndex(d, [d] { return topIn(d); });
}

int tagBottom(Data4* d) {
  return throughIndex(d, [d] { return bottomIn(d); });
}

namespace {

// One entry on or back inside the cursor's leaf, the common step of a walk:
// tried without the lock as throughIndex tries a move, with nothing kept
// aside, the step undone in the leaf when a writer came between. false,
// with the handle as it was, when the step is not of that kind or met a
// writer: it takes the long way then.
bool stepInLeaf(Data4* d, long n) {
  DbfFile& file = *d->file;
  IndexSet* set = file.index.get();
  mdx::Cursor* c = d->cursor.get();
  if (!set || file.exclusive || file.deferring() || d->fileLocked || d->changed || d->appending || !d->tagSynced ||
      d->eof || d->recNo < 1 || !c || d->tag->dropped || c->recno() != d->recNo || !readAheadOn(d))
    return false;
  std::uint64_t before = 0, after = 0;
  if (!set->unlockedStamp(true, before)) return false;
  const int step = static_cast<int>(n);
  const std::uint32_t rec = c->stepInLeaf(step);
  if (rec == 0) return false;
  // The rest of landsMapped(), whose state tests are those above.
  if (d->holdsRecord(rec) || rec > file.header.count) {
    c->stepInLeaf(-step);
    return false;
  }
  const PlaceBefore place(d);
  prefetchFollowing(d, *c, n == 1);
  if (goRecordMapped(d, rec, bufferStampOf(before)) && set->unlockedStamp(false, after) && after == before) {
    d->tagSynced = d->keyHeld = true;
    return true;
  }
  place.restore(d, false, c->stepInLeaf(-step) != 0);
  return false;
}

// Each way out of line, so that tagSkip itself needs no frame: an
// exclusive table's skip pays nothing for the step tried first.
[[gnu::noinline]] int skipTheLongWay(Data4* d, long n) {
  return throughIndex(d, [d, n] { return skipIn(d, n); });
}
[[gnu::noinline]] int skipOneFirstInLeaf(Data4* d, long n) {
  return stepInLeaf(d, n) ? 0 : skipTheLongWay(d, n);
}

}  // namespace

int tagSkip(Data4* d, long n) {
  if ((n == 1 || n == -1) && !d->file->exclusive) return skipOneFirstInLeaf(d, n);
  return skipTheLongWay(d, n);
}

namespace {

Tag4* seekTag(Data4* d) {
  if (d->tag) return d->tag;
  if (!d->file->index) return nullptr;
  for (auto& index : d->file->index->files)
    if (!index->tags.empty()) return index->tags.front().get();
  return nullptr;
}

int seekIn(Data4* d, Tag4* tag, const std::string& key, bool next) {
  std::unique_ptr<mdx::Cursor> own;
  mdx::Cursor* c = d->cursor.get();
  if (tag != d->tag) {
    own = std::make_unique<mdx::Cursor>(*tag->tag);
    c = own.get();
    next = false;
  }
  // The first entry at or after the key was this handle's record, deleted
  // at the cursor since with nothing else changed: the cursor, still on the
  // entry that followed it, stands on what is now the first.
  const bool follow = !next && own == nullptr && d->followEntry != 0 && (d->fileLocked || d->file->exclusive) &&
                      c->current() && c->recno() == d->followEntry && d->seekKey == key;
  d->followEntry = 0;
  mdx::Status st;
  if (follow) {
    st = c->matches(key);
  } else if (next && !(d->eof || d->recNo < 1)) {
    st = resync(d);
    if (st == mdx::Status::ok)
      st = c->seekNext(key);
    else if (st == mdx::Status::after || st == mdx::Status::end)
      st = c->seek(key);
  } else {
    st = c->seek(key);
  }
  if (st == mdx::Status::end) return endOfTag(d, false);
  if (st != mdx::Status::ok && st != mdx::Status::after) return moveError(d, st);
  prefetchFollowing(d, *c);
  const int rc = landOnRecord(d, c->recno());
  if (rc) return rc;
  d->tagSynced = d->keyHeld = tag == d->tag;
  if (!next && d->tagSynced && (d->fileLocked || d->file->exclusive)) {
    d->seekKey = key;
    d->seekRec = c->recno();
  }
  return st == mdx::Status::ok ? r4success : r4after;
}

}  // namespace

namespace {

// The sought text as a key of the tag's type: key, or the context's last
// numeric key when the text is the last one's (*sought names which).
int encodeSought(Data4* d, mdx::KeyType type, std::string_view text, std::string& key, const std::string*& sought) {
  sought = &key;
  switch (type) {
    case mdx::KeyType::character:
      key.assign(text);
      break;
    case mdx::KeyType::numeric: {
      // A batch seeks one claim number in table after table (and seeks it
      // again for every row of the claim's in each): its key is the last one.
      std::string& lastText = d->c4->lastSeekText;
      std::string& lastKey = d->c4->lastSeekKey;
      if (text == lastText && !lastKey.empty()) {
        sought = &lastKey;
        break;
      }
      if (!mdx::encodeNumericKeyText(text, key)) return fail(d->c4, e4param);
      lastText.assign(text);
      lastKey = key;
      break;
    }
    case mdx::KeyType::date: {
      const std::int32_t day = dbdate::julianFromText(text.substr(0, std::min<std::size_t>(text.size(), 8)));
      if (day == dbdate::kInvalidDate) return fail(d->c4, e4param);
      key = mdx::encodeDateKey(day);
      break;
    }
    case mdx::KeyType::logical:
      key = mdx::encodeLogicalKey(!text.empty() && std::strchr("TtYy", text[0]) != nullptr);
      break;
  }
  return 0;
}

}  // namespace

// The tag, and so the key's type, are taken under the lock (or the stamp
// that stands for it): another process may have rebuilt or dropped the tag.
int tagSeek(Data4* d, std::string_view text, bool next) {
  if (!seekTag(d)) return fail(d->c4, e4notIndexed);
  if (int rc = writeCurrent(d)) return rc;
  std::string key;
  const std::string* sought = nullptr;
  mdx::KeyType encodedAs = mdx::KeyType::character;
  return throughIndex(d, [&] {
    Tag4* tag = seekTag(d);
    if (!tag) return fail(d->c4, e4notIndexed);
    if (tag->dropped) return droppedTag(d);
    if (!sought || tag->tag->type() != encodedAs) {
      encodedAs = tag->tag->type();
      if (int rc = encodeSought(d, encodedAs, text, key, sought)) {
        sought = nullptr;
        return rc;
      }
    }
    return seekIn(d, tag, *sought, next);
  }, nullptr, !next);
}

namespace {

// tagCount under a consistent view of the index: n the entries, or an error.
int countIn(Data4* d, Tag4* tag, std::string_view lo, std::string_view hi, int beforeCurrent, long& n) {
  n = 0;
  mdx::Cursor from(*tag->tag);
  mdx::Status st = lo.empty() ? from.first() : from.seek(lo);
  if (st == mdx::Status::end) return 0;
  if (st != mdx::Status::ok && st != mdx::Status::after) return moveError(d, st);
  // The first entry past the range: the high bound with its last byte
  // raised (a bound compares over its own length, so all its extensions
  // lie inside).
  // A descending tag runs from the greatest key.
  const auto inTagOrder = [&](std::string_view a, std::string_view b) {
    const int c = mdx::compareKeys(tag->tag->type(), a, b);
    return tag->tag->descending() ? -c : c;
  };
  std::optional<mdx::Cursor> past;
  std::string upper(hi.substr(0, std::min<std::size_t>(hi.size(), static_cast<std::size_t>(tag->tag->keyLength()))));
  while (!upper.empty() && static_cast<unsigned char>(upper.back()) == 0xFF) upper.pop_back();
  if (!upper.empty()) {
    upper.back() = static_cast<char>(static_cast<unsigned char>(upper.back()) + 1);
    past.emplace(*tag->tag);
    st = past->seek(upper);
    if (st != mdx::Status::ok && st != mdx::Status::after && st != mdx::Status::end) return moveError(d, st);
  }
  if (beforeCurrent && !(d->eof || d->recNo < 1)) {
    mdx::Cursor here(*tag->tag);
    RawView view(*d->file);
    view.set(d->record.data(), d->recNo);
    std::string key;
    if (tag->computeKey(view, d->c4->eval, key) != 0) return fail(d->c4, e4index);
    st = here.seekEntry(key, d->recNo);
    if (st != mdx::Status::ok && st != mdx::Status::after && st != mdx::Status::end) return moveError(d, st);
    if (!past || !past->valid() || (here.valid() && inTagOrder(here.key(), past->key()) < 0))
      past = std::move(here);
  }
  if (past && past->valid() && inTagOrder(past->key(), from.key()) < 0) return 0;
  if (past && past->valid() && from.valid() && past->key() == from.key() && past->recno() < from.recno()) return 0;
  std::size_t entries = 0;
  st = from.countTo(past ? &*past : nullptr, entries);
  if (st != mdx::Status::ok) return moveError(d, st);
  n = static_cast<long>(entries);
  return 0;
}

}  // namespace

long tagCount(Data4* d, const char* low, const char* high, int beforeCurrent) {
  Tag4* tag = d->tag;
  if (!tag) return fail(d->c4, e4notIndexed);
  const std::string_view lo(low ? low : ""), hi(high ? high : "");
  const bool bounded = !lo.empty() || !hi.empty();
  if (bounded && (tag->tag->type() != mdx::KeyType::character || tag->tag->descending())) return -1;
  if (int rc = writeCurrent(d)) return rc;
  // From the index pages alone, as a tag move reads them; bounds again
  // for the tag as the file has it.
  long n = 0;
  bool unbounded = false;
  const int rc = throughIndex(d, [&] {
    if (tag->dropped) return droppedTag(d);
    unbounded = bounded && (tag->tag->type() != mdx::KeyType::character || tag->tag->descending());
    return unbounded ? 0 : countIn(d, tag, lo, hi, beforeCurrent, n);
  });
  return rc < 0 ? rc : unbounded ? -1 : n;
}

int tagSeekDouble(Data4* d, double value, bool next) {
  if (!seekTag(d)) return fail(d->c4, e4notIndexed);
  if (int rc = writeCurrent(d)) return rc;
  std::string key;
  return throughIndex(d, [&] {
    Tag4* tag = seekTag(d);
    if (!tag) return fail(d->c4, e4notIndexed);
    if (tag->dropped) return droppedTag(d);
    if (tag->tag->type() == mdx::KeyType::numeric)
      key = mdx::encodeNumericKey(value);
    else if (tag->tag->type() == mdx::KeyType::date)
      key = mdx::encodeDateKey(value);
    else
      return fail(d->c4, e4fieldType);
    return seekIn(d, tag, key, next);
  }, nullptr, !next);
}

}  // namespace platform::engine
