// A response report's text as its rows: one row a line, every field of a
// row that line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reports/data_source.h"

namespace responses::reports::qt {

class TextLines : public platform::reports::DataSource {
 public:
  std::vector<std::string> Lines;

  bool first() override {
    at_ = 0;
    return at_ < Lines.size();
  }
  bool next() override {
    if (at_ < Lines.size()) ++at_;
    return at_ < Lines.size();
  }
  std::string fieldText(std::string_view) const override { return Line(); }
  const std::string& Line() const {
    static const std::string empty;
    return at_ < Lines.size() ? Lines[at_] : empty;
  }

 private:
  std::size_t at_ = 0;
};

}  // namespace responses::reports::qt
