// ANSI X12 interchanges built in memory: ISA, one functional group per
// version, transactions with their segment counts, and the closing trailers.
// An interchange holds one version, its envelope that version's (a receiver
// rejects a 5010 group under a 4010 ISA): transactions of another version
// start the next interchange of the file, under a control number of its own.
// Separators are '*' between elements, ':' inside composites, '~' after each
// segment.
#pragma once

#include <cstdint>
#include <functional>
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
  // The control number of each further interchange; 0 when none is to be had.
  using ControlSource = std::function<std::int32_t()>;

  // date "CCYYMMDD", time "HHMM". controlNumber is the first interchange's.
  X12Interchange(InterchangeParties parties, std::int32_t controlNumber, std::string date, std::string time,
                 ControlSource nextControl = {});

  // A group is opened when a transaction of another version starts, and
  // with it a new interchange. False when that interchange has no control
  // number: nothing is written then.
  bool BeginTransaction(bool ansi5010, std::string_view bhtReference);
  // Elements after the segment ID; trailing empty ones are dropped.
  void Segment(std::string_view id, const std::vector<std::string>& elements);
  void EndTransaction();

  // The whole file, one interchange after the other; every open
  // transaction, group and interchange is closed.
  std::string Finish();

  int TransactionCount() const { return transactionsTotal_; }

 private:
  void closeGroup();
  void closeInterchange();
  std::string groupControl() const;

  InterchangeParties parties_;
  std::int32_t control_;
  std::string date_, time_;
  ControlSource nextControl_;
  std::string finished_;  // the interchanges closed so far
  std::string body_;      // the groups of the open interchange
  bool inGroup_ = false, inTransaction_ = false, group5010_ = false, interchange5010_ = false;
  int groupCount_ = 0, groupTransactions_ = 0, transactionsTotal_ = 0, segments_ = 0;
};

// A composite of components, trailing empty ones dropped.
std::string Composite(const std::vector<std::string>& components);

}  // namespace rwtbxelg
