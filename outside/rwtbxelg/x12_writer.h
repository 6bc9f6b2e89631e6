// An ANSI X12 interchange built in memory: ISA, one functional group per
// version, transactions with their segment counts, and the closing trailers.
// Separators are '*' between elements, ':' inside composites, '~' after each
// segment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rwtbxelg {

inline constexpr char kElementSeparator = '*';
inline constexpr char kComponentSeparator = ':';
inline constexpr char kSegmentTerminator = '~';
inline constexpr char kRepetitionSeparator = '^';

// True when the text holds a character that would end an element early: a
// separator, or a line break or other control character (a reader takes a
// line break as the end of a segment).
bool HoldsSeparator(std::string_view text);

// The 5010 guide of a 270 ("005010X279A1") or the 4010 one ("004010X092A1").
const char* Guide270(bool ansi5010);

struct InterchangeParties {
  std::string senderQualifier = "ZZ", senderId;
  std::string receiverQualifier = "ZZ", receiverId;
  std::string groupSender, groupReceiver;
  bool test = false;
};

class X12Interchange {
 public:
  // date "CCYYMMDD", time "HHMM".
  X12Interchange(InterchangeParties parties, std::int32_t controlNumber, std::string date, std::string time);

  // A group is opened when a transaction of another version starts.
  void BeginTransaction(bool ansi5010, std::string_view bhtReference);
  // Elements after the segment ID; trailing empty ones are dropped.
  void Segment(std::string_view id, const std::vector<std::string>& elements);
  void EndTransaction();

  // The whole interchange; every open transaction and group is closed.
  std::string Finish();

  int TransactionCount() const { return transactionsTotal_; }

 private:
  void closeGroup();
  std::string groupControl() const;

  InterchangeParties parties_;
  std::int32_t control_;
  std::string date_, time_;
  std::string body_;
  bool inGroup_ = false, inTransaction_ = false, group5010_ = false, any4010_ = false;
  int groupCount_ = 0, groupTransactions_ = 0, transactionsTotal_ = 0, segments_ = 0;
};

// A composite of components, trailing empty ones dropped.
std::string Composite(const std::vector<std::string>& components);

}  // namespace rwtbxelg
