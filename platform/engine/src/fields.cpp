/*
 * Finds a table's fields by name and converts their values between record bytes and text,
 * integers, doubles and memo text. Reads and writes work on the handle's record buffer: an
 * assignment first passes checkAssign, then changes the buffer and marks the handle changed. Memo
 * text lives beside the record, which holds only a block reference, so loadMemo fetches the text
 * on demand and assignMemo merely flags it. writeMemos later stores flagged texts in the memo file
 * and puts their new references into the record, and releaseMemos takes the blocks they replaced.
 * Copies between fields go through assignField, or for whole records through assignFields and its
 * cached plan.
 */
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "engine4.h"
#include "platform/engine/expr/dbase_date.h"
#include "platform/engine/src/engine_core.h"
#include "platform/engine/src/field_conv.h"
#include "platform/locks/byte_range_lock.h"

namespace platform::engine {

namespace {

// The pointer leads into the handle's record buffer, where a field is desc.len bytes with no
// terminating NUL, so readers must pass the width along.
char* bytesOf(Field4* f) { return f->data->record.data() + f->data->desc(f->index).offset; }

// Puts the number together from its last byte down, low byte first in the record: 01 02 00 00
// gives 0x0201, which is 513. The unsigned char cast keeps a byte of 0x80 or more from spreading
// its sign over the higher bits.
std::int32_t readInt32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return static_cast<std::int32_t>(v);
}

void writeInt32(char* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}

void touched(Field4* f) { f->data->changed = true; }

bool isNumericType(char t) { return t == 'N' || t == 'F'; }

}  // namespace

namespace {

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool sameName(const std::string& field, const char* name, std::size_t n) {
  if (field.size() != n) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (upperAscii(field[k]) != upperAscii(name[k])) return false;
  return true;
}

// Eight bytes with a..z made A..Z, every other byte as it is.
std::uint64_t upperWord(std::uint64_t x) {
  // Works on all eight bytes at once. With the top bits masked off, the largest sum in a byte is
  // 0x7F + 0x1F = 0x9E, so nothing carries into its neighbour. For 'a' (0x61) the first sum is
  // 0x80 and the second 0x66, so the byte is marked, and 0x80 >> 2 = 0x20 turns it into 0x41, 'A'.
  // The ~x term leaves bytes of 0x80 and above alone.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const std::uint64_t low7 = x & ~kHigh;
  const std::uint64_t atLeastA = low7 + (0x80 - 'a') * kOnes;  // high bit set where the byte is 'a' or above
  const std::uint64_t aboveZ = low7 + (0x7F - 'z') * kOnes;    // ... where it is above 'z'
  return x ^ ((atLeastA & ~aboveZ & ~x & kHigh) >> 2);
}

constexpr std::size_t kKeyBytes = 16;

// The key of a name whose n bytes fill the start of a zeroed 16-byte block.
DbfFile::NameKey keyOfBytes(const char (&bytes)[kKeyBytes], std::size_t n) {
  DbfFile::NameKey key;
  std::memcpy(&key.head, bytes, 8);
  std::memcpy(&key.tail, bytes + 8, 8);
  key.head = upperWord(key.head);
  key.tail = upperWord(key.tail);
  key.size = n;
  return key;
}

// The caller must make sure that n is at most kKeyBytes, since the copy into the block has no
// check of its own.
DbfFile::NameKey keyOf(const char* name, std::size_t n) {
  char bytes[kKeyBytes] = {};
  std::memcpy(bytes, name, n);
  return keyOfBytes(bytes, n);
}

// mask must be a power of two less one. Equal keys give equal slots, but different keys may share
// one, so callers still compare the whole key and probe onward.
std::size_t slotOf(const DbfFile::NameKey& key, std::size_t mask) {
  const std::uint64_t h = (key.head * 0x9E3779B97F4A7C15ull) ^ (key.tail * 0xC2B2AE3D27D4EB4Full) ^ key.size;
  return static_cast<std::size_t>(h >> 32) & mask;
}

}  // namespace

int DbfFile::fieldNamed(const char* name) const {
  // The name's bytes taken as they are scanned for its end: no strlen and
  // no copy of a length known only after it.
  char bytes[kKeyBytes] = {};
  std::size_t n = 0;
  for (; n < kKeyBytes && name[n] != '\0'; ++n) bytes[n] = name[n];
  // A name that fills the block without ending needs its real length, because what follows may be
  // only blanks: sixteen letters and three blanks come down from 19 to 16 and can still use the
  // index.
  if (n == kKeyBytes && name[n] != '\0') n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') --n;
  if (n > kKeyBytes) return fieldNamed(name, n);
  for (std::size_t k = n; k < kKeyBytes; ++k) bytes[k] = '\0';  // trailing blanks off
  // namesIndexed must run before the slots are touched, because it is what builds them on the
  // first look-up. When it finds no slots, mask below would wrap around, so the walk takes over.
  if (!namesIndexed()) return fieldNamed(name, n);
  const DbfFile::NameKey key = keyOfBytes(bytes, n);
  const std::size_t mask = nameSlots_.size() - 1;
  for (std::size_t at = slotOf(key, mask); nameSlots_[at] >= 0; at = (at + 1) & mask)
    if (nameKeys_[static_cast<std::size_t>(nameSlots_[at])] == key) return nameSlots_[at];
  return -1;
}

bool DbfFile::namesIndexed() const {
  // Called for its side effect: the look-up of an empty name builds the keys and slots, and its
  // result is dropped.
  if (nameKeys_.size() != header.fields.size()) fieldNamed("", 0);
  return !nameSlots_.empty();
}

int DbfFile::fieldNamed(const char* name, std::size_t n) const {
  const std::vector<FieldDesc>& fields = header.fields;
  // One key per field marks the tables as built, so they are made on the first look-up and again
  // when the number of fields changes. The method is const, yet it fills these members.
  if (nameKeys_.size() != fields.size()) {
    nameKeys_.clear();
    nameSlots_.clear();
    bool fit = true;
    for (const FieldDesc& f : fields) fit = fit && f.name.size() <= kKeyBytes;
    // The keys are sized although they stay blank, so that the size test above does not repeat
    // this work on each look-up.
    if (!fit) nameKeys_.resize(fields.size());  // no slots: every look-up walks
    if (fit) {
      for (const FieldDesc& f : fields) nameKeys_.push_back(keyOf(f.name.data(), f.name.size()));
      // At least twice as many slots as fields, rounded up to a power of two for the mask: 20
      // fields give 40, then 64 slots. Since half or more stay at -1, each probe loop is sure to
      // meet a free slot and end.
      nameSlots_.assign(std::bit_ceil(std::max<std::size_t>(16, fields.size() * 2)), -1);
      const std::size_t mask = nameSlots_.size() - 1;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        // The first of two fields of one name is the one found, as a walk in field order finds it.
        std::size_t at = slotOf(nameKeys_[i], mask);
        bool taken = false;
        for (; nameSlots_[at] >= 0; at = (at + 1) & mask)
          taken = taken || nameKeys_[static_cast<std::size_t>(nameSlots_[at])] == nameKeys_[i];
        if (!taken) nameSlots_[at] = static_cast<std::int32_t>(i);
      }
    }
  }
  // Names over 16 bytes must not reach keyOf, whose block holds no more. The walk also serves
  // tables where some field name is too long for a key.
  if (nameSlots_.empty() || n > kKeyBytes) {
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (sameName(fields[i].name, name, n)) return static_cast<int>(i);
    return -1;
  }
  const NameKey key = keyOf(name, n);
  const std::size_t mask = nameSlots_.size() - 1;
  for (std::size_t at = slotOf(key, mask); nameSlots_[at] >= 0; at = (at + 1) & mask)
    if (nameKeys_[static_cast<std::size_t>(nameSlots_[at])] == key) return nameSlots_[at];
  return -1;
}

// Decides whether the current record may be changed, returning 0 or the failure code. The lock is
// demanded only on a shared table with lockEnforce set, and then either the file lock or this
// record's own lock will do. A record being appended needs none.
int checkAssign(Data4* d) {
  if (d->file->readOnly) return fail(d->c4, e4write);
  if (d->appending || !d->shared() || !d->c4->lockEnforce || d->fileLocked) return 0;
  // With no current record there is nothing to lock, so the assignment touches just the buffer.
  if (d->eof || d->recNo < 1) return 0;
  if (d->holdsRecord(d->recNo)) return 0;
  return fail(d->c4, e4lock);
}

namespace {

// A record read earlier may name memo blocks that a rewrite through another
// handle has freed since, and perhaps given to another record's memo. Only
// a record this handle has to itself is sure to be current.
bool memoRefsMayBeStale(const Data4* d) {
  if (d->eof || d->appending || d->recNo < 1 || d->recNo > d->count()) return false;
  // Exclusive use keeps other processes out, so only a second user of the same open file could
  // have moved the memo.
  if (d->file->exclusive) return d->file->users > 1;
  return !d->fileLocked && !d->holdsRecord(d->recNo);
}

}  // namespace

// Brings the memo references in the buffer up to those in onFile, an image of the same record in
// the same layout. Fields with unsaved memo text are skipped, as writeMemos gives them a new
// reference anyway. Where a reference differs, the cached text belongs to the old block, so
// memoLoaded is cleared and the next loadMemo reads again.
void keepFileMemoRefs(Data4* d, const char* onFile) {
  for (const std::size_t i : d->memoFields) {
    Field4& f = d->fields[i];
    const FieldDesc& desc = d->desc(f.index);
    if (f.memoChanged) continue;
    char* ref = d->record.data() + desc.offset;
    if (std::memcmp(ref, onFile + desc.offset, desc.len) == 0) continue;
    std::memcpy(ref, onFile + desc.offset, desc.len);
    f.memoLoaded = false;
  }
}

// Fills f->memo once and returns 0 or an error code. On an error the text is left empty and
// memoLoaded stays false, so the next use tries again.
int loadMemo(Field4* f) {
  if (f->memoLoaded) return 0;
  Data4* d = f->data;
  const FieldDesc& desc = d->desc(f->index);
  f->memo.clear();
  std::uint32_t block = 0;
  if (!parseMemoRef(d->record.data() + desc.offset, desc.len, block)) return e4memo;
  if (block != 0 && memoRefsMayBeStale(d)) {
    // The text the record names now, when the file names other blocks.
    thread_local std::vector<char> now;
    // The record is read into a buffer of its own, so unsaved changes in the handle's record
    // survive. If the read or the parse fails, the block named by the handle's record is used.
    now.resize(d->file->header.recordLen);
    std::uint32_t current = 0;
    if (d->file->readRecord(d->recNo, now.data()) == 0 &&
        parseMemoRef(now.data() + desc.offset, desc.len, current))
      block = current;
  }
  // Block 0 stands for an empty memo: it counts as loaded and needs no memo file.
  if (block != 0) {
    if (!d->file->memo) return e4memoFile;
    if (int rc = d->file->memo->read(block, f->memo)) {
      f->memo.clear();
      return rc;
    }
  }
  f->memoLoaded = true;
  return 0;
}

namespace {

// Shared files: the memo lock around every use of the free chain and the end.
// Under this process's file lock nobody else writes the table, its memos
// included (as for its records and index pages).
MemoFile::LockFn memoLock(Data4* d) {
  // An empty function tells the memo file that no lock is to be taken.
  if (!d->shared() || d->file->deferring()) return {};
  const int fd = d->locks();
  // A negative value in either setting means trying without end; otherwise the larger one counts.
  const int attempts = d->c4->lockAttemptsSingle < 0 || d->c4->lockAttempts < 0
                           ? -1
                           : std::max(d->c4->lockAttempts, d->c4->lockAttemptsSingle);
  // Captures the descriptor and the count by value, so the function does not reach back into the
  // handle. Called with true it takes the lock, with false it gives it up.
  return [fd, attempts](bool take) {
    if (!take) return unlockRange(fd, kMemoLockByte, 1);
    for (int i = 0;; ++i) {
      const LockResult r = tryLockRange(fd, kMemoLockByte, 1, LockKind::Exclusive);
      if (r == LockResult::Locked) return true;
      // With attempts at 3 the tries are i = 0, 1 and 2, with two pauses of 20 ms between them,
      // and the third refusal returns false. A setting of 0 still gets one try. A lock error ends
      // the loop at once.
      if (r == LockResult::Error || (attempts >= 0 && i + 1 >= std::max(attempts, 1))) return false;
      ::usleep(20000);
    }
  };
}

}  // namespace

// Stores each changed memo and puts its block number into the record buffer, so it has to run
// before that buffer is written to the table. Replaced blocks are not freed here but listed for
// releaseMemos. On an error, references already rewritten stay in the buffer and their old blocks
// in the list. memoChanged is left set.
int writeMemos(Data4* d, bool freshBlocks, std::vector<std::uint32_t>* replaced) {
  MemoFile::LockFn lock;
  bool lockMade = false;
  for (const std::size_t i : d->memoFields) {
    Field4& f = d->fields[i];
    if (!f.memoChanged) continue;
    const FieldDesc& desc = d->desc(f.index);
    if (!d->file->memo) return e4memoFile;
    std::uint32_t old = 0, block = 0;
    char* ref = d->record.data() + desc.offset;
    // An appended record, or a caller asking for fresh blocks, gives up no old block, and neither
    // does a reference that cannot be parsed: old stays 0 and nothing is listed.
    if (d->appending || freshBlocks || !parseMemoRef(ref, desc.len, old)) old = 0;
    // Made at the first changed memo, so a record without one never asks for the lock descriptor.
    if (!lockMade) lock = memoLock(d), lockMade = true;
    if (int rc = d->file->memo->write(f.memo, block, lock)) return rc;
    formatMemoRef(block, ref, desc.len);
    if (old != 0 && replaced) replaced->push_back(old);
  }
  return 0;
}

// Gives back the blocks that writeMemos listed for record rec. With records pending from number
// 100 on, the blocks of record 101 wait, while those of record 50 are released at once under the
// memo lock.
void releaseMemos(Data4* d, std::uint32_t rec, const std::vector<std::uint32_t>& replaced) {
  if (replaced.empty() || !d->file->memo) return;
  DbfFile& file = *d->file;
  MemoFile& memo = *file.memo;
  // A record still in memory goes out later: its old memos are freed then.
  const bool waiting = file.deferring() || (file.pendingCount && rec >= file.pendingFirst);
  const MemoFile::LockFn lock = waiting ? MemoFile::LockFn() : memoLock(d);
  for (const std::uint32_t block : replaced) {
    if (waiting)
      memo.releaseLater(block);
    else
      memo.release(block, lock);  // a failure only leaves the blocks unused
  }
}

// Returns a pointer into the field's own buffer, which lasts until that buffer is next changed.
// The length is given apart because memo text may contain NUL bytes. memoStr and fieldStr call
// each other, but each tests the type first, so the detour is a single hop.
const char* memoStr(Field4* f, unsigned* len) {
  Data4* d = f->data;
  if (!isMemoType(d->desc(f->index).type)) {
    const char* s = fieldStr(f);
    if (len) *len = static_cast<unsigned>(f->text.size());
    return s;
  }
  // A failed load is reported through the context, and the caller still gets a valid, empty
  // string.
  if (int rc = loadMemo(f)) fail(d->c4, rc);
  if (len) *len = static_cast<unsigned>(f->memo.size());
  return f->memo.c_str();
}

const char* fieldStr(Field4* f) {
  const FieldDesc& desc = f->data->desc(f->index);
  if (isMemoType(desc.type)) return memoStr(f, nullptr);
  if (desc.type == 'I') {
    f->text = std::to_string(readInt32(bytesOf(f)));
  } else {
    // Same length every time: the buffer is reused, only the bytes move.
    f->text.resize(desc.len);
    std::memcpy(f->text.data(), bytesOf(f), desc.len);
  }
  return f->text.c_str();
}

long long fieldLong(Field4* f) {
  const FieldDesc& desc = f->data->desc(f->index);
  const char* p = bytesOf(f);
  switch (desc.type) {
    case 'I':
      return readInt32(p);
    case 'D': {
      const std::int32_t j = dbdate::julianFromText(std::string_view(p, 8));
      // The value of a date is its day number, and a negative result, as for text that is no date,
      // becomes 0.
      return j < 0 ? 0 : j;
    }
    case 'L':
      return fieldTrue(f) ? 1 : 0;
    case 'N':
    case 'F': {
      const double v = parseDecimal(p, desc.len);
      // The range is tested before the cast, since converting a double that does not fit a long
      // long is undefined; 9.2e18 lies just under 2^63. The cast drops the fraction, so 12.75
      // gives 12 and -12.75 gives -12.
      if (v >= 9.2e18 || v <= -9.2e18) return 0;
      return static_cast<long long>(v);
    }
    case 'C':
      return parseInteger(p, desc.len);
    default:
      return 0;
  }
}

double fieldDouble(Field4* f) {
  const FieldDesc& desc = f->data->desc(f->index);
  const char* p = bytesOf(f);
  switch (desc.type) {
    case 'N':
    case 'F':
    case 'C':
      return parseDecimal(p, desc.len);
    case 'I':
    case 'D':
    case 'L':
      // Dates come out as day numbers and logicals as 1 or 0, by way of fieldLong.
      return static_cast<double>(fieldLong(f));
    default:
      return 0.0;
  }
}

bool fieldTrue(Field4* f) {
  const char c = bytesOf(f)[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

int assignMemo(Field4* f, const char* value, std::size_t len) {
  Data4* d = f->data;
  if (int rc = checkAssign(d)) return rc;
  const FieldDesc& desc = d->desc(f->index);
  if (!isMemoType(desc.type)) return assignText(f, value, len);
  // A null value empties the memo whatever len says. The reference in the record stays as it is
  // until writeMemos runs. memoLoaded is set as well, or the next loadMemo would replace the new
  // text with the stored one.
  f->memo.assign(value ? value : "", value ? len : 0);
  f->memoLoaded = true;
  f->memoChanged = true;
  touched(f);
  return 0;
}

int assignText(Field4* f, const char* value, std::size_t len) {
  Data4* d = f->data;
  const FieldDesc& desc = d->desc(f->index);
  if (isMemoType(desc.type)) return assignMemo(f, value, len);
  if (int rc = checkAssign(d)) return rc;
  if (!value) value = "", len = 0;
  char* p = bytesOf(f);
  switch (desc.type) {
    case 'N':
    case 'F': {
      char buf[32];
      // The number is laid out in buf first, so a value that is refused leaves the record's bytes
      // untouched.
      if (!alignRight(value, len, desc.len, buf)) return fail(d->c4, e4numeric);
      std::memcpy(p, buf, desc.len);
      break;
    }
    case 'L': {
      const char c = len ? value[0] : ' ';
      // Only the first character counts: "yes" stores T, "no" stores F, and "1" or an empty text
      // stores a blank.
      p[0] = (c == 'T' || c == 't' || c == 'Y' || c == 'y')   ? 'T'
             : (c == 'F' || c == 'f' || c == 'N' || c == 'n') ? 'F'
                                                              : ' ';
      break;
    }
    case 'I':
      writeInt32(p, static_cast<std::int32_t>(parseInteger(value, len)));
      break;
    default: {  // C and D: left-aligned, blank-padded, cut at the width
      const std::size_t n = len < desc.len ? len : desc.len;
      std::memcpy(p, value, n);
      // The rest of the width is overwritten too, so no tail of a longer earlier value remains:
      // "AB" in a field of five becomes "AB" and three blanks.
      std::memset(p + n, ' ', desc.len - n);
      break;
    }
  }
  touched(f);
  return 0;
}

int assignLong(Field4* f, long long value) {
  Data4* d = f->data;
  const FieldDesc& desc = d->desc(f->index);
  if (int rc = checkAssign(d)) return rc;
  char* p = bytesOf(f);
  switch (desc.type) {
    case 'N':
    case 'F':
    case 'C': {
      char buf[256];
      // Character fields get no decimals, while N and F use the decimals the field declares.
      if (!formatInteger(value, desc.len, desc.type == 'C' ? 0 : desc.dec, buf))
        return fail(d->c4, e4numeric);
      std::memcpy(p, buf, desc.len);
      break;
    }
    case 'I':
      if (value < INT32_MIN || value > INT32_MAX) return fail(d->c4, e4numeric);
      writeInt32(p, static_cast<std::int32_t>(value));
      break;
    case 'D': {
      // For a date the integer is a day number, and it must fit 32 bits before it is narrowed.
      if (value < INT32_MIN || value > INT32_MAX) return fail(d->c4, e4fieldType);
      dbdate::julianToText(static_cast<std::int32_t>(value), p);
      break;
    }
    case 'L':
      p[0] = value ? 'T' : 'F';
      break;
    default: {
      const std::string text = std::to_string(value);
      // Other types take the digits as text. The early return is right because assignMemo, or
      // assignText behind it, marks the handle itself.
      return assignMemo(f, text.data(), text.size());
    }
  }
  touched(f);
  return 0;
}

int assignDouble(Field4* f, double value) {
  Data4* d = f->data;
  const FieldDesc& desc = d->desc(f->index);
  if (desc.type != 'N' && desc.type != 'F') {
    if (desc.type == 'C') {
      if (int rc = checkAssign(d)) return rc;
      char buf[256];
      if (!formatDecimal(value, desc.len, 0, buf)) return fail(d->c4, e4numeric);
      std::memcpy(bytesOf(f), buf, desc.len);
      touched(f);
      return 0;
    }
    // The test value != value catches NaN, which passes both comparisons before it. The remaining
    // types then go through assignLong without their fraction, so 3.9 arrives as 3.
    if (value >= 9.2e18 || value <= -9.2e18 || value != value) return fail(d->c4, e4numeric);
    return assignLong(f, static_cast<long long>(value));
  }
  if (int rc = checkAssign(d)) return rc;
  char buf[32];
  if (!formatDecimal(value, desc.len, desc.dec, buf)) return fail(d->c4, e4numeric);
  std::memcpy(bytesOf(f), buf, desc.len);
  touched(f);
  return 0;
}

// Tries the cases in a fixed order: memos as text, fields of one shape as raw bytes, numbers as
// numbers, then the pairs that are refused, and last a copy through text. Later cases rely on the
// earlier ones having returned, so their order matters.
int assignField(Field4* to, Field4* from) {
  const FieldDesc& td = to->data->desc(to->index);
  const FieldDesc& fd = from->data->desc(from->index);
  if (isMemoType(td.type) || isMemoType(fd.type)) {
    unsigned len = 0;
    const char* text = memoStr(from, &len);
    // text points into the source field's own buffer, so it is copied before anything is assigned.
    // Blanks that pad a fixed-width source are cut below, while those of a memo are kept as
    // content.
    std::string copy(text, len);
    if (!isMemoType(fd.type))
      while (!copy.empty() && copy.back() == ' ') copy.pop_back();
    return isMemoType(td.type) ? assignMemo(to, copy.data(), copy.size())
                               : assignText(to, copy.data(), copy.size());
  }
  if (td.type == fd.type && td.len == fd.len && td.dec == fd.dec) {
    if (int rc = checkAssign(to->data)) return rc;
    // memmove, because both may be the same field of one handle.
    std::memmove(bytesOf(to), bytesOf(from), td.len);
    touched(to);
    return 0;
  }
  const bool numericTo = isNumericType(td.type) || td.type == 'I';
  const bool numericFrom = isNumericType(fd.type) || fd.type == 'I';
  if (numericTo && numericFrom) {
    // An integer target takes the integer path, with no detour through a double.
    if (td.type == 'I') return assignLong(to, fieldLong(from));
    return assignDouble(to, fieldDouble(from));
  }
  if (td.type == 'D' && fd.type != 'D' && fd.type != 'C') return fail(to->data->c4, e4fieldType);
  if (td.type == 'L' && fd.type != 'L' && fd.type != 'C') return fail(to->data->c4, e4fieldType);
  if (numericTo && (fd.type == 'D' || fd.type == 'L')) return fail(to->data->c4, e4fieldType);
  if (numericTo && fd.type == 'C') {
    const std::string text = fieldStr(from);
    // A blank character field is passed on as empty text instead of being read as a number.
    if (text.find_first_not_of(' ') == std::string::npos) return assignText(to, "", 0);
    if (td.type == 'I') return assignLong(to, fieldLong(from));
    return assignDouble(to, fieldDouble(from));
  }
  // Text images: trailing blanks of the source do not count against the width.
  std::string text = fieldStr(from);
  // Numbers stand at the right of their field, so the leading blanks go: "   42" arrives in a
  // character field as "42" at its left edge.
  if (td.type == 'C' && numericFrom) {
    const std::size_t b = text.find_first_not_of(' ');
    text = b == std::string::npos ? std::string() : text.substr(b);
  }
  if (!numericTo) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  return assignText(to, text.data(), text.size());
}

namespace {

// Neighbours of one type and width on both sides go over in one move, as
// the field-by-field copy would have put them; the rest field by field.
void planFieldCopy(Data4::FieldCopyPlan& plan, const Data4* to, const Data4* from, int first) {
  plan.steps.clear();
  const std::size_t n = std::min(to->fields.size(), from->fields.size());
  // first counts from 1, and anything lower means the first field: first = 3 starts at index 2.
  std::size_t j = first < 1 ? 0 : static_cast<std::size_t>(first - 1);
  while (j < n) {
    const FieldDesc& toFirst = to->desc(static_cast<int>(j));
    const FieldDesc& fromFirst = from->desc(static_cast<int>(j));
    std::size_t end = j;
    while (end < n) {
      const FieldDesc& td = to->desc(static_cast<int>(end));
      const FieldDesc& fd = from->desc(static_cast<int>(end));
      // The last test compares distances from the start of the run, so the two records may hold
      // the run at different offsets as long as its inner layout is the same.
      if (isMemoType(td.type) || isMemoType(fd.type) || td.type != fd.type || td.len != fd.len || td.dec != fd.dec ||
          td.offset - toFirst.offset != fd.offset - fromFirst.offset)
        break;
      ++end;
    }
    if (end == j) {
      // A length of 0 marks a field that assignFields must pass to assignField; a run of matching
      // fields carries its byte length instead.
      plan.steps.push_back({static_cast<std::uint32_t>(j), 0, 0, 0});
      ++j;
      continue;
    }
    const FieldDesc& last = to->desc(static_cast<int>(end - 1));
    // For fields of width 10, 8 and 5 at offsets 1, 11 and 19 the length is 19 + 5 - 1 = 23 bytes,
    // moved in one go.
    plan.steps.push_back({static_cast<std::uint32_t>(j), toFirst.offset, fromFirst.offset,
                          last.offset + last.len - toFirst.offset});
    j = end;
  }
  plan.from = from->handle;
  plan.first = first;
}

}  // namespace

int assignFields(Data4* to, Data4* from, int first) {
  // A handle's fields stay as they are while it is open, and its handle
  // value never names another: the plan holds while both do.
  Data4::FieldCopyPlan& plan = to->copyPlan;
  // A source whose handle is 0 cannot be told from another such source, so its plan is made anew
  // each time.
  if (plan.from != from->handle || plan.first != first || from->handle == 0) planFieldCopy(plan, to, from, first);
  for (const Data4::FieldCopyStep& step : plan.steps) {
    if (step.len == 0) {
      // The first failure ends the copy, and fields copied before it keep their new values in the
      // buffer.
      if (int rc = assignField(&to->fields[step.field], &from->fields[step.field])) return rc;
      continue;
    }
    if (int rc = checkAssign(to)) return rc;
    std::memmove(to->record.data() + step.toOffset, from->record.data() + step.fromOffset, step.len);
    to->changed = true;
  }
  return 0;
}

}  // namespace platform::engine
