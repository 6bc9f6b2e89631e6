/*
 * Keeps rows in memory with a map from column name to position. The cursor has passed the end once
 * current_ equals the row count, and fields then read as empty.
 */
#include "platform/reports/data_source.h"

namespace platform::reports {

TableSource::TableSource(std::vector<std::string> columns) {
    for (std::size_t i = 0; i < columns.size(); ++i) columns_.emplace(std::move(columns[i]), i);
}

void TableSource::addRow(std::vector<std::string> values) {
    // Missing values become empty texts and surplus ones are dropped.
    values.resize(columns_.size());
    rows_.push_back(std::move(values));
}

bool TableSource::first() {
    current_ = 0;
    return !rows_.empty();
}

bool TableSource::next() {
    // Stops at the row count, so further calls past the end keep returning false.
    if (current_ < rows_.size()) ++current_;
    return current_ < rows_.size();
}

std::string TableSource::fieldText(std::string_view field) const {
    if (current_ >= rows_.size()) return {};
    auto it = columns_.find(std::string(field));
    return it == columns_.end() ? std::string() : rows_[current_][it->second];
}

}  // namespace platform::reports
