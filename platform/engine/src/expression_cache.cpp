#include "platform/engine/src/expression_cache.h"

namespace platform::engine {

ExpressionCache& ExpressionCache::instance() {
  static ExpressionCache* cache = new ExpressionCache();  // outlives every handle
  return *cache;
}

std::string ExpressionCache::layoutOf(const std::vector<FieldDesc>& fields) {
  std::string layout;
  layout.reserve(fields.size() * 14);
  for (const FieldDesc& f : fields) {
    layout += f.name;
    layout += '\0';
    layout += f.type;
    layout += static_cast<char>(f.len & 0xFF);
    layout += static_cast<char>(f.len >> 8);
    layout += static_cast<char>(f.dec);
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

ExpressionCache::Shared ExpressionCache::keepShared(const std::string& layout, std::string texts, Parsed parsed) {
  Shared shared = std::make_shared<const Parsed>(std::move(parsed));
  std::lock_guard<std::mutex> guard(mutex_);
  if (tables_.size() >= kMaxLayouts && !tables_.count(layout)) tables_.clear();
  auto& table = tables_[layout];
  // Queries build texts of their own: a table's share stays bounded.
  if (table.size() >= kMaxTextsPerLayout) table.clear();
  table.insert_or_assign(std::move(texts), shared);
  return shared;
}

bool ExpressionCache::find(const std::string& layout, const std::string& texts,
                           std::unique_ptr<expr::Expression>& first, std::unique_ptr<expr::Expression>& second) {
  const Shared hit = findShared(layout, texts);
  if (!hit) return false;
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
