#include "libs/prepcore/flat_file_writer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "common/flatfile/text_fields.h"
#include "platform/paths/paths.h"

namespace prepcore {

ValueTooLarge::ValueTooLarge(std::string_view recordId, int position)
    : std::runtime_error("Value too large for record " + std::string(recordId) + " position " +
                         std::to_string(position) + "."),
      recordId_(recordId),
      position_(position) {}

namespace {

// The longest record of either output kind fits without growing.
constexpr std::size_t kRecordCapacity = 704;

// PadOrCutText, appended in place.
void appendPadded(std::string& text, std::string_view value, int width) {
  if (width <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  const std::size_t from = text.size();
  // One growth of the text, then the value over the blanks' start.
  text.append(w, ' ');
  if (!value.empty()) std::memcpy(text.data() + from, value.data(), std::min(value.size(), w));
}

// Each byte as the file takes it: blanks for the unprintable, upper case.
constexpr std::array<char, 256> kCleanBytes = [] {
  std::array<char, 256> table{};
  for (int u = 0; u < 256; ++u)
    table[static_cast<std::size_t>(u)] = u < 32 || u > 126 ? ' '
                                         : u >= 'a' && u <= 'z' ? static_cast<char>(u - 'a' + 'A')
                                                                : static_cast<char>(u);
  return table;
}();

void appendClean(std::string& out, std::string_view text) {
  const std::size_t from = out.size();
  out.append(text);
  for (char* to = out.data() + from; to != out.data() + out.size(); ++to)
    *to = kCleanBytes[static_cast<unsigned char>(*to)];
}

bool needsCleaning(std::string_view bytes) {
  // The table's rule as arithmetic, so the loop runs many bytes at a time:
  // unprintable (below 32, above 126) or lower case.
  bool any = false;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    any |= static_cast<unsigned char>(u - 32) > 94 || static_cast<unsigned char>(u - 'a') < 26;
  }
  return any;
}

}  // namespace

FlatRecord::FlatRecord(std::string_view recordId) : recordId_(recordId) {
  text_.reserve(kRecordCapacity);
  text_.append(recordId);
  noteBytes(recordId);
}

void FlatRecord::noteBytes(std::string_view bytes) {
  if (!needsCleaning_) needsCleaning_ = needsCleaning(bytes);
}

FlatRecord& FlatRecord::Text(std::string_view value, int width) {
  if (width > 0) noteBytes(value.substr(0, static_cast<std::size_t>(width)));
  appendPadded(text_, value, width);
  return *this;
}

FlatRecord& FlatRecord::Number(const common::flatfile::FieldText& value, int width) {
  const bool sameWidth = width >= 0 && value.text.size() == static_cast<std::size_t>(width);
  if ((!value.fits || !sameWidth) && overflowPosition_ == 0) overflowPosition_ = NextPosition();
  if (width > 0) noteBytes(std::string_view(value.text).substr(0, static_cast<std::size_t>(width)));
  appendPadded(text_, value.text, width);
  return *this;
}

FlatRecord& FlatRecord::Blank(int width) {
  if (width > 0) text_.append(static_cast<std::size_t>(width), ' ');
  return *this;
}

std::string CleanFlatRecordText(std::string_view text) {
  std::string out;
  appendClean(out, text);
  return out;
}

FlatFileWriter::~FlatFileWriter() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(tempPath_.c_str());
  }
}

void FlatFileWriter::Create(const std::string& path) {
  Close(false);
  // The file holds the submitter password and patient data in a shared
  // folder under a name anyone can guess: it is built under a fresh name
  // that no planted link can be, readable by owner and group only (sites
  // share the folder by group), and renamed into place when complete.
  std::string temp = path + ".XXXXXX";
  fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd_ < 0) throw FlatFileError("Unable to create " + path + ": " + std::strerror(errno));
  if (::fchmod(fd_, 0660) != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp.c_str());
    throw FlatFileError("Unable to create " + path + ": " + std::strerror(error));
  }
  path_ = path;
  tempPath_ = std::move(temp);
}

void FlatFileWriter::writeOut(std::string_view bytes) {
  if (fd_ < 0) throw FlatFileError("The output file is not open.");
  if (!platform::writeAll(fd_, bytes)) throw FlatFileError("Unable to write " + path_ + ": " + std::strerror(errno));
}

void FlatFileWriter::WriteFlatRecord(const FlatRecord& record) {
  if (record.OverflowPosition() != 0) throw ValueTooLarge(record.RecordId(), record.OverflowPosition());
  if (inRow_) {
    if (record.NeedsCleaning()) appendClean(pending_, record.text());
    else pending_.append(record.text());
    pending_ += "\r\n";
    return;
  }
  std::string line;
  appendClean(line, record.text());
  line += "\r\n";
  writeOut(line);
}

void FlatFileWriter::BeginRow() {
  pending_.clear();
  inRow_ = true;
}

void FlatFileWriter::CommitRow() {
  inRow_ = false;
  // The buffer is kept for the next row; a failed write leaves nothing pending.
  const std::string_view bytes = pending_;
  if (!bytes.empty()) {
    try {
      writeOut(bytes);
    } catch (...) {
      pending_.clear();
      throw;
    }
  }
  pending_.clear();
}

void FlatFileWriter::DiscardRow() {
  inRow_ = false;
  pending_.clear();
}

bool FlatFileWriter::Close(bool remove) {
  DiscardRow();
  bool done = true;
  if (fd_ >= 0) {
    done = ::close(fd_) == 0;
    fd_ = -1;
    if (!remove && done) done = ::rename(tempPath_.c_str(), path_.c_str()) == 0;
    if (remove || !done) ::unlink(tempPath_.c_str());
  }
  // A failed run leaves no output file, not even an earlier one.
  if (remove && !path_.empty()) ::unlink(path_.c_str());
  path_.clear();
  tempPath_.clear();
  return done;
}

}  // namespace prepcore
