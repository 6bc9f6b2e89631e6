// The flat file of a prepare run. A record is built field by field at its
// positions (FlatRecord); the writer ends it with CR LF, holds the records
// of the row in hand (the claim and the section and batch records its
// breaks wrote) in memory until the row is complete, and cleans the bytes
// as they go out (characters below 32 and above 126 become blanks, a to z
// become upper case). A record with a value that does not fit refuses the
// whole row: nothing of it reaches the file.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/flatfile/field_digits.h"
#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "libs/prepcore/serial_numbers.h"
#include "platform/safefile/safe_file.h"

namespace prepcore {

// "Value too large for record FA0 position 71: 123456.78." (the value
// left out when unknown).
class ValueTooLarge : public std::runtime_error {
 public:
  ValueTooLarge(std::string_view recordId, int position, std::string_view value = {});
  const std::string& RecordId() const { return recordId_; }
  int Position() const { return position_; }
  const std::string& Value() const { return value_; }

 private:
  std::string recordId_;
  int position_;
  std::string value_;
};

// A failed create or write of the output file.
class FlatFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FlatFileWriter;
class WriteBehind;

class FlatRecord {
 public:
  // The longest record of either output kind fits a buffer without growing.
  static constexpr std::size_t kBufferSize = 1024;

  // The record ID fills the first positions ("FA0", "AA101"). A new
  // buffer has room for an ID of the usual size without a look.
  // Built at each record's place in the code: the ID's size is a constant
  // there, and a record made in a row takes the room lent without a call.
  [[gnu::always_inline]] explicit FlatRecord(std::string_view recordId)
      : idSize_(static_cast<std::uint32_t>(recordId.size())) {
    acquireInPlace();
    if (recordId.size() <= kBufferSize) {
      copyIn(data_, recordId.data(), recordId.size());
      end_ = data_ + recordId.size();
    } else {
      Text(recordId, static_cast<int>(recordId.size()));
    }
  }
  FlatRecord(const FlatRecord& other);
  FlatRecord(FlatRecord&& other) noexcept
      : data_(other.data_), end_(other.end_), limit_(other.limit_),
        overflowPosition_(other.overflowPosition_), idSize_(other.idSize_), lender_(other.lender_) {
    if (overflowPosition_ != 0) [[unlikely]]
      copyOverflowValue(other);
    other.data_ = other.end_ = other.limit_ = nullptr;
    other.overflowPosition_ = 0;
    other.idSize_ = 0;
    other.lender_ = nullptr;
    if (lender_ != nullptr) lentMoved(&other);
  }
  FlatRecord& operator=(const FlatRecord& other);
  FlatRecord& operator=(FlatRecord&& other) noexcept;
  // A record's buffer goes back to the thread's spare buffers.
  ~FlatRecord() {
    if (data_ != nullptr) giveBack();
  }

  // A text at its width: cut, or filled with blanks (already there). A
  // record takes hundreds of them: no call for each.
  [[gnu::always_inline]] FlatRecord& Text(std::string_view value, int width) {
    if (width <= 0) return *this;
    const auto w = static_cast<std::size_t>(width);
    room(w);
    // Held apart from the member: the bytes stored could be any object's.
    char* const field = end_;
    copyIn(field, value.data(), value.size() < w ? value.size() : w);
    end_ = field + w;
    return *this;
  }
  // A run of texts, each as Text writes it. The run's room is found once
  // and its end kept in hand: a store through a field's bytes could be to
  // the record itself, so each Text reads its ends again.
  struct TextField {
    std::string_view value;
    int width;
  };
  template <std::size_t N>
  [[gnu::always_inline]] FlatRecord& Texts(const TextField (&fields)[N]) {
    return texts(fields, std::make_index_sequence<N>());
  }
  // A formatted number at its width; a value that does not fit (or a text
  // of another width) marks the record at this field's position.
  // Taken hundreds of times a claim: no call for each.
  [[gnu::always_inline]] FlatRecord& Number(const common::flatfile::FieldText& value, int width) {
    const bool sameWidth = width >= 0 && value.text.size() == static_cast<std::size_t>(width);
    if ((!value.fits || !sameWidth) && overflowPosition_ == 0) [[unlikely]]
      markOverflow(NextPosition(), {});  // a cut text would show a wrong value
    return Text(value.text, width);
  }
  // FormatAnsiSignedValue(digits, decimals, value, signLast) at its
  // digits + decimals positions, as Number takes it: the digits of an exact
  // value that fits go straight into the record.
  // Most amounts of a claim are none: their zeros (a minus zero's as well)
  // go in without a call, and at a constant width in a store or two.
  [[gnu::always_inline]] FlatRecord& Decimal(int digits, int decimals, double value, bool signLast) {
    if (value == 0 && digits >= 1 && decimals >= 1 && decimals <= 4) {
      zeros(static_cast<std::size_t>(digits + decimals));
      return *this;
    }
    return decimal(digits, decimals, value, signLast);
  }
  // The same text where a value that does not fit keeps its last digits
  // (the record is not marked).
  [[gnu::always_inline]] FlatRecord& CutDecimal(int digits, int decimals, double value, bool signLast) {
    if (value == 0 && digits >= 1 && decimals >= 1 && decimals <= 4) {
      zeros(static_cast<std::size_t>(digits + decimals));
      return *this;
    }
    return cutDecimal(digits, decimals, value, signLast);
  }
  // FormatAnsiSignedInteger(value, width, signLast) at its width, the same way.
  [[gnu::always_inline]] FlatRecord& Integer(std::int64_t value, int width, bool signLast) {
    if (value == 0 && width >= 1) {
      zeros(static_cast<std::size_t>(width));
      return *this;
    }
    return integer(value, width, signLast);
  }
  // FormatOverpunchedAmount(width, value, rules) at its width + 2
  // positions, and FormatOverpunchedInteger(value, width, rules) at its
  // width, as Number takes them: an exact value that fits has its digits
  // written straight in, signed by the rules.
  FlatRecord& Overpunched(int width, double value, const common::flatfile::NumericSignRules& rules);
  FlatRecord& Overpunched(long long value, int width, const common::flatfile::NumericSignRules& rules);
  // ZeroFillNumericText(text, width) at its width, as Number takes it: plain
  // digits go straight in.
  FlatRecord& ZeroFilledText(std::string_view text, int width);
  // A record sequence or line number: the last `width` digits of a count,
  // zero-filled, as the file's counters keep them.
  [[gnu::always_inline]] FlatRecord& Counter(std::uint64_t count, int width) {
    if (width > 0) {
      room(static_cast<std::size_t>(width));
      common::flatfile::PutZeroFilledDigits(end_, count, width);
      end_ += width;
    }
    return *this;
  }
  // Blanks.
  [[gnu::always_inline]] FlatRecord& Blank(int width) {
    if (width > 0) {
      room(static_cast<std::size_t>(width));
      end_ += width;
    }
    return *this;
  }

  // The 1-based position the next field starts at.
  int NextPosition() const { return static_cast<int>(size()) + 1; }
  // The record ID, from the record's first positions.
  std::string RecordId() const { return std::string(data_, idSize_); }
  // The record's text as built: a copy, and a view valid until the record
  // changes or, for a record built in a row's room, until a file takes a
  // record or ends a row (the text moves to a buffer of its own).
  std::string text() const { return std::string(View()); }
  std::string_view View() const { return {data_, size()}; }
  // 0 when every value fits, else the position of the first that does not.
  int OverflowPosition() const { return overflowPosition_; }
  // That value as text (at most kOverflowValueSize characters); empty when
  // every value fits.
  std::string_view OverflowValue() const {
    return overflowPosition_ != 0 ? std::string_view(overflowValue_, overflowValueSize_) : std::string_view();
  }
  static constexpr std::size_t kOverflowValueSize = 24;
  // Whether a byte of the text is one the file does not take as it stands
  // (unprintable, lower case); most records have none.
  bool NeedsCleaning() const;

  // Copies a value's bytes. Most values are a few bytes: two overlapping
  // words instead of a call. For buffers built like a record's.
  [[gnu::always_inline]] static void copyIn(char* to, const char* from, std::size_t n) {
    if (n > 16) {
      std::memcpy(to, from, n);
    } else if (n >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n != 0) {
      // One to three bytes: the first, the middle and the last, some twice.
      const char first = from[0], middle = from[n / 2], last = from[n - 1];
      to[0] = first;
      to[n / 2] = middle;
      to[n - 1] = last;
    }
  }

 private:
  // Field by field in the code, so that constant widths stay constants.
  template <std::size_t N, std::size_t... I>
  [[gnu::always_inline]] FlatRecord& texts(const TextField (&fields)[N], std::index_sequence<I...>) {
    room((widthOf(fields[I]) + ...));
    char* at = end_;
    (put(at, fields[I]), ...);
    end_ = at;
    return *this;
  }
  [[gnu::always_inline]] static std::size_t widthOf(const TextField& f) {
    return f.width > 0 ? static_cast<std::size_t>(f.width) : 0;
  }
  [[gnu::always_inline]] static void put(char*& at, const TextField& f) {
    const std::size_t w = widthOf(f);
    copyIn(at, f.value.data(), f.value.size() < w ? f.value.size() : w);
    at += w;
  }
  // Room for `width` more positions.
  [[gnu::always_inline]] void room(std::size_t width) {
    if (static_cast<std::size_t>(limit_ - end_) < width) grow(width);
  }
  void grow(std::size_t width);
  // A blank buffer of kBufferSize bytes: the room a file's row lends, or a
  // spare one.
  void acquire();
  // The same, the room in hand taken in place.
  [[gnu::always_inline]] inline void acquireInPlace();
  // The file that lent the buffer learns where the record now is.
  void lentMoved(const FlatRecord* from);
  std::size_t size() const { return static_cast<std::size_t>(end_ - data_); }
  // The buffer back to the thread's spare ones, or to the heap.
  void giveBack();
  // The digits of `magnitude` zero-filled at `width` positions, a minus in
  // front or the last digit signed; false (nothing written) when they do
  // not fit.
  bool digits(std::uint64_t magnitude, int minimum, int width, bool minus, bool signLast);
  // Decimal's digits when the value is exact and fits; false (nothing
  // written) otherwise.
  bool exactDecimal(int digits, int decimals, double value, bool signLast);
  FlatRecord& decimal(int digits, int decimals, double value, bool signLast);
  FlatRecord& cutDecimal(int digits, int decimals, double value, bool signLast);
  FlatRecord& integer(std::int64_t value, int width, bool signLast);
  // `width` zeros at the end; where they start. A word at a time, the last
  // one overlapping: fields are a few positions, and a call to fill them
  // costs more than the stores.
  [[gnu::always_inline]] char* zeros(std::size_t width) {
    room(width);
    char* const field = end_;
    constexpr std::uint64_t kZeros = 0x3030303030303030ull;
    if (width >= 8) {
      for (std::size_t i = 0; i + 8 <= width; i += 8) std::memcpy(field + i, &kZeros, 8);
      std::memcpy(field + width - 8, &kZeros, 8);
    } else if (width >= 4) {
      std::memcpy(field, &kZeros, 4);
      std::memcpy(field + width - 4, &kZeros, 4);
    } else if (width >= 2) {
      std::memcpy(field, &kZeros, 2);
      std::memcpy(field + width - 2, &kZeros, 2);
    } else if (width == 1) {
      field[0] = '0';
    }
    end_ = field + width;
    return field;
  }

  // The text from data_ to end_, then blanks to limit_: a field takes its
  // positions by moving the end, and a value is copied over the blanks
  // already there. No buffer (moved from) until a field needs one.
  // A record the file copied from the room it lent it reads its text where
  // the file took it, with no room after it (a field more moves it to a
  // buffer of its own), until the file needs those bytes: that changes
  // where the text lies, not the record.
  mutable char* data_ = nullptr;
  mutable char* end_ = nullptr;
  mutable char* limit_ = nullptr;
  int overflowPosition_ = 0;
  std::uint32_t idSize_ = 0;
  // Read only while overflowPosition_ is set: no record pays for it else.
  std::uint8_t overflowValueSize_ = 0;
  char overflowValue_[kOverflowValueSize];
  [[gnu::cold]] void markOverflow(int position, std::string_view value);
  void copyOverflowValue(const FlatRecord& other);
  // Set when the buffer is the room at the end of a file's row in hand:
  // the record is built where the file takes it, and written without a copy;
  // and while the record reads its text where the file took it.
  mutable FlatFileWriter* lender_ = nullptr;

  friend class FlatFileWriter;
};

// The record as it goes into the file, without its line end.
std::string CleanFlatRecordText(std::string_view text);

class FlatFileWriter {
 public:
  FlatFileWriter();
  FlatFileWriter(const FlatFileWriter&) = delete;
  FlatFileWriter& operator=(const FlatFileWriter&) = delete;
  ~FlatFileWriter();

  // Starts the file; it replaces an earlier one at Close. The partial
  // output a killed run left for the same name goes first. Throws
  // FlatFileError.
  void Create(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // Throws ValueTooLarge for a record with a value that does not fit, and
  // FlatFileError when a record outside a row cannot be written.
  void WriteFlatRecord(const FlatRecord& record);
  // The same for a record that is done with: it is left empty (a refused
  // record keeps its text). A record built in the room the file lent it is
  // taken where it lies.
  void WriteFlatRecord(FlatRecord&& record);

  // Records written between BeginRow and CommitRow stay in memory;
  // DiscardRow drops them. In a row, a record made on this thread may be
  // lent the room after them to be built in (LendRoomInRows). Committed
  // rows are written in large pieces, the last at Close; a failed write of
  // them throws at a later CommitRow or makes Close report the file
  // incomplete.
  void BeginRow();
  // Whether a row lends its room (it does unless told otherwise), kept
  // from file to file. A record built there is taken where it lies, moved
  // in or copied: a copied one goes on reading its text where the file
  // took it.
  void LendRoomInRows(bool lend) { lendsRoom_ = lend; }
  void CommitRow();  // throws FlatFileError
  void DiscardRow();
  bool InRow() const { return inRow_; }

  // Closes the file and puts it in place; with `remove` it is dropped and
  // an earlier file of that name deleted. False when the file could not be
  // completed.
  bool Close(bool remove);

 private:
  // Writes the pending bytes: here, after what is queued, or (wait false)
  // on the writing thread.
  void writeOut(bool wait);
  // Whether the room after the pending bytes is blank for a record and its
  // line end, and no record has it: then a record may be built there.
  [[gnu::always_inline]] bool roomIsReady() const {
    return lent_ == nullptr && blankEnd_ >= pendingSize_ + FlatRecord::kBufferSize + 2;
  }
  void throwIfWriteFailed();
  void flushPending(bool wait = true);
  // Room for a record of `size` bytes and its line end; where it goes.
  char* pendingRoom(std::size_t size);
  void growPending(std::size_t end);
  void recordWritten(char* to, std::size_t size);
  [[noreturn, gnu::noinline, gnu::cold]] static void refuse(const FlatRecord& record);
  [[gnu::noinline]] void growLineEnds();
  // Cleans the pending bytes from finishedTo_ and puts in their line ends.
  void finishPending();
  // A record of a buffer of its own: copied in, the buffer left blank.
  [[gnu::noinline]] void takeCopy(FlatRecord& record);
  // The room after the pending bytes as a new record's buffer, blank; one
  // record at a time has it.
  char* lend(FlatRecord& record);
  // A lent buffer given back: its bytes blank again when unwritten.
  void takeBack(FlatRecord& record);
  // The record holding the room moves to a buffer of its own, so that other
  // bytes may take the room.
  void evictLent();
  // The records reading their text where the file took it move to buffers
  // of their own, before those bytes change or go.
  void releaseWritten() {
    if (writtenCount_ != 0) evictWritten();
  }
  [[gnu::noinline]] void evictWritten();
  // Whether the record reads its text where this file took it; if so it no
  // longer does (the caller moves or drops it).
  bool forgetWritten(const FlatRecord& record);
  // The record's text into a spare buffer of its own; where it was.
  static char* moveToSpareText(FlatRecord& record);
  void roomToLend(std::size_t end);
  // Blanks the room from blankEnd_ on, to at least `end`.
  void blankTo(std::size_t end);

  int fd_ = -1;
  std::unique_ptr<WriteBehind> behind_;
  std::string path_;
  // The file as it is built, under a temporary name of the run's own.
  platform::SafeTemporary temp_;
  bool inRow_ = false;
  bool lendsRoom_ = true;
  // Committed rows not yet written, then the row in hand from rowStart_:
  // the first pendingSize_ bytes of the buffer. Not zeroed when made or
  // grown: only written bytes are read.
  std::unique_ptr<char[]> pending_;
  std::size_t pendingCapacity_ = 0;
  std::size_t pendingSize_ = 0;
  std::size_t rowStart_ = 0;
  // The bytes from pendingSize_ to blankEnd_ are blanks (but a lent
  // record's text): a lent buffer is built over them.
  std::size_t blankEnd_ = 0;
  FlatRecord* lent_ = nullptr;
  // The records copied in from the room, reading their text where it went:
  // a writer often keeps a record or two alive while it writes the next.
  static constexpr std::size_t kWrittenKept = 8;
  FlatRecord* written_[kWrittenKept] = {};
  std::size_t writtenCount_ = 0;
  // The pending bytes before finishedTo_ are cleaned and have their line
  // ends. Where each record after them ends: its line end goes in when
  // the bytes are cleaned, at the end of a row or as they go out. The row
  // in hand's from rowLineEnds_.
  std::size_t finishedTo_ = 0;
  std::unique_ptr<std::size_t[]> lineEnds_;
  std::size_t lineEndCount_ = 0, lineEndCapacity_ = 0;
  std::size_t rowLineEnds_ = 0;
  // The writer whose row is in hand on this thread: a record made now is
  // built in the room after that row's bytes.
  static inline constinit thread_local FlatFileWriter* rowWriter_ = nullptr;

  friend class FlatRecord;
};

inline void FlatRecord::acquireInPlace() {
  FlatFileWriter* const file = FlatFileWriter::rowWriter_;
  if (file != nullptr && file->roomIsReady()) [[likely]] {
    data_ = end_ = file->pending_.get() + file->pendingSize_;
    limit_ = data_ + kBufferSize;
    file->lent_ = this;
    lender_ = file;
    return;
  }
  acquire();
}

// Where a group's records go as they are built, in file order: straight
// into the file (a record is not moved into a list and out again), or into
// a list. Takes them as a list does.
class FlatRecordSink {
 public:
  explicit FlatRecordSink(FlatFileWriter& file) : file_(&file) {}
  explicit FlatRecordSink(std::vector<FlatRecord>& list) : list_(&list) {}
  void push_back(FlatRecord&& record) {
    if (file_ != nullptr)
      file_->WriteFlatRecord(std::move(record));
    else
      list_->push_back(std::move(record));
  }

 private:
  FlatFileWriter* file_ = nullptr;
  std::vector<FlatRecord>* list_ = nullptr;
};

// Removes the files under a temporary name of `path` (Create's, told from
// any other file by its pattern) whose writer is gone: its process no
// longer runs and no one holds the file locked. That is the partial output
// of a run that was killed. Returns how many went.
int RemoveAbandonedOutputFiles(const std::string& path);

}  // namespace prepcore
