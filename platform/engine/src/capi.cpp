// The C interface: resolve handles, call the engine, translate results.
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine4.h"
#include "engine4_testing.h"
#include "platform/engine/expr/dbase_date.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"
#include "platform/engine/src/engine_core.h"
#include "platform/engine/src/pack_journal.h"
#include "platform/engine/src/field_conv.h"
#include "platform/engine/src/index.h"
#include "platform/engine/src/registry.h"

using namespace platform::engine;

namespace {

// These three give null when the handle does not resolve to an object of the wanted kind, and the
// entry points below test for that before touching the object.
Code4* ctx(CODE4 h) { return lookup<Code4>(h, HandleKind::Context); }
Data4* table(DATA4 h) { return lookup<Data4>(h, HandleKind::Table); }
Field4* field(FIELD4 h) { return lookup<Field4>(h, HandleKind::Field); }

// Passed as a value, this reads a setting without changing it, so -5 itself cannot be stored in
// one.
constexpr int kRead = -5;

// Returns the value from before the call: with slot at 3, value 1 returns 3 and stores 1, while
// value -5 returns 3 and stores nothing. The slot is a reference into the context, so the caller
// has to resolve the handle before it can name the member, as SETTING does.
int setting(CODE4 h, int& slot, int value) {
  if (!ctx(h)) return e4param;
  const int previous = slot;
  if (value != kRead) slot = value;
  return previous;
}

#define SETTING(name, member)                           \
  extern "C" int name(CODE4 c4, int value) {            \
    Code4* c = ctx(c4);                                 \
    return c ? setting(c4, c->member, value) : e4param; \
  }

// A field's handle is made when first asked for: a screen binds a few of a
// wide table's fields (d4fieldHandles makes them all at once).
FIELD4 fieldHandle(Data4* d, int index) {
  // The index counts from 0; anything outside the table's fields gives handle 0, which callers
  // treat as no field.
  if (index < 0 || static_cast<std::size_t>(index) >= d->fields.size()) return 0;
  Field4& f = d->fields[static_cast<std::size_t>(index)];
  // The registry is given the address of this element, so d->fields must not be reallocated while
  // its field handles are in use.
  if (f.handle == 0) f.handle = registerHandle(HandleKind::Field, &f);
  return f.handle;
}

// Every field still without a handle gets one, under one hold of the registry.
bool allFieldHandles(Data4* d) {
  // Both vectors are filled in step, so handles[i] belongs to fields[i]. Fields that already have
  // a handle are left out and keep it.
  std::vector<void*> objects;
  std::vector<Field4*> fields;
  for (Field4& each : d->fields)
    if (each.handle == 0) objects.push_back(&each), fields.push_back(&each);
  if (objects.empty()) return true;
  // Starts as zeros: an entry that registration leaves unfilled still counts as having no handle,
  // and a later call tries that field again.
  std::vector<std::uint32_t> handles(objects.size(), 0);
  const bool registered = registerHandles(HandleKind::Field, objects.data(), handles.data(), objects.size());
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i]->handle = handles[i];
  return registered;
}

// Returns a zero-based index, or a negative number when there is no such field; a null name counts
// as not found.
int findField(Data4* d, const char* name) { return name ? d->file->fieldNamed(name) : -1; }

// Compares without regard to ASCII case. b must not be null; equal lengths are required first,
// which keeps b[i] within the string in the loop.
bool sameAlias(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

namespace platform::engine {

// Gives a text for every code and does not return null: codes not listed here are tried as
// expression errors, and the rest share one general message.
const char* errorText(long code) {
  switch (code) {
    case 0:
      return "No error.";
    case r4bof:
      return "Positioned before the first record (or after a seek, on the next greater key).";
    case r4eof:
      return "End of file.";
    case r4entry:
      return "The record does not exist.";
    case r4unique:
      return "Unique key violation: the record was not written.";
    case r4uniqueContinue:
      return "Unique key violation ignored: the key was not added.";
    case e4lock:
      return "The record or file is not locked: another user holds the lock, or a field of a shared record "
             "was changed without locking it.";
    case e4open:
      return "The file could not be opened.";
    case e4create:
      return "The file could not be created.";
    case e4exists:
      return "The file already exists and safety is on.";
    case e4read:
      return "Error reading the file.";
    case e4write:
      return "Error writing the file, or the file is read-only.";
    case e4header:
      return "Not a dBASE table: the header is truncated or invalid.";
    case e4fieldDesc:
      return "Not a dBASE table: a field descriptor is invalid.";
    case e4count:
      return "The record count in the header goes beyond the end of the file.";
    case e4memo:
      return "A memo reference lies outside the memo file, or the memo entry is damaged.";
    case e4memoFile:
      return "The memo file is missing or invalid.";
    case e4exclusive:
      return "The file is opened exclusively by another user.";
    case e4inUse:
      return "The file cannot be opened exclusively: it is in use.";
    case e4instance:
      return "The file is already open in this engine context.";
    case e4record:
      return "The record number is out of range.";
    case e4numeric:
      return "The value is too wide for the numeric field.";
    case e4append:
      return "Append without a started append record.";
    case e4needExclusive:
      return "The operation needs exclusive access to the file.";
    case e4fieldType:
      return "The value cannot be converted to the field's type.";
    case e4fieldName:
      return "Unknown field name.";
    case e4tagName:
      return "Unknown tag name.";
    case e4server:
      return "Client/server mode is not available: the engine is stand-alone.";
    case e4notIndexed:
      return "No index tag to seek in: the table has no open index file.";
    case e4fieldDef:
      return "Invalid field definition.";
    case e4index:
      return "The index file is invalid or damaged; rebuild it with a reindex.";
    case e4tagDef:
      return "Invalid tag definition: name, key type or key length.";
    case e4memory:
      return "Out of memory.";
    case e4param:
      return "Invalid handle or parameter.";
    default:
      if (const char* text = platform::expr::exprErrorText(static_cast<int>(code))) return text;
      return "Unknown engine error.";
  }
}

}  // namespace platform::engine

// ---- contexts and settings ----

extern "C" CODE4 code4initP(void) {
  // No exception may cross the C boundary. Without a context there is nowhere to record an error,
  // so failure shows just as handle 0.
  try {
    Code4* c = newContext();
    return c ? c->handle : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" int code4close(CODE4 c4) {
  Code4* c = ctx(c4);
  return c ? closeContext(c) : e4param;
}

// Closes the context and then destroys it, while code4close leaves the handle in place. The handle
// is released before the delete so that it no longer leads to the object, and the result of
// closing is returned even though the context is gone either way.
extern "C" int code4initUndo(CODE4 c4) {
  Code4* c = ctx(c4);
  if (!c) return e4param;
  const int rc = closeContext(c);
  freeContextObjects(c);
  releaseHandle(c->handle);
  delete c;
  return rc;
}

extern "C" int code4connect(CODE4 c4, const char*, const char*, const char*, const char*, const char*) {
  Code4* c = ctx(c4);
  return c ? fail(c, e4server) : e4param;
}

extern "C" uint32_t u4switch(void) { return 0x80u; }

SETTING(code4accessMode, accessMode)
SETTING(code4readOnly, readOnly)
SETTING(code4errDefaultUnique, errDefaultUnique)
SETTING(code4autoOpen, autoOpen)
SETTING(code4safety, safety)
SETTING(code4lockAttempts, lockAttempts)
SETTING(code4lockAttemptsSingle, lockAttemptsSingle)
SETTING(code4lockEnforce, lockEnforce)
SETTING(code4unlockAutoSetCB, unlockAuto)
SETTING(code4singleOpen, singleOpen)
SETTING(code4optimize, optimize)
SETTING(code4optimizeWrite, optimizeWrite)
SETTING(code4errOff, errOff)
SETTING(code4errFieldName, errFieldName)
SETTING(code4errTagName, errTagName)
SETTING(code4errGo, errGo)
SETTING(code4errExpr, errExpr)

extern "C" int code4optStart(CODE4 c4) {
  Code4* c = ctx(c4);
  if (!c) return e4param;
  // Clears the suspension flag and leaves the code4optimize setting as it was.
  c->optSuspended = false;
  return 0;
}

extern "C" int code4optSuspend(CODE4 c4) {
  Code4* c = ctx(c4);
  if (!c) return e4param;
  c->optSuspended = true;
  return 0;
}

// Sets the error file of the context; a null name clears it. Without overwrite the file is not
// opened here. The name is stored first, so it stays set even when emptying the file fails with
// e4create.
extern "C" int error4file(CODE4 c4, const char* fileName, int overwrite) {
  Code4* c = ctx(c4);
  if (!c) return e4param;
  c->errorFile = fileName ? fileName : "";
  if (!c->errorFile.empty() && overwrite) {
    // Emptied in place, as a regular file only: never through a link.
    const int fd = platform::OpenRegularForWrite(c->errorFile, platform::OpenForWrite::rewrite, 0666);
    const bool emptied = fd >= 0 && ::ftruncate(fd, 0) == 0;
    // Closed before the outcome is tested, so a failed truncation does not leak the descriptor.
    if (fd >= 0) ::close(fd);
    if (!emptied) return fail(c, e4create);
  }
  return 0;
}

extern "C" int error4fileAlso(CODE4 c4, const char* fileName) {
  Code4* c = ctx(c4);
  if (!c) return e4param;
  c->errorFileAlso = fileName ? fileName : "";
  return 0;
}

extern "C" int code4dateFormatSet(CODE4 c4, const char* picture) {
  Code4* c = ctx(c4);
  if (!c) return e4param;
  c->dateFormat = picture ? picture : "";
  // parseOver hands eval.dateFormat to the parser, so both copies have to change together or
  // expressions would keep using the old picture.
  c->eval.dateFormat = c->dateFormat;
  return 0;
}

extern "C" const char* code4dateFormat(CODE4 c4) {
  Code4* c = ctx(c4);
  // Points into the context's own string: a caller that needs the text past the next
  // code4dateFormatSet or code4initUndo has to copy it.
  return c ? c->dateFormat.c_str() : "";
}

extern "C" const char* code4indexExtension(CODE4 c4) { return ctx(c4) ? "MDX" : ""; }

// Reads the stored code with -5 and replaces it with any other value; passing 0 resets it. The
// previous code is returned in both cases.
extern "C" int code4errorCode(CODE4 c4, int value) {
  Code4* c = ctx(c4);
  if (!c) return e4param;
  const int previous = c->errorCode;
  if (value != kRead) c->errorCode = value;
  return previous;
}

extern "C" const char* error4text(CODE4, long code) { return errorText(code); }

// ---- files ----

extern "C" DATA4 code4data(CODE4 c4, const char* alias) {
  Code4* c = ctx(c4);
  if (!c || !alias) return 0;
  // Tables are tried in the order of c->tables, so when two share an alias the earlier one is
  // returned.
  for (Data4* d : c->tables)
    if (sameAlias(d->alias, alias)) return d->handle;
  return 0;
}

extern "C" DATA4 d4open(CODE4 c4, const char* name) {
  Code4* c = ctx(c4);
  if (!c) return 0;
  try {
    // A null table becomes handle 0 without a further error here; an exception is recorded as
    // e4memory first.
    Data4* d = openTable(c, name);
    return d ? d->handle : 0;
  } catch (...) {
    fail(c, e4memory);
    return 0;
  }
}

extern "C" DATA4 d4openClone(DATA4 d4) {
  Data4* d = table(d4);
  if (!d) return 0;
  try {
    Data4* clone = cloneTable(d);
    return clone ? clone->handle : 0;
  } catch (...) {
    fail(d->c4, e4memory);
    return 0;
  }
}

extern "C" int d4aliasSet(DATA4 d4, const char* alias) {
  Data4* d = table(d4);
  if (!d || !alias) return e4param;
  // Keeps at most 32 bytes of the alias. strnlen stops there, so a longer text is cut and not
  // rejected.
  d->alias.assign(alias, strnlen(alias, 32));
  return 0;
}

extern "C" const char* d4alias(DATA4 d4) {
  Data4* d = table(d4);
  return d ? d->alias.c_str() : "";
}

extern "C" const char* d4fileName(DATA4 d4) {
  Data4* d = table(d4);
  return d ? d->file->path.c_str() : "";
}

// Creates a table and, when tags are given, its index, as one step: if the index cannot be made,
// the table is removed again. The field array ends at the first entry with a null name; a null
// tags pointer or a first tag without a name means no index.
extern "C" DATA4 d4create(CODE4 c4, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags) {
  Code4* c = ctx(c4);
  if (!c) return 0;
  // The comma runs fail for its effect and then returns 0, since this function returns a handle
  // and not an error code.
  if (!fields) return fail(c, e4fieldDef), 0;
  try {
    std::vector<FieldDesc> defs;
    for (const FIELD4INFO* f = fields; f->name; ++f) {
      FieldDesc desc;
      desc.name = f->name;
      desc.type = static_cast<char>(f->type);
      // Checked before the casts below, which would wrap without notice: a length of 70000 would
      // become 4464, and 256 decimals would become 0.
      if (f->len > 0xFFFF || f->dec > 0xFF) return fail(c, e4fieldDef), 0;
      desc.len = static_cast<std::uint16_t>(f->len);
      desc.dec = static_cast<std::uint8_t>(f->dec);
      defs.push_back(desc);
    }
    const bool withTags = tags && tags[0].name;
    // The check runs on a copy of the definitions, so createTable still receives them as the
    // caller gave them.
    if (withTags) {
      // Every tag is checked against the fields before a file is written.
      std::vector<FieldDesc> checked = defs;
      for (FieldDesc& f : checked)
        if (normaliseFieldDef(f)) return fail(c, e4fieldDef), 0;
      std::vector<platform::mdx::TagDefinition> tagDefs;
      const std::string base = name ? platform::withoutExtension(platform::fileNameOf(platform::toSlashes(name))) : std::string();
      if (int rc = checkTagInfo(checked, base, tags, tagDefs)) return fail(c, rc), 0;
    }
    Data4* d = createTable(c, name, defs);
    if (d && withTags && !createIndex(d, nullptr, tags)) {
      // Saved before the cleanup, because removing the table can set an error of its own; the
      // caller should see why the index failed.
      const int code = c->errorCode;
      removeTable(d);
      fail(c, code);
      return 0;
    }
    return d ? d->handle : 0;
  } catch (...) {
    fail(c, e4memory);
    return 0;
  }
}

// Forms the whole body of an entry point that works on one table. The expression is evaluated
// inside the try and refers to the table as d, which the macro declares. A bad handle gives
// e4param, and whatever is thrown is recorded on the table's context as e4memory.
#define WITH_TABLE(d4, expr)      \
  Data4* d = table(d4);           \
  if (!d) return e4param;         \
  try {                           \
    return expr;                  \
  } catch (...) {                 \
    return fail(d->c4, e4memory); \
  }

extern "C" int d4close(DATA4 d4) { WITH_TABLE(d4, closeTable(d)) }
extern "C" int d4remove(DATA4 d4) { WITH_TABLE(d4, removeTable(d)) }
extern "C" int d4pack(DATA4 d4) { WITH_TABLE(d4, packTable(d)) }
extern "C" int d4memoCompress(DATA4 d4) { WITH_TABLE(d4, compressMemo(d)) }
extern "C" int d4zap(DATA4 d4, long first, long last) { WITH_TABLE(d4, zapTable(d, first, last)) }

extern "C" long d4recCount(DATA4 d4) {
  Data4* d = table(d4);
  // Takes the count from the open table object, whereas d4recCountDo below hands the work to the
  // engine's recCountDo.
  return d ? static_cast<long>(d->count()) : e4param;
}

extern "C" long d4recCountDo(DATA4 d4) {
  Data4* d = table(d4);
  return d ? recCountDo(d) : e4param;
}

// Works on a path instead of an open table, so the caller needs a context but no DATA4 handle.
// d4packFinish is called the same way.
extern "C" long d4recCountRepair(CODE4 c4, const char* path) {
  Code4* c = ctx(c4);
  if (!c || !path) return e4param;
  return repairRecordCount(c, path);
}

extern "C" int d4packFinish(CODE4 c4, const char* path) {
  Code4* c = ctx(c4);
  if (!c || !path) return e4param;
  return finishPack(c, path);
}

extern "C" void code4packStepHook(void (*hook)(long step)) { setPackStepHook(hook); }

namespace {
// One hook serves the whole process, not one per context. Relaxed order keeps the pointer itself
// whole but does not publish other data: whatever the hook reads must be made visible to other
// threads by the caller.
std::atomic<void (*)(DATA4)> flushHook{nullptr};
}  // namespace

// Passing null removes the hook, since d4flush tests the pointer before calling it.
extern "C" void code4flushHook(void (*hook)(DATA4 data)) { flushHook.store(hook, std::memory_order_relaxed); }

// ---- moving ----

extern "C" int d4top(DATA4 d4) { WITH_TABLE(d4, goTop(d)) }
extern "C" int d4bottom(DATA4 d4) { WITH_TABLE(d4, goBottom(d)) }
extern "C" int d4skip(DATA4 d4, long n) { WITH_TABLE(d4, skip(d, n)) }
extern "C" int d4go(DATA4 d4, long rec) { WITH_TABLE(d4, goRecord(d, rec, false)) }
// The last argument is ignored, which makes this the same call as d4go.
extern "C" int d4goLow(DATA4 d4, long rec, int) { WITH_TABLE(d4, goRecord(d, rec, false)) }
extern "C" int d4goEof(DATA4 d4) { WITH_TABLE(d4, goEof(d)) }
extern "C" int d4refresh(DATA4 d4) { WITH_TABLE(d4, refreshTable(d)) }
extern "C" int d4refreshRecord(DATA4 d4) { WITH_TABLE(d4, refreshRecord(d)) }

extern "C" int d4eof(DATA4 d4) {
  Data4* d = table(d4);
  return d ? (d->eof ? 1 : 0) : e4param;
}

extern "C" int d4bof(DATA4 d4) {
  Data4* d = table(d4);
  return d ? (d->bof ? 1 : 0) : e4param;
}

extern "C" long d4recNo(DATA4 d4) {
  Data4* d = table(d4);
  return d ? static_cast<long>(d->recNo) : e4param;
}

extern "C" long d4recNoLow(DATA4 d4) { return d4recNo(d4); }

extern "C" int d4deleted(DATA4 d4) {
  Data4* d = table(d4);
  // The first byte of a record is the deletion mark, '*' when deleted; the fields come after it.
  return d ? (d->record[0] == '*' ? 1 : 0) : e4param;
}

extern "C" int d4optimize(DATA4 d4, int value) {
  Data4* d = table(d4);
  if (!d) return e4param;
  // Follows the same rule as the context settings: -5 reads, any other value is stored, and the
  // old value is returned.
  const int previous = d->optimize;
  if (value != kRead) d->optimize = value;
  return previous;
}

// ---- fields ----

extern "C" FIELD4 d4field(DATA4 d4, const char* name) {
  Data4* d = table(d4);
  if (!d) return 0;
  const int i = findField(d, name);
  if (i < 0) {
    // An unknown name returns 0 either way; errFieldName decides whether it also counts as an
    // error on the context.
    if (d->c4->errFieldName) fail(d->c4, e4fieldName);
    return 0;
  }
  return fieldHandle(d, i);
}

// j counts from 1, so 1 is the first field. A j of 0 becomes index -1, which fieldHandle turns
// down, and the call records e4param.
extern "C" FIELD4 d4fieldJ(DATA4 d4, int j) {
  Data4* d = table(d4);
  if (!d) return 0;
  const FIELD4 f = fieldHandle(d, j - 1);
  if (!f) fail(d->c4, e4param);
  return f;
}

extern "C" int d4fieldNumber(DATA4 d4, const char* name) {
  Data4* d = table(d4);
  if (!d) return e4param;
  // Numbers start at 1, so the -1 of a missing field becomes 0. Unlike d4field, this records no
  // error for an unknown name.
  return findField(d, name) + 1;
}

extern "C" int d4numFields(DATA4 d4) {
  Data4* d = table(d4);
  return d ? static_cast<int>(d->fields.size()) : e4param;
}

// Fills out with the handles of the first fields and returns how many were written: with n = 10
// and a table of 4 fields, 4 are written and 4 is returned. Any n above 0 makes the handles of all
// the fields, even those that do not fit in out.
extern "C" int d4fieldHandles(DATA4 d4, FIELD4* out, int n) {
  Data4* d = table(d4);
  if (!d || !out || n < 0) return e4param;
  const int count = std::min(n, static_cast<int>(d->fields.size()));
  if (count > 0 && !allFieldHandles(d)) return fail(d->c4, e4memory);
  for (int i = 0; i < count; ++i) out[i] = d->fields[static_cast<std::size_t>(i)].handle;
  return count;
}

extern "C" const char* d4layout(DATA4 d4, unsigned* len) {
  Data4* d = table(d4);
  if (!d) {
    // A caller that goes by the length alone then reads nothing from the null pointer.
    if (len) *len = 0;
    return nullptr;
  }
  const std::string& layout = d->file->layout();
  if (len) *len = static_cast<unsigned>(layout.size());
  return layout.data();
}

extern "C" const char* f4name(FIELD4 f4) {
  Field4* f = field(f4);
  // A field object holds its table and its index; name, type, length and decimals are looked up
  // through these in the table's descriptors.
  return f ? f->data->desc(f->index).name.c_str() : "";
}

extern "C" int f4type(FIELD4 f4) {
  Field4* f = field(f4);
  return f ? f->data->desc(f->index).type : 0;
}

extern "C" unsigned long f4len(FIELD4 f4) {
  Field4* f = field(f4);
  return f ? f->data->desc(f->index).len : 0;
}

extern "C" int f4decimals(FIELD4 f4) {
  Field4* f = field(f4);
  return f ? f->data->desc(f->index).dec : 0;
}

extern "C" const char* f4str(FIELD4 f4) {
  Field4* f = field(f4);
  if (!f) return "";
  try {
    return fieldStr(f);
  } catch (...) {
    // A failure here looks the same as an empty field; it is not recorded on the context.
    return "";
  }
}

// Points straight into the record buffer, so nothing is copied or trimmed and there is no
// terminator at the end of the field: the caller must use f4len for the size. The bytes change
// when the buffer is filled with another record.
extern "C" const char* f4ptr(FIELD4 f4) {
  Field4* f = field(f4);
  if (!f) return nullptr;
  const FieldDesc& desc = f->data->desc(f->index);
  // In a memo field the record holds a reference to the memo and not its text, so no pointer is
  // given; f4memoStr returns the text.
  if (isMemoType(desc.type)) return nullptr;
  return f->data->record.data() + desc.offset;
}

extern "C" const char* f4memoStr(FIELD4 f4) {
  Field4* f = field(f4);
  if (!f) return "";
  try {
    return memoStr(f, nullptr);
  } catch (...) {
    return "";
  }
}

extern "C" unsigned f4memoLen(FIELD4 f4) {
  Field4* f = field(f4);
  if (!f) return 0;
  unsigned len = 0;
  try {
    // The length comes from fetching the memo text itself, so this call can do the same work as
    // f4memoStr.
    memoStr(f, &len);
  } catch (...) {
    return 0;
  }
  return len;
}

extern "C" long f4long(FIELD4 f4) {
  Field4* f = field(f4);
  return f ? static_cast<long>(fieldLong(f)) : 0;
}

extern "C" int f4int(FIELD4 f4) {
  Field4* f = field(f4);
  if (!f) return 0;
  const long long v = fieldLong(f);
  // Clamped instead of cut off: 3000000000 comes back as 2147483647.
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

extern "C" double f4double(FIELD4 f4) {
  Field4* f = field(f4);
  return f ? fieldDouble(f) : 0.0;
}

// Returns the status apart from the value, so a bad handle can be told from a field that holds 0,
// which f4double cannot show.
extern "C" int f4double2(FIELD4 f4, double* result) {
  Field4* f = field(f4);
  if (!f || !result) return e4param;
  *result = fieldDouble(f);
  return 0;
}

extern "C" int f4true(FIELD4 f4) {
  Field4* f = field(f4);
  return f && fieldTrue(f) ? 1 : 0;
}

// The counterpart of WITH_TABLE for one field: the expression refers to it as f, and an exception
// is recorded on the context of the table that owns the field.
#define WITH_FIELD(f4, expr)            \
  Field4* f = field(f4);                \
  if (!f) return e4param;               \
  try {                                 \
    return expr;                        \
  } catch (...) {                       \
    return fail(f->data->c4, e4memory); \
  }

extern "C" int f4assign(FIELD4 f4, const char* value) {
  // strlen must not be given null, so a null value is passed on with length 0.
  WITH_FIELD(f4, assignText(f, value, value ? std::strlen(value) : 0))
}
extern "C" int f4assignN(FIELD4 f4, const char* value, unsigned len) {
  // The length is taken as given and no terminator is looked for, so the text may contain zero
  // bytes at this level.
  WITH_FIELD(f4, assignText(f, value, value ? len : 0))
}
extern "C" int f4assignLong(FIELD4 f4, long value) { WITH_FIELD(f4, assignLong(f, value)) }
extern "C" int f4assignInt(FIELD4 f4, int value) { WITH_FIELD(f4, assignLong(f, value)) }
extern "C" int f4assignDouble(FIELD4 f4, double value) { WITH_FIELD(f4, assignDouble(f, value)) }
extern "C" int f4assignField(FIELD4 to, FIELD4 from) {
  // The source is resolved before the macro resolves the target, so a bad source handle returns
  // e4param with the target untouched.
  Field4* src = field(from);
  if (!src) return e4param;
  WITH_FIELD(to, assignField(f, src))
}
// Written out because WITH_TABLE resolves one handle and this needs two. Running out of memory is
// reported on the context of the target table.
extern "C" int d4assignFields(DATA4 to, DATA4 from, int first) {
  Data4* src = table(from);
  Data4* d = table(to);
  if (!src || !d) return e4param;
  try {
    return assignFields(d, src, first);
  } catch (...) {
    return fail(d->c4, e4memory);
  }
}
extern "C" int f4memoAssign(FIELD4 f4, const char* value) {
  WITH_FIELD(f4, assignMemo(f, value, value ? std::strlen(value) : 0))
}
extern "C" int f4memoAssignN(FIELD4 f4, const char* value, unsigned len) {
  WITH_FIELD(f4, assignMemo(f, value, value ? len : 0))
}

// ---- writing ----

extern "C" int d4appendStart(DATA4 d4, int useMemoEntries) { WITH_TABLE(d4, appendStart(d, useMemoEntries)) }
extern "C" int d4blank(DATA4 d4) { WITH_TABLE(d4, blankRecord(d)) }
extern "C" int d4append(DATA4 d4) { WITH_TABLE(d4, appendRecord(d)) }
// Runs start, blank and append in that order and stops at the first result that is not 0, which is
// returned as it is. appendStart gets 0 for its memo argument.
extern "C" int d4appendBlank(DATA4 d4) {
  Data4* d = table(d4);
  if (!d) return e4param;
  try {
    if (int rc = appendStart(d, 0)) return rc;
    if (int rc = blankRecord(d)) return rc;
    return appendRecord(d);
  } catch (...) {
    return fail(d->c4, e4memory);
  }
}
extern "C" int d4writeLow(DATA4 d4, long rec, int unlock, int doLock) {
  WITH_TABLE(d4, writeLow(d, rec, unlock != 0, doLock != 0))
}
// The plain write: it locks as needed and asks for no unlock afterwards, where d4writeLow leaves
// both choices to the caller.
extern "C" int d4write(DATA4 d4, long rec) { WITH_TABLE(d4, writeLow(d, rec, false, true)) }
extern "C" int d4flush(DATA4 d4) {
  // Loaded once into a local, so the pointer that was tested is the one that is called. The hook
  // runs before the handle is resolved, so it can be given a handle that does not resolve, and it
  // runs even if the flush then fails.
  if (void (*hook)(DATA4) = flushHook.load(std::memory_order_relaxed)) hook(d4);
  WITH_TABLE(d4, flushTable(d))
}

extern "C" void code4writeWatch(WRITE4WATCH watch, void* context) { setWriteWatch(watch, context); }

// Returns the old state as 1 or 0 and treats flag by its sign: 0 clears the changed mark, a
// positive value sets it, and a negative one just reads it.
extern "C" int d4changed(DATA4 d4, int flag) {
  Data4* d = table(d4);
  if (!d) return e4param;
  const int previous = d->changed ? 1 : 0;
  if (flag == 0) {
    // Clearing the mark does not restore the record buffer. Memos changed in memory are dropped by
    // marking them as not loaded, so the next read fetches them again.
    d->changed = false;
    for (Field4& f : d->fields)
      if (f.memoChanged) f.memoChanged = false, f.memoLoaded = false;
  } else if (flag > 0) {
    d->changed = true;
  }
  return previous;
}

extern "C" int d4delete(DATA4 d4) { WITH_TABLE(d4, markDeleted(d, true)) }
extern "C" int d4recall(DATA4 d4) { WITH_TABLE(d4, markDeleted(d, false)) }

// ---- locks ----

extern "C" int d4lock(DATA4 d4, long rec) { WITH_TABLE(d4, lockRecord(d, rec, true)) }
// The last argument is ignored. With doUnlock other than 0 this is the same call as d4lock.
extern "C" int d4lockInternal(DATA4 d4, long rec, int doUnlock, int) {
  WITH_TABLE(d4, lockRecord(d, rec, doUnlock != 0))
}
extern "C" int d4lockAll(DATA4 d4) { WITH_TABLE(d4, lockFile(d, true)) }
extern "C" int d4lockAllInternal(DATA4 d4, int doUnlock) { WITH_TABLE(d4, lockFile(d, doUnlock != 0)) }
// Makes the same call as d4lockAll; the two names are interchangeable.
extern "C" int d4lockFile(DATA4 d4) { WITH_TABLE(d4, lockFile(d, true)) }
extern "C" int d4lockAppend(DATA4 d4) { WITH_TABLE(d4, lockAppend(d)) }
extern "C" int d4lockTest(DATA4 d4, long rec) { WITH_TABLE(d4, lockTest(d, rec)) }
extern "C" int d4unlock(DATA4 d4) { WITH_TABLE(d4, unlockTable(d)) }

// ---- dates ----

namespace {

struct DateParts {
  std::string year4;  // "YYYY"
  std::string month, day;
};

}  // namespace

// Reads a date by a picture and writes it as eight characters and a terminator, so result needs
// room for 9 bytes. Value and picture are matched position by position: "03/15/98" under
// "MM/DD/YY" gives month 03, day 15 and year 98, and the result is "19980315". Returns 0 for a
// good or a blank date and -1 for text that is no date.
extern "C" int date4init(char* result, const char* value, const char* picture) {
  if (!result) return e4param;
  // Filled with blanks first, so each early return below leaves a blank date and not old contents.
  std::memset(result, ' ', 8);
  result[8] = '\0';
  if (!value) return e4param;
  const std::string pict = picture && *picture ? picture : "CCYYMMDD";
  std::string century, year, month, day;
  const std::size_t n = std::strlen(value);
  for (std::size_t i = 0; i < pict.size() && i < n; ++i) {
    // Clearing bit 0x20 turns a lower-case ASCII letter into upper case, so "mm/dd/yy" works like
    // "MM/DD/YY".
    const char p = static_cast<char>(pict[i] & ~0x20);
    const char c = value[i];
    if (p == 'C')
      century += c;
    else if (p == 'Y')
      year += c;
    else if (p == 'M')
      month += c;
    else if (p == 'D')
      day += c;
  }
  auto digitsOnly = [](const std::string& s) {
    for (char c : s)
      if (c < '0' || c > '9') return false;
    // An empty part fails too, so a picture without a day, such as "MM/YY", cannot give a date.
    return !s.empty();
  };
  // Characters that stand where the picture has a separator are ignored, so "  /  /  " under
  // "MM/DD/YY" counts as blank and succeeds with a blank result. A non-space beyond the end of the
  // picture does count.
  bool blank = true;
  for (std::size_t i = 0; i < n; ++i)
    if (value[i] != ' ' && !(i < pict.size() && std::strchr("CYMDcymd", pict[i]) == nullptr)) blank = false;
  if (blank) return 0;
  if (!digitsOnly(year) || !digitsOnly(month) || !digitsOnly(day) ||
      (!century.empty() && !digitsOnly(century)))
    return -1;
  // A century part is added in hundreds: "20" and "05" give 2005. Without one, a year of one or
  // two digits falls in the 1900s, so "05" gives 1905, and a longer year such as "2005" is taken
  // as it stands.
  int y = std::stoi(year);
  if (!century.empty())
    y += std::stoi(century) * 100;
  else if (year.size() <= 2)
    y += 1900;
  const std::int32_t j = platform::dbdate::julianFromYmd(y, std::stoi(month), std::stoi(day));
  // A negative day number means that year, month and day do not form a date; result still holds
  // the blanks from above.
  if (j < 0) return -1;
  platform::dbdate::julianToText(j, result);
  return 0;
}

// Writes a YYYYMMDD date in the form of the picture; result needs the length of the picture plus
// one byte. For 20050315, "MM/DD/YY" gives "03/15/05" and "CCYY" gives "2005". A null, blank or
// invalid date turns the date letters into blanks and keeps the separators, and the call still
// returns 0.
extern "C" int date4format(const char* yyyymmdd, char* result, const char* picture) {
  if (!result) return e4param;
  const std::string pict = picture ? picture : "";
  // At most eight bytes are read, so the date may sit inside a record without a terminator. A null
  // date gets 0, which the test for j > 0 below treats as invalid.
  const std::int32_t j =
      yyyymmdd ? platform::dbdate::julianFromText(std::string_view(yyyymmdd, strnlen(yyyymmdd, 8))) : 0;
  platform::dbdate::Ymd ymd;
  const bool valid = j > 0 && platform::dbdate::ymdFromJulian(j, ymd);
  char year4[5], month2[3], day2[3];
  std::snprintf(year4, sizeof year4, "%04d", valid ? ymd.year : 0);
  std::snprintf(month2, sizeof month2, "%02d", valid ? ymd.month : 0);
  std::snprintf(day2, sizeof day2, "%02d", valid ? ymd.day : 0);
  std::size_t i = 0;
  // Works through the picture in runs of one letter, upper and lower case alike, because the
  // length of a run decides how many digits it shows.
  while (i < pict.size()) {
    const char p = static_cast<char>(pict[i] & ~0x20);
    std::size_t run = 1;
    while (i + run < pict.size() && static_cast<char>(pict[i + run] & ~0x20) == p) ++run;
    for (std::size_t k = 0; k < run; ++k) {
      // Starts from the picture's own character, so separators are copied unchanged; the masked p
      // serves for comparing alone.
      char out = pict[i + k];
      if (p == 'C' || p == 'Y' || p == 'M' || p == 'D') {
        if (!valid) {
          out = ' ';
        } else if (p == 'C') {
          // A C run takes the first two digits of the year; a longer run repeats the second of
          // them.
          out = year4[k < 2 ? k : 1];
        } else if (p == 'Y') {
          // After a C run the Y run is the year within the century.
          const bool afterC = i > 0 && static_cast<char>(pict[i - 1] & ~0x20) == 'C';
          // The width counts digits from the right end of the year: for 2005, "YY" gives 05, "YYY"
          // gives 005 and "YYYY" gives 2005. After a C run two digits are used whatever the
          // length, and positions beyond the width become blanks.
          const std::size_t width = afterC ? 2 : (run >= 4 ? 4 : run);
          const std::size_t start = 4 - width;
          out = k < width ? year4[start + k] : ' ';
        } else {
          const char* src = p == 'M' ? month2 : day2;
          out = run >= 2 ? (k < 2 ? src[k] : ' ') : src[1];
        }
      }
      result[i + k] = out;
    }
    i += run;
  }
  result[pict.size()] = '\0';
  return 0;
}

extern "C" long date4long(const char* yyyymmdd) {
  if (!yyyymmdd) return -1;
  // Reads no more than eight bytes, so the text needs no terminator when it is that long.
  return platform::dbdate::julianFromText(std::string_view(yyyymmdd, strnlen(yyyymmdd, 8)));
}

// Writes eight characters and a terminator, so result must have room for 9 bytes.
extern "C" int date4assign(char* result, long julian) {
  if (!result) return e4param;
  platform::dbdate::julianToText(static_cast<std::int32_t>(julian), result);
  result[8] = '\0';
  return 0;
}

extern "C" int date4today(char* result) { return date4assign(result, platform::dbdate::today()); }

extern "C" long c4atol(const char* text, int len) {
  // A length of 0 or less has to be turned away before the cast below, where -1 would become a
  // huge size. Reading then stops at len bytes or at the terminator, whichever comes first.
  if (!text || len <= 0) return 0;
  return static_cast<long>(parseInteger(text, strnlen(text, static_cast<std::size_t>(len))));
}
