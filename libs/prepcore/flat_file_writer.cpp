#include "libs/prepcore/flat_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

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

FlatRecord::FlatRecord(std::string_view recordId) : recordId_(recordId), text_(recordId) {}

FlatRecord& FlatRecord::Text(std::string_view value, int width) {
  text_ += common::flatfile::PadOrCutText(value, width);
  return *this;
}

FlatRecord& FlatRecord::Number(const common::flatfile::FieldText& value, int width) {
  const bool sameWidth = width >= 0 && value.text.size() == static_cast<std::size_t>(width);
  if ((!value.fits || !sameWidth) && overflowPosition_ == 0) overflowPosition_ = NextPosition();
  text_ += common::flatfile::PadOrCutText(value.text, width);
  return *this;
}

FlatRecord& FlatRecord::Blank(int width) {
  if (width > 0) text_.append(static_cast<std::size_t>(width), ' ');
  return *this;
}

std::string CleanFlatRecordText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) c = ' ';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

FlatFileWriter::~FlatFileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void FlatFileWriter::Create(const std::string& path) {
  Close(false);
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw FlatFileError("Unable to create " + path + ": " + std::strerror(errno));
  path_ = path;
}

void FlatFileWriter::writeOut(std::string_view bytes) {
  if (fd_ < 0) throw FlatFileError("The output file is not open.");
  if (!platform::writeAll(fd_, bytes)) throw FlatFileError("Unable to write " + path_ + ": " + std::strerror(errno));
}

void FlatFileWriter::WriteFlatRecord(const FlatRecord& record) {
  if (record.OverflowPosition() != 0) throw ValueTooLarge(record.RecordId(), record.OverflowPosition());
  std::string line = CleanFlatRecordText(record.text());
  line += "\r\n";
  if (inRow_) pending_ += line;
  else writeOut(line);
}

void FlatFileWriter::BeginRow() {
  pending_.clear();
  inRow_ = true;
}

void FlatFileWriter::CommitRow() {
  inRow_ = false;
  std::string bytes;
  bytes.swap(pending_);
  if (!bytes.empty()) writeOut(bytes);
}

void FlatFileWriter::DiscardRow() {
  inRow_ = false;
  pending_.clear();
}

void FlatFileWriter::Close(bool remove) {
  DiscardRow();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (remove && !path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace prepcore
