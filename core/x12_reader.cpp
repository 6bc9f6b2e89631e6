#include "core/x12_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/safefile/followed_read.h"
#include "platform/paths/paths.h"

namespace core {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// An interchange trailer: "IEA" followed by its element separator.
bool endsTheInterchange(const std::string& segment, char element) {
  return segment.size() > 4 && segment.compare(0, 3, "IEA") == 0 && segment[3] == element;
}

}  // namespace

bool ReadX12SegmentList(const std::string& fileName, std::vector<std::string>& list, int maxSegments,
                        X12Separators* separators) {
  list.clear();
  if (fileName.empty() || !platform::fileExists(fileName)) return false;
  // Without waiting on a FIFO, and only a regular file.
  platform::ReadResult refused;
  struct stat st {};
  const int fd = platform::OpenRegularFollowingLinks(platform::resolvePath(fileName), refused, st);
  if (fd < 0) return false;
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
  if (!file) {
    ::close(fd);
    return false;
  }
  std::FILE* in = file.get();

  std::string header;
  header.reserve(kX12HeaderLength);
  for (int i = 0; i < 3; ++i) {
    const int c = std::fgetc(in);
    if (c == EOF) return false;
    header.push_back(static_cast<char>(c));
  }
  if (header != "ISA") return false;
  const int first = std::fgetc(in);
  if (first == EOF) return false;
  const char element = static_cast<char>(first);
  header.push_back(element);
  while (header.size() < kX12HeaderLength) {
    const int c = std::fgetc(in);
    if (c == EOF) return false;
    const char ch = static_cast<char>(c);
    const std::size_t position = header.size() + 1;  // 1-based position this character would take
    if ((ch == '\r' || ch == '\n') && ch != element && position < kX12HeaderLength - 1) continue;
    header.push_back(ch);
  }
  if (std::ferror(in)) return false;
  const X12Separators sep{element, header[kX12HeaderLength - 2], header[kX12HeaderLength - 1]};
  if (separators) *separators = sep;
  list.push_back(header);

  const auto reached = [&] { return maxSegments > 0 && list.size() >= static_cast<std::size_t>(maxSegments); };
  std::string segment;
  while (!reached()) {
    segment.clear();
    int c = 0;
    bool terminated = false;
    while ((c = std::fgetc(in)) != EOF) {
      const char ch = static_cast<char>(c);
      const auto code = static_cast<unsigned char>(ch);
      const bool isSeparator = ch == sep.element || ch == sep.component || ch == sep.segment;
      if (!isSeparator && (code < 32 || code > 126)) continue;
      if (segment.empty() && ch == ' ' && !isSeparator) continue;
      segment.push_back(ch);
      if (segment.size() > kX12MaxSegmentLength) return false;
      if (ch == sep.segment) {
        terminated = true;
        break;
      }
    }
    if (std::ferror(in)) return false;
    if (terminated) {
      list.push_back(segment);
      continue;
    }
    // The end of the file. Payers often leave the terminator off the closing
    // IEA: that one is complete as it stands and is kept as if terminated;
    // any other unterminated segment was cut off.
    if (segment.empty()) return true;
    if (!endsTheInterchange(segment, sep.element)) return false;
    list.push_back(segment + sep.segment);
    return true;
  }
  return true;
}

}  // namespace core
