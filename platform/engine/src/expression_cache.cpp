/*
 * Keeps parsed expressions in a two-level map, by layout string and then by texts, and hands them
 * out as shared entries or as fresh clones. A caller looks up and stores under the same layoutOf
 * string. find and keep wrap findShared and keepShared, which hold the one mutex only around the
 * map work, so cloning runs outside it.
 */
#include "platform/engine/src/expression_cache.h"

#include <cstring>

namespace platform::engine {

ExpressionCache& ExpressionCache::instance() {
  static ExpressionCache* cache = new ExpressionCache();  // outlives every handle
  return *cache;
}

std::string ExpressionCache::layoutOf(const std::vector<FieldDesc>& fields) {
  // Sized once and filled in place: a wide table has hundreds of fields.
  std::size_t size = 0;
  // The 5 covers the bytes written after each name below and must change with them. A field "ID"
  // of type N, length 300 and 0 decimals takes 7: I, D, 0, N, 44, 1, 0.
  for (const FieldDesc& f : fields) size += f.name.size() + 5;
  std::string layout(size, '\0');
  char* out = layout.data();
  for (const FieldDesc& f : fields) {
    std::memcpy(out, f.name.data(), f.name.size());
    out += f.name.size();
    *out++ = '\0';
    *out++ = f.type;
    *out++ = static_cast<char>(f.len & 0xFF);
    *out++ = static_cast<char>(f.len >> 8);
    *out++ = static_cast<char>(f.dec);
  }
  return layout;
}

ExpressionCache::Shared ExpressionCache::findShared(const std::string& layout, const std::string& texts) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto table = tables_.find(layout);
  if (table == tables_.end()) return nullptr;
  auto hit = table->second.find(texts);
  return hit == table->second.end() ? nullptr : hit->second;
}

void ExpressionCache::findShared(const std::string& layout, const std::vector<std::string>& texts,
                                 std::vector<Shared>& out) {
  // Done before the early return, so an unknown layout still leaves one null per text.
  out.assign(texts.size(), nullptr);
  std::lock_guard<std::mutex> guard(mutex_);
  auto table = tables_.find(layout);
  if (table == tables_.end()) return;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto hit = table->second.find(texts[i]);
    if (hit != table->second.end()) out[i] = hit->second;
  }
}

ExpressionCache::Shared ExpressionCache::keepShared(const std::string& layout, std::string texts, Parsed parsed) {
  Shared shared = std::make_shared<const Parsed>(std::move(parsed));
  std::lock_guard<std::mutex> guard(mutex_);
  // Only a new layout at the limit empties the map, and this must precede taking the reference
  // below. Entries already handed out live on through their shared pointers.
  if (tables_.size() >= kMaxLayouts && !tables_.count(layout)) tables_.clear();
  auto& table = tables_[layout];
  // Queries build texts of their own: a table's share stays bounded.
  if (table.size() >= kMaxTextsPerLayout) table.clear();
  // A repeated text replaces the earlier parse.
  table.insert_or_assign(std::move(texts), shared);
  return shared;
}

bool ExpressionCache::find(const std::string& layout, const std::string& texts,
                           std::unique_ptr<expr::Expression>& first, std::unique_ptr<expr::Expression>& second) {
  const Shared hit = findShared(layout, texts);
  if (!hit) return false;
  // Every stored entry needs a first expression; only second may be null.
  first = hit->first->clone();
  second = hit->second ? hit->second->clone() : nullptr;
  return true;
}

void ExpressionCache::keep(const std::string& layout, std::string texts, const expr::Expression& first,
                           const expr::Expression* second) {
  Parsed parsed;
  parsed.first = first.clone();
  if (second) parsed.second = second->clone();
  keepShared(layout, std::move(texts), std::move(parsed));
}

}  // namespace platform::engine
