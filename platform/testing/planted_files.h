// Test support for files of the shared folders: what another user of the
// folder may plant at a name the program reads or writes, and a way to run
// the program's call so that one that hangs or reads without end fails the
// test instead of holding it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::testing {

enum class Plant {
  linkOut,        // a symbolic link to a file outside the folder
  fifo,           // a FIFO at the name
  linkToFifo,     // a symbolic link to a FIFO outside the folder
  linkToDevZero,  // a symbolic link to /dev/zero
};

std::string_view PlantName(Plant plant);

// The plants every file of the shared folders is tried with.
inline constexpr Plant kAllPlants[] = {Plant::linkOut, Plant::fifo, Plant::linkToFifo, Plant::linkToDevZero};

// A folder outside the one the program works in, holding a file with known
// bytes (the target of linkOut) and a FIFO (the target of linkToFifo).
class Outside {
 public:
  explicit Outside(const std::string& folder);  // made when missing, ends in '/'
  const std::string& folder() const { return folder_; }
  const std::string& file() const { return file_; }
  const std::string& fifo() const { return fifo_; }
  static constexpr std::string_view kBytes = "outside file: must stay as it is\n";
  // True when the outside file still holds kBytes and the FIFO is still one.
  bool Unchanged() const;

 private:
  std::string folder_, file_, fifo_;
};

// Puts the plant at path (whatever stood there goes first).
void PlantAt(const std::string& path, Plant plant, const Outside& outside);

// Makes the FIFO planted at path (or the one its link leads to) one the
// program may read but not write, as another user's FIFO is: a FIFO opened
// for reading and writing never holds the open, one opened for reading
// alone does. Root passes over file modes: the call that meets the plant
// first gives that right up with HonourFileModes (in its forked child).
void MakePlantedFifoReadOnly(const std::string& path);
void HonourFileModes();

// Runs call in a forked child and waits for it at most deadline: the
// child's exit code (0..255; call's return value), or nullopt when it had
// to be killed at the deadline or died of a signal. Files the call leaves
// are seen by the test; memory it changes is not.
std::optional<int> RunWithDeadline(const std::function<int()>& call,
                                   std::chrono::milliseconds deadline = std::chrono::seconds(20));

// The bytes of a regular file, read without following a link or blocking
// (nullopt when it is missing or not a regular file).
std::optional<std::string> PlainFileBytes(const std::string& path);

}  // namespace platform::testing
