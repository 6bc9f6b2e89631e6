// The rows a report's detail band runs over: a cursor that moves to the
// first row and on to the next, and reads a field of the current row as text.
// Datasets of the data layer feed reports through this.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::reports {

class DataSource {
public:
    virtual ~DataSource() = default;
    // Moves to the first row; false when there is none.
    virtual bool first() = 0;
    // Moves to the next row; false past the last.
    virtual bool next() = 0;
    // The field of the current row as Windows-1252 text ("" for an unknown field).
    virtual std::string fieldText(std::string_view field) const = 0;
};

// Rows held in memory, for small reports and tests.
class TableSource : public DataSource {
public:
    explicit TableSource(std::vector<std::string> columns);
    void addRow(std::vector<std::string> values);
    std::size_t rowCount() const { return rows_.size(); }

    bool first() override;
    bool next() override;
    std::string fieldText(std::string_view field) const override;

private:
    std::unordered_map<std::string, std::size_t> columns_;
    std::vector<std::vector<std::string>> rows_;
    std::size_t current_ = 0;
};

}  // namespace platform::reports
