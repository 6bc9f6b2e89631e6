/*
 * Turns field names in expressions into a source number, field index, type and width, and later
 * supplies the bytes of those fields during evaluation. parseOver runs the parser with a
 * TableBinder, where source 0 is the table parsed over and source k is entry k-1 of the list of
 * other table handles. HandleView needs that same list to get from a source number back to a
 * table, and looks the handle up again on each read. RawView reads a record buffer of one file
 * directly and ignores the source number.
 */
#include "platform/engine/src/binding.h"

#include <string>

#include "platform/engine/src/memo_file.h"
#include "platform/engine/src/registry.h"

namespace platform::engine {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Blanks for fields of tables that closed under an expression.
std::string_view blanks(std::size_t n) {
  // Static, so the returned views outlive the call; substr cuts a larger n down to 65535.
  static const std::string kBlanks(65535, ' ');
  return std::string_view(kBlanks).substr(0, n);
}

bool bindField(const std::vector<FieldDesc>& fields, std::string_view name, int source,
               expr::FieldInfo& out) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDesc& f = fields[i];
    if (!sameName(f.name, name)) continue;
    char type = f.type;
    // Memo types are folded into 'M', so the evaluator has one memo type to handle.
    if (isMemoType(type)) type = 'M';
    // A field whose type has no place in expressions reaches the caller of resolve as
    // UnknownField, the same as a missing name.
    if (type != 'C' && type != 'N' && type != 'F' && type != 'D' && type != 'L' && type != 'M') return false;
    out.source = source;
    out.index = static_cast<int>(i);
    out.type = type;
    out.length = f.len;
    out.decimals = f.dec;
    return true;
  }
  return false;
}

}  // namespace

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

expr::Binder::Lookup TableBinder::resolve(std::string_view alias, std::string_view name,
                                          expr::FieldInfo& out) {
  if (alias.empty() || sameName(alias, alias_))
    return bindField(fields_, name, 0, out) ? Lookup::Found : Lookup::UnknownField;
  if (!context_) return Lookup::UnknownAlias;
  for (Data4* other : context_->tables) {
    if (!sameName(other->alias, alias)) continue;
    // 0 means not listed yet, and a table named twice keeps its first number. With others = {7,
    // 9}, handle 9 gives source 2; a new handle 12 is appended and gives source 3.
    int source = 0;
    for (std::size_t i = 0; i < others.size(); ++i)
      if (others[i] == other->handle) source = static_cast<int>(i) + 1;
    if (source == 0) {
      others.push_back(other->handle);
      source = static_cast<int>(others.size());
    }
    return bindField(other->file->header.fields, name, source, out) ? Lookup::Found : Lookup::UnknownField;
  }
  return Lookup::UnknownAlias;
}

Data4* HandleView::source(int s) {
  if (s == 0) return data_;
  if (!others_ || s < 1 || static_cast<std::size_t>(s) > others_->size()) return nullptr;
  return lookup<Data4>((*others_)[static_cast<std::size_t>(s - 1)], HandleKind::Table);
}

std::string_view HandleView::fieldBytes(int s, int index) {
  Data4* d = source(s);
  // The index was bound at parse time, so it is checked again against the table now behind the
  // handle.
  if (!d || index < 0 || static_cast<std::size_t>(index) >= d->fields.size()) return blanks(0);
  const FieldDesc& f = d->desc(index);
  return std::string_view(d->record.data() + f.offset, f.len);
}

bool HandleView::memoText(int s, int index, std::string_view& out) {
  Data4* d = source(s);
  if (!d || index < 0 || static_cast<std::size_t>(index) >= d->fields.size()) return false;
  Field4& f = d->fields[static_cast<std::size_t>(index)];
  // Off any record (eof or recNo below 1) nothing is loaded and the memo reads as empty with
  // success; a failed load returns false.
  if (!f.memoLoaded && !(d->eof || d->recNo < 1) && loadMemo(&f) != 0) return false;
  out = f.memoLoaded ? std::string_view(f.memo) : blanks(0);
  return true;
}

std::string_view RawView::fieldBytes(int, int index) {
  const FieldDesc& f = file_.header.fields[static_cast<std::size_t>(index)];
  return std::string_view(record_ + f.offset, f.len);
}

bool RawView::memoText(int, int index, std::string_view& out) {
  const FieldDesc& f = file_.header.fields[static_cast<std::size_t>(index)];
  std::uint32_t block = 0;
  // out will point into memo_, so a view from an earlier call is no longer valid after this.
  memo_.clear();
  if (!parseMemoRef(record_ + f.offset, f.len, block)) return false;
  // Block 0 stands for no memo: the text is empty and the call succeeds even when the file has no
  // memo file.
  if (block != 0) {
    if (!file_.memo || file_.memo->read(block, memo_) != 0) return false;
  }
  out = memo_;
  return true;
}

std::unique_ptr<expr::Expression> parseOver(Data4* d, std::string_view text, bool quiet, int* code,
                                            std::vector<std::uint32_t>& others) {
  TableBinder binder(d->file->header.fields, d->alias, d->c4);
  expr::ParseError error;
  expr::ParseOptions options;
  options.quiet = quiet;
  options.dateFormat = d->c4->eval.dateFormat;
  auto e = expr::Expression::parse(text, binder, error, options);
  others = std::move(binder.others);
  // On success *code is left untouched; a failure that carries no code of its own is reported as
  // kExprSyntax.
  if (!e && code) *code = error.code ? error.code : expr::kExprSyntax;
  return e;
}

}  // namespace platform::engine
