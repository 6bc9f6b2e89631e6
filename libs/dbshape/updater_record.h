// The update program's name/value record that every export receives, and
// the one entry the library writes into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dbshape {

// The three address fields hold handles of the buffer registry
// (platform/buffers): the update program registers its key slots, value
// slots and version text with their sizes, so the library never writes past
// what the program owns.
struct UpdaterMacroRecord {
  std::uint8_t reserved0[12];   // the update program's
  std::int32_t keySlotSize;     // bytes from one key slot to the next
  std::int32_t valueSlotSize;   // bytes from one value slot to the next
  std::int32_t entryCount;      // slots in use
  std::uint32_t keySlots;       // buffer of key slot 0, 1, ...
  std::uint32_t valueSlots;     // buffer of value slot 0, 1, ...
  std::uint8_t reserved32[8];   // the update program's
  std::uint32_t versionText;    // buffer of a zero-ended text, or 0
};

static_assert(offsetof(UpdaterMacroRecord, keySlotSize) == 12);
static_assert(offsetof(UpdaterMacroRecord, valueSlotSize) == 16);
static_assert(offsetof(UpdaterMacroRecord, entryCount) == 20);
static_assert(offsetof(UpdaterMacroRecord, keySlots) == 24);
static_assert(offsetof(UpdaterMacroRecord, valueSlots) == 28);
static_assert(offsetof(UpdaterMacroRecord, reserved32) == 32);
static_assert(offsetof(UpdaterMacroRecord, versionText) == 40);
static_assert(sizeof(UpdaterMacroRecord) == 44);

inline constexpr const char* kResultName = "DBSHAPE_ERR";
// What a job that succeeded has to tell (see job_notices.h).
inline constexpr const char* kNoticeName = "DBSHAPE_NOTE";

// Stores value under "%" + name + "%": the first entry of that key (case
// counts) gets the value, else a new entry is added behind the others.
// Texts are cut to their slot size less one; when the registered slots hold
// no further entry nothing is added. False when nothing could be stored.
bool SetUpdateResultMacro(UpdaterMacroRecord& record, std::string_view name, std::string_view value);

// The record's version text (empty when there is none), read no further
// than its registered buffer.
std::string RecordVersionText(const UpdaterMacroRecord& record);

}  // namespace dbshape
