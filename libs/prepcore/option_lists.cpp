/*
 * Answers whether a code is reported or dropped by an option list. Both questions build candidate
 * items from the code and a marker and look for them from the most specific to the most general,
 * so the order of the tests decides between conflicting items.
 */
#include "libs/prepcore/option_lists.h"

#include <string>

#include "common/text_util.h"

namespace prepcore {

namespace {

class OptionList {
 public:
  OptionList(std::string_view list, std::string_view q) : list_(list), q_(q) {}

  // Is Q + suffix an item?
  bool Has(std::string_view suffix, std::string_view extension = {}) const {
    const std::string item = std::string(q_) + std::string(suffix) + std::string(extension);
    std::string_view rest = list_;
    while (true) {
      const std::size_t comma = rest.find(',');
      // Whole items are compared; substr with npos takes the last item, which has no comma after
      // it.
      if (common::CompareTextAscii(rest.substr(0, comma), item) == 0) return true;
      if (comma == std::string_view::npos) return false;
      rest = rest.substr(comma + 1);
    }
  }

 private:
  std::string_view list_, q_;
};

}  // namespace

bool MatchOptionList(std::string_view list, std::string_view q, std::string_view x, bool atContext,
                     bool hashContext) {
  if (list.empty() || q.empty()) return false;
  const OptionList items(list, q);
  if (!x.empty() && items.Has("+", x)) return true;
  // With "G2+,G2-A", code G2 and extension A stop here with false although "G2+" is listed. An
  // empty extension asks for the bare "G2-".
  if (items.Has("-", x)) return false;
  if (atContext) {
    if (items.Has("+@")) return true;
  } else if (hashContext) {
    if (items.Has("+#")) return true;
  }
  if (!items.Has("+")) return false;
  // The plain "+" holds in a context only if no item excludes that context.
  if (atContext && (items.Has("-@") || items.Has("@"))) return false;
  if (hashContext && (items.Has("-#") || items.Has("#"))) return false;
  return true;
}

bool MatchOptionListAlt(std::string_view list, std::string_view q, std::string_view x, bool atContext,
                        bool hashContext) {
  if (list.empty() || q.empty()) return false;
  const OptionList items(list, q);
  if (!x.empty() && items.Has("-", x)) return true;
  // An empty extension asks for the bare "+" item here, which keeps the code from being dropped.
  if (items.Has("+", x)) return false;
  if (atContext) {
    if (items.Has("@") || items.Has("-@")) return true;
  } else if (hashContext) {
    if (items.Has("#") || items.Has("-#")) return true;
  }
  // The bare code without a marker drops it just as "-" does.
  if (!items.Has("") && !items.Has("-")) return false;
  if (atContext && items.Has("+@")) return false;
  if (hashContext && items.Has("+#")) return false;
  return true;
}

}  // namespace prepcore
