// The texts of a prepare library's result codes, and the run-time message
// that code 98 carries. Each library gives its own table; the returned
// pointers stay valid after the call (the run-time message until the next
// one is set).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace prepcore {

inline constexpr int kPrepareSuccess = 0;
inline constexpr int kPrepareCancelled = 1;
inline constexpr int kPrepareOpenFailed = 2;
inline constexpr int kPrepareCloseFailed = 3;
inline constexpr int kPrepareException = 4;
inline constexpr int kPrepareNoDefaultSubmitter = 10;
inline constexpr int kPrepareRuntimeMessage = 98;

inline constexpr const char* kUnknownPrepareError = "Unknown error during claim prepare.";

class PrepareMessageTable {
 public:
  PrepareMessageTable(std::initializer_list<std::pair<int, const char*>> texts) : texts_(texts) {}

  // The code's text; the run-time message for 98; the unknown text otherwise.
  const char* Text(int code) const;

  void SetRuntimeMessage(std::string message) { runtime_ = std::move(message); }
  const std::string& RuntimeMessage() const { return runtime_; }

 private:
  std::vector<std::pair<int, const char*>> texts_;
  std::string runtime_;
};

}  // namespace prepcore
