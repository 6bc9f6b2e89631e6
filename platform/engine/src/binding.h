// Expressions over tables: the binder that turns field names (and
// ALIAS->FIELD) into field ids, and the record views evaluation reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/expr/expression.h"
#include "platform/engine/src/engine_core.h"

namespace platform::engine {

bool sameName(std::string_view a, std::string_view b);  // ASCII case ignored

// Binds against a list of field descriptors (source 0) and, when a context
// is given, against the other open tables of that context by alias. Sources
// other than 0 are recorded in `others` as table handles.
class TableBinder : public expr::Binder {
 public:
  TableBinder(const std::vector<FieldDesc>& fields, std::string_view alias, Code4* context)
      : fields_(fields), alias_(alias), context_(context) {}
  Lookup resolve(std::string_view alias, std::string_view name, expr::FieldInfo& out) override;
  std::vector<std::uint32_t> others;

 private:
  const std::vector<FieldDesc>& fields_;
  std::string alias_;
  Code4* context_;
};

// The current record buffer of a table handle; other sources by handle.
class HandleView : public expr::RecordView {
 public:
  HandleView(Data4* data, const std::vector<std::uint32_t>* others) : data_(data), others_(others) {}
  std::string_view fieldBytes(int source, int index) override;
  bool memoText(int source, int index, std::string_view& out) override;
  std::int32_t recordNumber() override { return static_cast<std::int32_t>(data_->recNo); }
  bool deleted() override { return !data_->record.empty() && data_->record[0] == '*'; }

 private:
  Data4* source(int s);
  Data4* data_;
  const std::vector<std::uint32_t>* others_;
};

// A raw record of a file (what the index keys are computed from).
class RawView : public expr::RecordView {
 public:
  explicit RawView(DbfFile& file) : file_(file) {}
  void set(const char* record, std::uint32_t recno) {
    record_ = record;
    recno_ = recno;
  }
  std::string_view fieldBytes(int source, int index) override;
  bool memoText(int source, int index, std::string_view& out) override;
  std::int32_t recordNumber() override { return static_cast<std::int32_t>(recno_); }
  bool deleted() override { return record_[0] == '*'; }

 private:
  DbfFile& file_;
  const char* record_ = nullptr;
  std::uint32_t recno_ = 0;
  std::string memo_;
};

// Parses text against a table handle (aliases of its context allowed).
// nullptr with *code set on failure.
std::unique_ptr<expr::Expression> parseOver(Data4* d, std::string_view text, bool quiet, int* code,
                                            std::vector<std::uint32_t>& others);

}  // namespace platform::engine
