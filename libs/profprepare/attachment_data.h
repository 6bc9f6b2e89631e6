// The specialty attachments of a professional claim's lines: which line's
// attachment rows hold the data of a kind (line level, or claim level by the
// trigger file), and the attachment data read per kind from BSATTACH and, for
// the certificate of medical necessity, BSATTCHD.
#pragma once

#include <array>
#include <span>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/prepcore/bound_table.h"
#include "libs/profprepare/claim_data.h"
#include "libs/profprepare/stored_runs.h"
#include "libs/profprepare/professional_options.h"

namespace profprepare {

enum AttachmentKind {
  kAttAmbulance = 0, kAttClia, kAttPodiatry, kAttChiropractic, kAttMammography, kAttEpo, kAttTherapy, kAttFlu,
  kAttCataract, kAttHospice, kAttCarePlan, kAttDental, kAttVision, kAttCmn
};

// The line flag field of each kind ("" for care plan oversight).
const char* AttachmentFlagField(int kind);

struct AttachmentValue {
  std::string Text;   // dates as 8 characters or blanks, memos laid out in their fields
  double Number = 0;  // integers and floating-point fields
};

// A kind's values by field name, in the order of the names: one block for
// a part instead of a node per field (a line's part is read whole and
// dropped with the line). A key is a view of a name that lives as long as
// the program: the kinds' own names, or one kept for operator[].
class AttachmentFields {
 public:
  using Entry = std::pair<std::string_view, AttachmentValue>;

  const AttachmentValue* find(std::string_view name) const;
  // find of a literal name: its entry is looked at first where the name was
  // found last, in any part (a kind's parts hold their names in one order),
  // with no call.
  template <prepcore::FieldLiteral F>
  const AttachmentValue* find() const {
    if (entries_.empty()) return nullptr;
    static std::atomic<std::size_t> last{0};
    const std::size_t at = last.load(std::memory_order_relaxed);
    if (at < entries_.size() && holds<F>(entries_[at].first)) return &entries_[at].second;
    return findKeeping(F.view(), last);
  }
  // The value under `name`, added in its place when missing.
  AttachmentValue& operator[](std::string_view name);
  // A read of a part fills the entries again in the order of its names,
  // `filled` counting them from 0: the value under `name` (which sorts
  // after the names filled and lives as long as the program), the entry's
  // own when it holds that name already; a repeated last name has its
  // value given again instead. Its number is 0; its text is left as it
  // was, for the caller to set (most read the same as before). Cut(filled)
  // then drops the rest.
  AttachmentValue& RefillInOrder(std::size_t& filled, std::string_view name) {
    // Mostly the entry in place holds the very name: no call for it.
    if (filled < entries_.size() && entries_[filled].first.data() == name.data() &&
        entries_[filled].first.size() == name.size()) {
      AttachmentValue& value = entries_[filled++].second;
      value.Number = 0;
      return value;
    }
    return refillInOrder(filled, name);
  }
  void Cut(std::size_t filled);
  // RefillInOrder of every name of `names` (a list that lives as long as
  // the program), then Cut: the entries, one for each name in its order.
  // Filled from the same list the last time, they hold its names still and
  // only their numbers are set to 0.
  std::span<Entry> RefillAll(std::span<const std::string_view> names);
  // Whether the entries are those of the last RefillAll from `names`, one
  // for each name in its order.
  bool HoldsAll(std::span<const std::string_view> names) const {
    return refilledFrom_ == names.data() && entries_.size() == names.size();
  }
  // Whether the entries are still those the last RefillAll gave (no name
  // added or dropped since, nothing cleared).
  bool Refilled() const { return refilledFrom_ != nullptr; }
  // The value of the entry at `index` (below size()), to be read anew.
  AttachmentValue& ValueAt(std::size_t index) { return entries_[index].second; }
  void clear() {
    entries_.clear();
    refilledFrom_ = nullptr;
  }
  void reserve(std::size_t count) { entries_.reserve(count); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  // Whether `held` is the literal: a name of 4 to 16 bytes as two words,
  // compared with the literal's own, made while compiling.
  template <prepcore::FieldLiteral F>
  [[gnu::always_inline]] static bool holds(std::string_view held) {
    constexpr std::string_view name = F.view();
    if (held.size() != name.size()) return false;
    constexpr std::size_t width = name.size() >= 8 ? 8 : 4;
    if constexpr (std::endian::native != std::endian::little || name.size() < 4 || name.size() > 16) {
      return held == name;
    } else {
      using Word = std::conditional_t<width == 8, std::uint64_t, std::uint32_t>;
      constexpr auto wordAt = [](std::size_t from) {
        Word word = 0;
        for (std::size_t i = 0; i < width; ++i)
          word |= static_cast<Word>(static_cast<unsigned char>(F.text[from + i])) << (8 * i);
        return word;
      };
      constexpr Word first = wordAt(0), last = wordAt(name.size() - width);
      Word x, y;
      std::memcpy(&x, held.data(), width);
      std::memcpy(&y, held.data() + name.size() - width, width);
      return ((x ^ first) | (y ^ last)) == 0;
    }
  }
  std::vector<Entry>::const_iterator lowerBound(std::string_view name) const;
  const AttachmentValue* findKeeping(std::string_view name, std::atomic<std::size_t>& last) const;
  AttachmentValue& refillInOrder(std::size_t& filled, std::string_view name);
  // `name` in storage that lives as long as the program.
  static std::string_view keptName(std::string_view name);
  std::vector<Entry> entries_;
  // The list the entries were last refilled from, while they hold its names.
  const std::string_view* refilledFrom_ = nullptr;
};

// One kind's fields by field name. The derived values are kept under the
// name of their first source: the patient count under "A_PATCNT", the trip
// and stretcher reasons under "A_TRIPDSC" and "A_STRCDSC", the chiropractic
// description under "A_CHIRDSC", the narratives under their memo's name.
struct AttachmentPart {
  bool Read = false;
  AttachmentFields Fields;
  // The fields the part was last read by (their binding counted) and the
  // stored bytes they read: a row of the same bytes reads the same, and is
  // not read again. Lines and claims mostly repeat their attachments.
  struct Source {
    const void* fields = nullptr;
    std::uint64_t binding = 0;
    std::string bytes;
    // The read whose values the part holds, counted on the thread; a row
    // of the same bytes keeps it (0: none). A record built from the part
    // is the same while this is and Fields.Refilled().
    std::uint64_t read = 0;
  };
  Source ReadFrom;

  // Most kinds are absent from a line, their parts empty: asked without a
  // call.
  const std::string& Text(std::string_view field) const { return Fields.empty() ? kNoText : textOf(field); }
  double Number(std::string_view field) const { return Fields.empty() ? 0.0 : numberOf(field); }
  // The same by a literal name, found without a call.
  template <prepcore::FieldLiteral F>
  const std::string& Text() const {
    const AttachmentValue* found = Fields.find<F>();
    return found != nullptr ? found->Text : kNoText;
  }
  template <prepcore::FieldLiteral F>
  double Number() const {
    const AttachmentValue* found = Fields.find<F>();
    return found != nullptr ? found->Number : 0.0;
  }

 private:
  static const std::string kNoText;
  const std::string& textOf(std::string_view field) const;
  double numberOf(std::string_view field) const;
};

struct TAttachmentData {
  std::array<AttachmentPart, kAttachmentKinds> Parts;
  AttachmentPart& operator[](int kind) { return Parts[static_cast<std::size_t>(kind)]; }
  const AttachmentPart& operator[](int kind) const { return Parts[static_cast<std::size_t>(kind)]; }
};

class ClaimAttachments {
 public:
  ClaimAttachments(const PreparedClaim& claim, const AttachmentTriggers& triggers, const prepcore::BoundTable& attach,
                   const prepcore::BoundTable& dme, std::string_view lob)
      : claim_(claim), triggers_(triggers), attach_(attach), dme_(dme), lob_(lob) {}

  int FindClaimAttachmentLine(int kind, int wantedLine) const;
  int FindLineAttachmentLine(int kind, int line) const;
  int GetAttachmentLine(int kind, int line) const;
  // GetAttachmentLine of every kind for line `line` (1 to kMaxClaimLines):
  // a line's writers ask of a dozen kinds, and most are neither flagged on
  // the line nor claim-level.
  void GetAttachmentLines(int line, std::array<int, kAttachmentKinds>& lines) const;
  // The same for the kinds of `kinds` (bit k for kind k), the others 0; a
  // claim-level kind's line by the triggers is kept in `claimLevel` (-1:
  // not found yet) for the claim's other lines.
  void GetAttachmentLines(int line, std::uint32_t kinds, std::array<int, kAttachmentKinds>& claimLevel,
                          std::array<int, kAttachmentKinds>& lines) const;
  // The kinds flagged on line `line` (bit k for kind k; none for no line).
  // A kind flagged neither on the line nor on line 1 has no attachment
  // there.
  std::uint32_t FlaggedKinds(int line) const;
  bool AnyLineHasAttachmentKind(int kind) const;
  // Kind -1 every part, 13 the certificate only, another kind its own part.
  bool LoadAttachmentData(int line, int kind, TAttachmentData& data) const;

 private:
  bool lineIncluded(int kind, const TLineInfo& line) const;

  const PreparedClaim& claim_;
  const AttachmentTriggers& triggers_;
  const prepcore::BoundTable& attach_;
  const prepcore::BoundTable& dme_;
  // The caller's text, which outlives the object: a record scope asks for
  // one per attachment it looks at.
  std::string_view lob_;
};

}  // namespace profprepare
