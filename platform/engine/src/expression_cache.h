// Parsed expressions kept for the whole process by the table's field layout
// and the texts: the same tables are opened, and the same tag keys and
// filters parsed, over and over. Every user evaluates its own copy (an
// expression carries its evaluation state); the kept ones are never
// evaluated, so users that only ask their type or text share them. The texts
// are part of the key, so a tag changed by another process misses and is
// parsed anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/expr/expression.h"
#include "platform/engine/src/dbf_header.h"

namespace platform::engine {

class ExpressionCache {
 public:
  static ExpressionCache& instance();
  // The names, types and sizes of the fields, in order: what field ids bind to.
  static std::string layoutOf(const std::vector<FieldDesc>& fields);

  // One parse: never evaluated, shared by its users while any holds it.
  struct Parsed {
    std::unique_ptr<const expr::Expression> first, second;
    // A tag key and filter's shapes read without the evaluator (see Tag4),
    // found once with the parse: they follow from the layout and the texts.
    int plainNumericField = -1;
    bool filterNotDeleted = false;
    bool filterNeedsLive = false;  // .NOT.DELETED() is one of the filter's terms joined by .AND.
    // A character key whose entries hold the key expression's text as any
    // context evaluates it on the row (d4tagKeyCurrent).
    bool keyIsText = false;
    // The record bytes the key and filter read (the deleted flag first);
    // empty when they read more than the record (see Tag4::sameKeyIn).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> readBytes;
    // A tag's key and filter text as its index file had them.
    std::string keyText, filterText;
  };
  using Shared = std::shared_ptr<const Parsed>;

  // What keep() stored under the layout and texts; null when none.
  Shared findShared(const std::string& layout, const std::string& texts);
  // The same for several texts under one look-up of the layout (a table's
  // tags): out[i] for texts[i], null when none.
  void findShared(const std::string& layout, const std::vector<std::string>& texts, std::vector<Shared>& out);
  Shared keepShared(const std::string& layout, std::string texts, Parsed parsed);
  // Copies of what keep() stored under the layout and texts; false when none.
  bool find(const std::string& layout, const std::string& texts, std::unique_ptr<expr::Expression>& first,
            std::unique_ptr<expr::Expression>& second);
  void keep(const std::string& layout, std::string texts, const expr::Expression& first,
            const expr::Expression* second);

 private:
  static constexpr std::size_t kMaxLayouts = 256;
  static constexpr std::size_t kMaxTextsPerLayout = 4096;
  std::mutex mutex_;
  std::unordered_map<std::string, std::unordered_map<std::string, Shared>> tables_;
};

}  // namespace platform::engine
