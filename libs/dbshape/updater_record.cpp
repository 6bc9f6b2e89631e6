/*
 * Keeps a table of fixed-size key and value slots that lives in registered buffers, and reads a
 * version text from a third one. The handles are looked up anew on each call, slot() turns an
 * index into a pointer only when the whole slot lies inside its buffer, and slotText() and put()
 * work on such pointers.
 */
#include "libs/dbshape/updater_record.h"

#include <cstring>

#include "platform/buffers/buffer_registry.h"

namespace dbshape {
namespace {

// Slot i of a registered buffer, or null when it does not lie wholly inside.
char* slot(const platform::RegisteredBuffer& buffer, std::int32_t slotSize, std::int32_t i) {
  // A positive slot size is what put() relies on when it takes one off for the closing zero.
  if (!buffer || slotSize <= 0 || i < 0) return nullptr;
  const std::size_t start = static_cast<std::size_t>(i) * static_cast<std::size_t>(slotSize);
  if (start + static_cast<std::size_t>(slotSize) > buffer.size) return nullptr;
  return buffer.data + start;
}

std::string_view slotText(const char* s, std::int32_t size) {
  const void* end = std::memchr(s, '\0', static_cast<std::size_t>(size));
  return {s, end ? static_cast<std::size_t>(static_cast<const char*>(end) - s) : static_cast<std::size_t>(size)};
}

void put(char* s, std::int32_t size, std::string_view text) {
  // With a slot of 8 bytes a text of 10 keeps its first 7, and the zero goes to index 7.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
  std::memcpy(s, text.data(), n);
  s[n] = '\0';
}

}  // namespace

bool SetUpdateResultMacro(UpdaterMacroRecord& record, std::string_view name, std::string_view value) {
  const std::string key = "%" + std::string(name) + "%";
  const platform::RegisteredBuffer keys = platform::lookupBuffer(record.keySlots);
  const platform::RegisteredBuffer values = platform::lookupBuffer(record.valueSlots);
  for (std::int32_t i = 0; i < record.entryCount; ++i) {
    const char* k = slot(keys, record.keySlotSize, i);
    if (!k) break;
    if (slotText(k, record.keySlotSize) == key) {
      char* v = slot(values, record.valueSlotSize, i);
      if (!v) return false;
      put(v, record.valueSlotSize, value);
      return true;
    }
  }
  // A negative count skips the search loop and is taken as an empty table, so the new entry goes
  // to slot 0.
  const std::int32_t n = record.entryCount < 0 ? 0 : record.entryCount;
  char* k = slot(keys, record.keySlotSize, n);
  char* v = slot(values, record.valueSlotSize, n);
  // Both slots are checked before either is written, so no key is stored without its value and the
  // count stays as it was.
  if (!k || !v) return false;
  put(k, record.keySlotSize, key);
  put(v, record.valueSlotSize, value);
  record.entryCount = n + 1;
  return true;
}

std::string RecordVersionText(const UpdaterMacroRecord& record) {
  const platform::RegisteredBuffer text = platform::lookupBuffer(record.versionText);
  if (!text || text.size == 0) return {};
  const void* end = std::memchr(text.data, '\0', text.size);
  return std::string(text.data, end ? static_cast<std::size_t>(static_cast<const char*>(end) - text.data) : text.size);
}

}  // namespace dbshape
