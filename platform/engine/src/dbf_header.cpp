/*
 * Turns the bytes at the front of a table file into a DbfHeader and back, without any file access
 * of its own. Reading takes the fixed part first, because its header and record lengths bound the
 * descriptors that follow; those are looked up in a mutex-guarded cache shared by the process and
 * parsed only on a miss. Writing expects field definitions that normaliseFieldDef has accepted,
 * and buildHeader then works out version, offsets and lengths in the struct before laying out the
 * bytes. Both directions count field offsets from 1, since byte 0 of a record is the deletion
 * flag.
 */
#include "platform/engine/src/dbf_header.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/mdx/mdx.h"

namespace platform::engine {

namespace {

// Low byte first, whatever the host's byte order or the pointer's alignment: 0x61 0x01 gives
// 0x0161, 353.
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const unsigned char* p) {
  // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not run
  // into the sign bit of an int.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// 0x84 is absent because parseFixedHeader has already changed it to 0x8B when it asks.
bool knownVersion(std::uint8_t v) {
  switch (v) {
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0x8E:
    case 0xCB:
    case 0xF5:
      return true;
    default:
      return false;
  }
}

// Looser than normaliseFieldDef: a file being opened may have lower case or punctuation in its
// names, which a new definition may not.
bool validName(const std::string& name) {
  if (name.empty() || name.size() > 10) return false;
  for (unsigned char c : name)
    if (c <= ' ' || c >= 0x7F) return false;
  return true;
}

// Width rules per type; dBASE IV limits.
bool validShape(char type, unsigned len, unsigned dec) {
  switch (type) {
    case 'C':
      return len >= 1 && len <= 254 && dec == 0;
    case 'N':
    case 'F':
      // Decimals need room for the point and one digit before it: length 5 with 3 decimals passes,
      // length 4 with 3 does not.
      return len >= 1 && len <= 20 && (dec == 0 || dec + 2 <= len);
    case 'D':
      return len == 8;
    case 'L':
      return len == 1;
    case 'M':
    case 'B':
    case 'G':
      return len == 10;
    // Accepted when reading a table only; normaliseFieldDef refuses this type.
    case 'I':
      return len == 4;
    default:
      return false;
  }
}

}  // namespace

bool DbfHeader::hasMemoFields() const {
  for (const FieldDesc& f : fields)
    if (isMemoType(f.type)) return true;
  return false;
}

int parseFixedHeader(const unsigned char* data, std::size_t size, DbfHeader& out) {
  // Comes before any access, as the reads below go up to data[29].
  if (size < kFixedHeader) return e4header;
  out.version = data[0];
  // Some tools mark a dBASE IV table with a memo file 0x84; its memo file is
  // the dBASE IV kind. It is handled as 0x8B; tables we create never carry 0x84.
  if (out.version == kVersionMemoOtherTools) out.version = kVersionMemo;
  if (!knownVersion(out.version)) return e4header;
  out.year = data[1];
  out.month = data[2];
  out.day = data[3];
  out.count = u32(data + 4);
  out.headerLen = u16(data + 8);
  out.recordLen = u16(data + 10);
  out.productionIndex = data[28];
  out.language = data[29];
  // The least a table can have is one descriptor and the terminator, 32 + 32 + 1 = 65 bytes, and a
  // record of the deletion flag plus one byte.
  if (out.headerLen < kFixedHeader + kDescriptorSize + 1 || out.recordLen < 2) return e4header;
  return 0;
}

namespace {

// The descriptors after the fixed header, up to the terminator.
int parseDescriptors(const unsigned char* data, DbfHeader& out);

// The field lists of the last few headers parsed, by their descriptor
// bytes and record length: a table opened again and again (every list and
// form opens its own) finds its fields without parsing them again. The
// bytes themselves are the key, so a changed header is parsed afresh.
class ParsedDescriptors {
 public:
  static ParsedDescriptors& instance() {
    static ParsedDescriptors* kept = new ParsedDescriptors();  // tables may open during exit
    return *kept;
  }

  bool find(std::string_view bytes, std::uint16_t recordLen, std::vector<FieldDesc>& out) {
    // Held while the fields are copied out, so that keep on another thread cannot erase the entry
    // meanwhile.
    std::lock_guard<std::mutex> guard(mutex_);
    for (const Entry& e : entries_)
      if (e.recordLen == recordLen && e.bytes == bytes) {
        out = e.fields;
        return true;
      }
    return false;
  }

  void keep(std::string_view bytes, std::uint16_t recordLen, const std::vector<FieldDesc>& fields) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Drops the entry kept longest ago; a find does not renew an entry's place.
    if (entries_.size() >= kKept) entries_.erase(entries_.begin());
    entries_.push_back({std::string(bytes), recordLen, fields});
  }

 private:
  struct Entry {
    std::string bytes;
    std::uint16_t recordLen;
    std::vector<FieldDesc> fields;
  };
  static constexpr std::size_t kKept = 32;
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace

int parseHeader(const unsigned char* data, std::size_t size, DbfHeader& out) {
  if (int rc = parseFixedHeader(data, size, out)) return rc;
  // parseDescriptors is given no size and relies on headerLen as its bound, so that many bytes
  // must be present.
  if (size < out.headerLen) return e4header;
  if (out.headerLen <= kFixedHeader) return e4header;
  const std::string_view descriptors(reinterpret_cast<const char*>(data) + kFixedHeader,
                                     out.headerLen - kFixedHeader);
  if (ParsedDescriptors::instance().find(descriptors, out.recordLen, out.fields)) return 0;
  // A header that fails is not kept, and out.fields may then hold the fields read before the
  // failure.
  if (int rc = parseDescriptors(data, out)) return rc;
  ParsedDescriptors::instance().keep(descriptors, out.recordLen, out.fields);
  return 0;
}

namespace {

int parseDescriptors(const unsigned char* data, DbfHeader& out) {
  out.fields.clear();
  // At most one field per descriptor the header has room for: one allocation.
  out.fields.reserve((out.headerLen - kFixedHeader) / kDescriptorSize);
  std::uint32_t offset = 1;
  std::size_t pos = kFixedHeader;
  for (;;) {
    // The order of the checks matters: the position is inside the header before its byte is read,
    // and the terminator is tried before a whole descriptor is asked for. With two fields and
    // headerLen 97, the terminator at 96 ends the loop although no descriptor would fit there.
    if (pos >= out.headerLen) return e4header;  // no terminator inside the header
    if (data[pos] == static_cast<unsigned char>(kHeaderEnd)) break;
    if (pos + kDescriptorSize > out.headerLen) return e4header;
    const unsigned char* d = data + pos;
    FieldDesc f;
    std::size_t n = 0;
    while (n < 11 && d[n] != 0) ++n;
    // The name has 11 bytes including its NUL, so 11 without one is an error.
    if (n == 11) return e4fieldDesc;
    f.name.assign(reinterpret_cast<const char*>(d), n);
    f.type = static_cast<char>(d[11]);
    f.len = d[16];
    f.dec = d[17];
    if (!validName(f.name) || !validShape(f.type, f.len, f.dec)) return e4fieldDesc;
    f.offset = offset;
    offset += f.len;
    // The offset is now one past this field. With recordLen 11, fields of 6 and 4 bytes reach 7
    // and 11 and fit; one more byte would not. A record longer than its fields is accepted.
    if (offset > out.recordLen) return e4fieldDesc;
    out.fields.push_back(std::move(f));
    pos += kDescriptorSize;
  }
  if (out.fields.empty()) return e4fieldDesc;
  return 0;
}

}  // namespace

int normaliseFieldDef(FieldDesc& f) {
  // Plain ASCII arithmetic, independent of the locale. The definition is changed in place even
  // when it is refused below.
  for (char& c : f.name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 'a' + 'A');
  if (f.name.empty() || f.name.size() > 10) return e4fieldDef;
  if (!(f.name[0] >= 'A' && f.name[0] <= 'Z')) return e4fieldDef;
  for (char c : f.name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return e4fieldDef;
  switch (f.type) {
    // Widths given for the fixed-size types are overwritten, not checked; C, N and F keep theirs
    // and must pass validShape.
    case 'D':
      f.len = 8;
      f.dec = 0;
      break;
    case 'L':
      f.len = 1;
      f.dec = 0;
      break;
    case 'M':
    case 'B':
    case 'G':
      f.len = 10;
      f.dec = 0;
      break;
    case 'C':
    case 'N':
    case 'F':
      break;
    default:
      return e4fieldDef;
  }
  return validShape(f.type, f.len, f.dec) ? 0 : e4fieldDef;
}

void stampToday(DbfHeader& header) {
  std::uint8_t date[3];
  mdx::headerDateToday(date);
  header.year = date[0];
  header.month = date[1];
  header.day = date[2];
}

void encodeDateAndCount(const DbfHeader& h, unsigned char out[7]) {
  out[0] = h.year;
  out[1] = h.month;
  out[2] = h.day;
  // Low byte first, as u32 reads it: 300 is written as 0x2C 0x01 0x00 0x00.
  for (int i = 0; i < 4; ++i) out[3 + i] = static_cast<unsigned char>(h.count >> (8 * i));
}

std::string buildHeader(DbfHeader& h) {
  // The version follows from the fields alone and replaces whatever the struct held.
  h.version = h.hasMemoFields() ? kVersionMemo : kVersionPlain;
  h.headerLen = static_cast<std::uint16_t>(kFixedHeader + kDescriptorSize * h.fields.size() + 1);
  std::uint32_t offset = 1;
  // Fields of 10 and 5 bytes get offsets 1 and 11, and the record length comes to 16.
  for (FieldDesc& f : h.fields) {
    f.offset = offset;
    offset += f.len;
  }
  h.recordLen = static_cast<std::uint16_t>(offset);
  // Starting from zeros gives unset bytes their value and each name the NUL that parseDescriptors
  // looks for.
  std::string out(h.headerLen, '\0');
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  p[0] = h.version;
  encodeDateAndCount(h, p + 1);
  p[8] = static_cast<unsigned char>(h.headerLen);
  p[9] = static_cast<unsigned char>(h.headerLen >> 8);
  p[10] = static_cast<unsigned char>(h.recordLen);
  p[11] = static_cast<unsigned char>(h.recordLen >> 8);
  p[28] = h.productionIndex;
  p[29] = h.language;
  std::size_t pos = kFixedHeader;
  for (const FieldDesc& f : h.fields) {
    // Names must be at most 10 bytes, or the type written at 11 would overwrite the end of the
    // name and its NUL.
    std::memcpy(p + pos, f.name.data(), f.name.size());
    p[pos + 11] = static_cast<unsigned char>(f.type);
    // One byte is enough, as validShape allows no length above 254.
    p[pos + 16] = static_cast<unsigned char>(f.len);
    p[pos + 17] = f.dec;
    pos += kDescriptorSize;
  }
  p[pos] = static_cast<unsigned char>(kHeaderEnd);
  return out;
}

}  // namespace platform::engine
