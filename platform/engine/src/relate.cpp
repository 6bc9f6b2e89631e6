// relate4...: a query (filter and sort expressions) over one table. A
// query that bounds a tag's key walks only that range of the tag. A sort
// that a tag's order gives (the tag's key, or the rest of it once the query
// pins its leading field) walks that tag; any other sort collects the
// matching rows and sorts them once.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "engine4.h"
#include "engine4_counts.h"
#include "platform/engine/src/binding.h"
#include "platform/engine/src/engine_core.h"
#include "platform/engine/src/index.h"
#include "platform/engine/src/registry.h"

namespace platform::engine {

namespace {

// A key range on one tag, found in the query text.
struct Range {
  Tag4* tag = nullptr;
  bool numeric = false;
  std::size_t width = 0;  // bytes of the key the bounds cover (character keys)
  bool hasLow = false, hasHigh = false;
  std::string low, high;
  double lowN = 0, highN = 0;
  // The tag's key leads the sort: its rows come a key at a time, each run
  // of equal keys sorted by the whole sort expression.
  bool grouped = false;
  // The bounds cover the key's first part held to one value (this many
  // bytes of them) and a range of its second part.
  std::size_t lead = 0;
  int score() const { return (hasLow ? 1 : 0) + (hasHigh ? 1 : 0); }
};

}  // namespace

struct Relate4 {
  std::uint32_t handle = 0;
  Code4* c4 = nullptr;
  DATA4 master = 0;
  std::string queryText;
  // The query's .AND. terms as written (views of queryText) and in
  // canonical form, made with the query; and, per tag filter text, whether
  // a tag of that filter keeps the query's rows. Planning reads them for
  // every tag at each top.
  std::vector<std::string_view> queryParts;
  std::vector<std::string> queryTerms;
  std::vector<std::pair<std::string, bool>> filterVerdicts;
  // What planning read from the texts and the tags alone (the plan but for
  // the range sizes it compares), kept while the sort, the selected tag and
  // the tags stand: a list runs its query again at every top.
  struct Shape {
    bool known = false;
    std::string sortText;
    Tag4* selected = nullptr;
    std::vector<std::uintptr_t> tags;  // each index file, its tag reads and its tags
    Range byTag, other;
    bool byTagExact = false, otherExact = false;
    // Ranges of some tag that together hold exactly the query's rows, for
    // counting them where the walked range does not (looked for at the
    // first count or plan that needs them).
    std::vector<Range> counter;
    bool counterKnown = false;
    // For a query with a .NOT. term (an inverted filter): ranges holding
    // exactly its rows without that term, and those with the term's inner
    // terms instead; its rows are the first less the second (looked for at
    // the first count that needs them).
    std::vector<Range> withoutNot, withInner;
    bool complementKnown = false;
  } shape;
  std::unique_ptr<expr::Expression> query, sort;
  std::vector<std::uint32_t> queryOthers, sortOthers;
  bool skipEnabled = false;

  // Walking (no sort, or a sort the walked tag's order gives): a tag (with
  // or without a range) or record order.
  bool sortByTag = false;
  Range range;
  // Every entry of the walked range passes the query: its rows are counted
  // and numbered from the tag's pages (a grouped walk only orders each run
  // of equal keys, which keeps its place).
  bool exact = false;
  // The exact ranges elsewhere hold no row: every move ends at once.
  bool none = false;
  // The rows are collected from the exact ranges elsewhere (few of them)
  // and sorted, rather than found by walking the sort's tag.
  bool fromCounter = false;
  // The walk tests the record numbers of the exact ranges elsewhere (one
  // bit each) instead of reading rows that are not among them, once it has
  // read more failing rows than marking them would cost (membersCost,
  // the ranges' entries; 0: not offered); the bits are made again once
  // their tag has changed.
  bool byMembers = false;
  std::size_t membersCost = 0, failedReads = 0;
  std::vector<std::uint64_t> members;
  const mdx::Tag* membersTag = nullptr;
  std::uint64_t membersGeneration = 0;
  Tag4* walkTag = nullptr;
  std::unique_ptr<mdx::Cursor> cursor;
  std::uint32_t rec = 0;
  enum class At { nowhere, row, end } at = At::nowhere;
  std::optional<mdx::Cursor> savedCursor;  // see RelateState
  // Grouped walk: the rows of the current key (sort text, record) in order,
  // the position among them and the key.
  bool grouped = false;
  std::vector<std::pair<std::string, std::uint32_t>> group;
  std::size_t groupPos = 0;
  std::string groupKey;

  // Sorted: the rows in order and the position among them. A shared
  // table's rows also keep the record read while collecting (copies[i] is
  // the offset in copyBytes, kNoCopy past the cap), good while copyStamp is.
  std::vector<std::uint32_t> rows;
  std::vector<std::uint32_t> copies;
  std::vector<char> copyBytes;
  ReadStamp copyStamp;
  std::size_t pos = 0;
};

namespace {

Relate4* relateOf(RELATE4 h) { return lookup<Relate4>(h, HandleKind::Relate); }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

char closerOf(char c) { return c == '[' ? ']' : c; }
bool isQuote(char c) { return c == '\'' || c == '"' || c == '['; }

// Calls f(i, depth) for every character outside string literals.
template <class F>
bool scan(std::string_view s, F f) {
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (isQuote(c)) {
      const std::size_t end = s.find(closerOf(c), i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (!f(i, depth, c)) return true;
  }
  return true;
}

// "(x)" → "x" when the parentheses enclose everything.
std::string_view stripParens(std::string_view s) {
  for (;;) {
    s = trim(s);
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') return s;
    bool whole = true;
    scan(s, [&](std::size_t i, int depth, char) {
      if (depth == 0 && i + 1 < s.size()) whole = false;
      return whole;
    });
    if (!whole) return s;
    s = s.substr(1, s.size() - 2);
  }
}

bool atWord(std::string_view s, std::size_t i, std::string_view word) {
  if (i + word.size() > s.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (upper(s[i + k]) != word[k]) return false;
  return true;
}

void conjuncts(std::string_view s, std::vector<std::string_view>& out, int level = 0) {
  s = stripParens(s);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  const bool ok = scan(s, [&](std::size_t i, int depth, char c) {
    if (depth == 0 && c == '.' && atWord(s, i, ".AND.")) {
      parts.push_back(s.substr(start, i - start));
      start = i + 5;
    }
    return true;
  });
  if (!ok) return;
  if (parts.empty() || level > 20) {
    out.push_back(s);
    return;
  }
  parts.push_back(s.substr(start));
  for (std::string_view p : parts) conjuncts(p, out, level + 1);
}

// Spaces outside literals dropped, letters outside literals upper-cased.
std::string normalise(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (isQuote(c)) {
      const std::size_t end = s.find(closerOf(c), i + 1);
      if (end == std::string_view::npos) return out + std::string(s.substr(i));
      out.append(s.substr(i, end - i + 1));
      i = end;
    } else if (c != ' ' && c != '\t') {
      out += upper(c);
    }
  }
  return out;
}

struct Literal {
  bool isString = false;
  std::string text;
  double number = 0;
};

bool readLiteral(std::string_view s, Literal& out) {
  s = trim(s);
  if (s.size() >= 2 && isQuote(s.front()) && s.back() == closerOf(s.front())) {
    const std::string_view inner = s.substr(1, s.size() - 2);
    if (inner.find(closerOf(s.front())) != std::string_view::npos) return false;
    out.isString = true;
    out.text.assign(inner);
    return true;
  }
  if (s.empty()) return false;
  std::size_t i = 0;
  if (s[0] == '-' || s[0] == '+') ++i;
  bool digits = false, dot = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9')
      digits = true;
    else if (s[i] == '.' && !dot)
      dot = true;
    else
      return false;
  }
  if (!digits) return false;
  out.isString = false;
  out.number = std::strtod(std::string(s).c_str(), nullptr);
  return true;
}

// lhs op rhs at the top level of one conjunct.
bool splitComparison(std::string_view s, std::string_view& lhs, std::string& op, std::string_view& rhs) {
  std::size_t at = std::string_view::npos, len = 0;
  scan(s, [&](std::size_t i, int depth, char c) {
    if (depth != 0) return true;
    if (c == '<' || c == '>' || c == '=' || c == '#' || c == '!' || c == '$') {
      at = i;
      len = 1;
      if (i + 1 < s.size() && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) len = 2;
      return false;
    }
    return true;
  });
  if (at == std::string_view::npos) return false;
  lhs = trim(s.substr(0, at));
  op.assign(s.substr(at, len));
  rhs = trim(s.substr(at + len));
  return !lhs.empty() && !rhs.empty();
}

std::string fitted(const std::string& text, std::size_t width) {
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

// One comparison of a query term read as a bound: side op literal, the
// literal moved to the right; a date field against STOD('yyyymmdd') reads
// as DTOS(field) against the text (date: the bound compares dates).
struct Bound {
  std::string side, op;
  Literal lit;
  bool date = false;
};

bool isDateField(Data4* d, std::string_view name);

bool readDateLiteral(Data4* d, std::string_view field, std::string_view value, Bound& b) {
  const std::string v = normalise(value);
  if (v.size() != 16 || v.compare(0, 6, "STOD('") != 0 || v.compare(14, 2, "')") != 0) return false;
  for (std::size_t i = 6; i < 14; ++i)
    if (v[i] < '0' || v[i] > '9') return false;
  const std::string name = normalise(field);
  if (!isDateField(d, name)) return false;
  b.side = "DTOS(" + name + ")";
  b.lit.isString = true;
  b.lit.text = v.substr(6, 8);
  b.date = true;
  return true;
}

bool readBound(Data4* d, std::string_view part, Bound& b) {
  std::string_view lhs, rhs;
  if (!splitComparison(part, lhs, b.op, rhs)) return false;
  if (readLiteral(rhs, b.lit)) {
    b.side = normalise(lhs);
    return true;
  }
  if (readDateLiteral(d, lhs, rhs, b)) return true;
  if (!readLiteral(lhs, b.lit) && !readDateLiteral(d, rhs, lhs, b)) return false;
  // The literal on the left: the comparison turned round.
  if (!b.date) b.side = normalise(rhs);
  if (b.op == "<") b.op = ">";
  else if (b.op == ">") b.op = "<";
  else if (b.op == "<=") b.op = ">=";
  else if (b.op == ">=") b.op = "<=";
  return true;
}

void tighten(Range& r, const std::string& op, const Literal& lit) {
  const bool lowSide = op == "=" || op == "==" || op == ">=" || op == ">";
  const bool highSide = op == "=" || op == "==" || op == "<=" || op == "<";
  if (r.numeric) {
    if (lowSide && (!r.hasLow || lit.number > r.lowN)) r.lowN = lit.number, r.hasLow = true;
    if (highSide && (!r.hasHigh || lit.number < r.highN)) r.highN = lit.number, r.hasHigh = true;
    return;
  }
  const std::string bound = fitted(lit.text, r.width);
  if (lowSide && (!r.hasLow || bound > r.low)) r.low = bound, r.hasLow = true;
  if (highSide && (!r.hasHigh || bound < r.high)) r.high = bound, r.hasHigh = true;
}

// The best key range the query gives on the usable tags.
int fieldIndex(Data4* d, std::string_view name) {
  for (std::size_t i = 0; i < d->file->header.fields.size(); ++i)
    if (sameName(d->file->header.fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

bool isDateField(Data4* d, std::string_view name) {
  const int f = fieldIndex(d, name);
  return f >= 0 && d->desc(f).type == 'D';
}

// A normalised key's parts joined by + at its top level.
std::vector<std::string_view> keyParts(std::string_view key) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  scan(key, [&](std::size_t i, int depth, char c) {
    if (depth == 0 && c == '+') {
      out.push_back(key.substr(start, i - start));
      start = i + 1;
    }
    return true;
  });
  out.push_back(key.substr(start));
  return out;
}

// A key part STR(f,n) or STR(f,n,0) of a numeric field f without
// decimals: f, with n the bytes the part takes (empty for any other part).
std::string_view strPartField(Data4* d, std::string_view part, std::size_t& width) {
  width = 0;
  if (part.size() < 8 || part.compare(0, 4, "STR(") != 0 || part.back() != ')') return {};
  const std::string_view inner = part.substr(4, part.size() - 5);
  const std::size_t comma = inner.find(',');
  if (comma == std::string_view::npos || comma == 0) return {};
  const std::string_view field = inner.substr(0, comma);
  std::string_view digits = inner.substr(comma + 1);
  if (const std::size_t second = digits.find(','); second != std::string_view::npos) {
    if (digits.substr(second + 1) != "0") return {};
    digits = digits.substr(0, second);
  }
  if (digits.empty() || digits.size() > 3 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  const int f = fieldIndex(d, field);
  if (f < 0 || d->desc(f).type != 'N' || d->desc(f).dec != 0) return {};
  const std::size_t n = static_cast<std::size_t>(std::stoi(std::string(digits)));
  if (n == 0 || n > 255) return {};
  width = n;
  return field;
}

// A whole number held equal to a numeric field, read as the text the key's
// STR() part of that field holds for it ("f=5" on STR(f,8): '       5');
// false where the key has no such part or the number does not fit it. Only
// equality: the text of a negative number does not sort as the number does.
bool asStrPartBound(Data4* d, const std::vector<std::string_view>& kp, Bound& b) {
  if (b.lit.isString || b.date || (b.op != "=" && b.op != "==")) return false;
  const double n = b.lit.number;
  if (n != std::trunc(n) || std::fabs(n) >= 1e15) return false;
  for (std::string_view part : kp) {
    std::size_t width = 0;
    const std::string_view field = strPartField(d, part, width);
    if (field.empty() || field != b.side) continue;
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", static_cast<int>(width), static_cast<long long>(n));
    if (std::strlen(text) > width) return false;
    b.side.assign(part);
    b.lit.isString = true;
    b.lit.text = text;
    return true;
  }
  return false;
}

// The bytes a key part takes: a C field's width, a date's DTOS() 8, a
// numeric field's STR() its width; 0 for any other part.
std::size_t partWidth(Data4* d, std::string_view part) {
  if (part.size() > 6 && part.compare(0, 5, "DTOS(") == 0 && part.back() == ')')
    return isDateField(d, part.substr(5, part.size() - 6)) ? 8 : 0;
  if (std::size_t width = 0; !strPartField(d, part, width).empty()) return width;
  const int f = fieldIndex(d, part);
  return f >= 0 && d->desc(f).type == 'C' ? d->desc(f).len : 0;
}

// The top-level .OR. terms of s (s itself when it has none).
std::vector<std::string_view> disjuncts(std::string_view s) {
  s = stripParens(s);
  std::vector<std::string_view> out;
  std::size_t start = 0;
  const bool ok = scan(s, [&](std::size_t i, int depth, char c) {
    if (depth == 0 && c == '.' && atWord(s, i, ".OR.")) {
      out.push_back(s.substr(start, i - start));
      start = i + 4;
    }
    return true;
  });
  if (!ok || out.empty()) return {s};
  out.push_back(s.substr(start));
  return out;
}

// One term in a form two spellings of it share: blanks and outer parentheses
// dropped, letters outside literals upper-cased, "x" and [x] as 'x',
// ".NOT. a=b" and "a#b" as "a<>b", and each .OR. term so too.
std::string canonical(std::string_view term) {
  const std::vector<std::string_view> ors = disjuncts(term);
  if (ors.size() > 1) {
    std::string out;
    for (std::string_view o : ors) out += (out.empty() ? "" : ".OR.") + canonical(o);
    return out;
  }
  std::string s = normalise(stripParens(term));
  // Literals in single quotes where they hold none.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!isQuote(s[i])) continue;
    const std::size_t end = s.find(closerOf(s[i]), i + 1);
    if (end == std::string::npos) break;
    if (s.find('\'', i + 1) >= end) s[i] = s[end] = '\'';
    i = end;
  }
  if (s.rfind(".NOT.", 0) == 0) {
    std::string rest = normalise(stripParens(std::string_view(s).substr(5)));
    std::string_view lhs, rhs;
    std::string op;
    if (disjuncts(rest).size() == 1 && rest.find(".AND.") == std::string::npos &&
        splitComparison(rest, lhs, op, rhs) && (op == "=" || op == "=="))
      return std::string(lhs) + "<>" + std::string(rhs);
  }
  std::string_view lhs, rhs;
  std::string op;
  if (splitComparison(s, lhs, op, rhs) && (op == "#" || op == "!="))
    return std::string(lhs) + "<>" + std::string(rhs);
  return s;
}

// q = "f op x" or "DTOS(f) op x" (op =, ==, >= or >) whose literal's first
// character other than a blank is above one, against t = ".NOT.EMPTY(f)":
// a blank f (a blank date gives DTOS() blanks) fails q. A tag kept to the
// rows that have a value (few of them) serves such a query.
bool impliesNotEmpty(const std::string& q, const std::string& t) {
  constexpr std::string_view kNotEmpty = ".NOT.EMPTY(";
  if (t.size() <= kNotEmpty.size() + 1 || t.compare(0, kNotEmpty.size(), kNotEmpty) != 0 || t.back() != ')')
    return false;
  const std::string_view field = std::string_view(t).substr(kNotEmpty.size(), t.size() - kNotEmpty.size() - 1);
  std::string_view lhs, rhs;
  std::string op;
  if (!splitComparison(q, lhs, op, rhs) || (op != "=" && op != "==" && op != ">=" && op != ">")) return false;
  if (lhs != field && lhs != "DTOS(" + std::string(field) + ")") return false;
  Literal lit;
  if (!readLiteral(rhs, lit) || !lit.isString) return false;
  const std::size_t first = lit.text.find_first_not_of(' ');
  return first != std::string::npos && static_cast<unsigned char>(lit.text[first]) > ' ';
}

// The query's .AND. term q leaves out every row the tag's term t does:
// the same term; one .OR. term of t; q = "a=x" against t = "a<>y" where
// neither literal begins with the other (= compares the literal's length);
// or t = ".NOT.EMPTY(f)" that q implies.
bool termImplies(const std::string& q, const std::string& t) {
  if (q == t) return true;
  if (impliesNotEmpty(q, t)) return true;
  const std::vector<std::string_view> ors = disjuncts(t);
  if (ors.size() > 1 &&
      std::any_of(ors.begin(), ors.end(), [&](std::string_view o) { return canonical(o) == q; }))
    return true;
  std::string_view ql, qr, tl, tr;
  std::string qop, top;
  if (!splitComparison(q, ql, qop, qr) || !splitComparison(t, tl, top, tr)) return false;
  if ((qop != "=" && qop != "==") || top != "<>" || ql != tl) return false;
  Literal a, b;
  if (!readLiteral(qr, a) || !readLiteral(tr, b) || !a.isString || !b.isString) return false;
  const std::size_t n = std::min(a.text.size(), b.text.size());
  return a.text.compare(0, n, b.text, 0, n) != 0;
}

// A tag can stand for the query's rows when it leaves none out that the
// query keeps: unfiltered, or each .AND. term of its filter implied by one
// of the query's own (".NOT. DELETED()" of a list that hides deleted rows).
// The query's .AND. terms in canonical form, once per plan.
std::vector<std::string> canonicalTerms(const std::vector<std::string_view>& parts) {
  std::vector<std::string> out;
  out.reserve(parts.size());
  for (std::string_view p : parts) out.push_back(canonical(p));
  return out;
}

bool filterKeepsQueryRows(std::string_view filter, const std::vector<std::string>& query) {
  std::vector<std::string_view> tagParts;
  conjuncts(filter, tagParts);
  return std::all_of(tagParts.begin(), tagParts.end(), [&](std::string_view tp) {
    const std::string term = canonical(tp);
    return std::any_of(query.begin(), query.end(), [&](const std::string& q) { return termImplies(q, term); });
  });
}

bool tagKeepsQueryRows(Relate4& r, const Tag4& t) {
  if (!t.hasFilter()) return true;
  const std::string_view filter = t.filterText();
  for (const auto& [text, keeps] : r.filterVerdicts)
    if (text == filter) return keeps;
  const bool keeps = filterKeepsQueryRows(filter, r.queryTerms);
  r.filterVerdicts.emplace_back(std::string(filter), keeps);
  return keeps;
}

// A tag can stand for the rows of terms (the query's own, or some of them).
bool tagKeepsRows(Relate4& r, const Tag4& t, const std::vector<std::string>& terms) {
  if (&terms == &r.queryTerms) return tagKeepsQueryRows(r, t);
  return !t.hasFilter() || filterKeepsQueryRows(t.filterText(), terms);
}

bool isPoint(const Range& g) { return g.hasLow && g.hasHigh && g.low == g.high; }

// The best key range the terms (parts, in canonical form terms) give on the
// usable tags (only: that tag alone).
Range planRangeOver(Relate4& r, Data4* d, Tag4* only, const std::vector<std::string_view>& parts,
                    const std::vector<std::string>& terms) {
  Range best;
  if (!d->file->index || parts.empty()) return best;
  std::vector<Range> ranges;
  for (auto& index : d->file->index->files) {
    for (auto& t : index->tags) {
      if (only && t.get() != only) continue;
      const mdx::Tag& tag = *t->tag;
      if (tag.descending() || tag.unique() || !tagKeepsRows(r, *t, terms)) continue;
      if (tag.type() != mdx::KeyType::character && tag.type() != mdx::KeyType::numeric) continue;
      const std::string key = normalise(tag.expression());
      const std::vector<std::string_view> kp = keyParts(key);
      const std::size_t keyLength = static_cast<std::size_t>(tag.keyLength());
      const bool character = tag.type() == mdx::KeyType::character;
      // The widths of the key's leading parts, as far as they are known.
      std::vector<std::size_t> widths;
      if (character && kp.size() > 1) {
        for (std::size_t i = 0, used = 0; i < kp.size() && used < keyLength; ++i) {
          const std::size_t w = std::min(partWidth(d, kp[i]), keyLength - used);
          if (w == 0) break;
          widths.push_back(w);
          used += w;
          if (w < partWidth(d, kp[i])) break;  // the key cuts it short
        }
      }
      const std::size_t w0 = widths.empty() ? 0 : widths[0];
      std::vector<Range> byPart(widths.size());  // each part's own bounds
      for (std::size_t i = 0; i < widths.size(); ++i) byPart[i].width = widths[i];
      for (std::string_view part : parts) {
        Bound b;
        if (!readBound(d, part, b)) continue;
        asStrPartBound(d, kp, b);
        for (std::size_t i = 0; i < widths.size(); ++i)
          if (b.side == kp[i] && b.lit.isString) tighten(byPart[i], b.op, b.lit);
        Range r;
        r.tag = t.get();
        if (b.side == key) {
          r.numeric = !character;
          r.width = keyLength;
        } else if (w0 && b.side == kp[0]) {
          r.width = w0;  // the key's leading C field or date
        } else {
          continue;
        }
        if (r.numeric == b.lit.isString) continue;
        auto same = std::find_if(ranges.begin(), ranges.end(), [&](const Range& o) {
          return o.tag == r.tag && o.width == r.width && o.numeric == r.numeric && o.lead == 0;
        });
        if (same == ranges.end()) {
          ranges.push_back(r);
          same = ranges.end() - 1;
        }
        tighten(*same, b.op, b.lit);
      }
      // Leading parts held to one value each and the part after them
      // bounded: one range over all of them (a location's claims of a
      // transmit window, of one status, of one line of business and status).
      std::size_t held = 0;
      std::string prefix;
      while (held < byPart.size() && isPoint(byPart[held])) prefix += byPart[held++].low;
      if (held == 0) continue;
      Range both;
      both.tag = t.get();
      both.hasLow = both.hasHigh = true;
      if (held < byPart.size() && (byPart[held].hasLow || byPart[held].hasHigh)) {
        const Range& next = byPart[held];
        both.lead = prefix.size();
        both.width = prefix.size() + next.width;
        both.low = prefix + (next.hasLow ? next.low : std::string(next.width, '\0'));
        both.high = prefix + (next.hasHigh ? next.high : std::string(next.width, '\xFF'));
      } else if (held >= 2) {
        both.lead = prefix.size() - byPart[held - 1].width;
        both.width = prefix.size();
        both.low = both.high = prefix;
      } else {
        continue;
      }
      ranges.push_back(std::move(both));
    }
  }
  for (const Range& r : ranges)
    if (r.score() > best.score() || (r.score() == best.score() && r.score() > 0 && r.width > best.width))
      best = r;
  return best;
}

Range planRange(Relate4& r, Data4* d, Tag4* only) { return planRangeOver(r, d, only, r.queryParts, r.queryTerms); }

// ---- walking ----

bool beforeLow(const Range& g, std::string_view key) {
  if (!g.hasLow) return false;
  if (g.numeric) return mdx::decodeNumericKey(key) < g.lowN;
  return std::memcmp(key.data(), g.low.data(), g.width) < 0;
}

bool afterHigh(const Range& g, std::string_view key) {
  if (!g.hasHigh) return false;
  if (g.numeric) return mdx::decodeNumericKey(key) > g.highN;
  return std::memcmp(key.data(), g.high.data(), g.width) > 0;
}

bool beforeLow(const Relate4& r, std::string_view key) { return beforeLow(r.range, key); }
bool afterHigh(const Relate4& r, std::string_view key) { return afterHigh(r.range, key); }

int markMembers(Relate4& r);

// About as long as a row read and tested takes, a tag walk passes over this
// many entries.
constexpr std::size_t kKeysPerRowRead = 32;

// 1 the row passes, 0 it does not, < 0 error.
int passes(Relate4& r, Data4* d, std::uint32_t rec) {
  if (r.byMembers) {
    if (r.membersTag->generation() != r.membersGeneration)
      if (int rc = markMembers(r)) return rc;
    const std::size_t word = rec / 64;
    if (word >= r.members.size() || !((r.members[word] >> (rec % 64)) & 1)) return 0;
  }
  const int rc = goRecord(d, static_cast<long>(rec), true);
  if (rc) return rc > 0 ? 0 : rc;
  if (!r.query) return 1;
  HandleView view(d, &r.queryOthers);
  if (int e = r.query->evaluate(view, r.c4->eval)) return fail(r.c4, e);
  if (r.query->resultTruth() == 1) return 1;
  if (r.membersCost && !r.byMembers && ++r.failedReads * kKeysPerRowRead > r.membersCost) r.byMembers = true;
  return 0;
}

int endAt(Relate4& r, Data4* d) {
  r.at = Relate4::At::end;
  goEof(d);
  return r4eof;
}

// From the cursor's entry (st), moving forward or back to the first row
// that passes; 0 on it, r4eof when the range or tag ends.
int settleTag(Relate4& r, Data4* d, mdx::Status st, bool forward) {
  mdx::Cursor& c = *r.cursor;
  for (;;) {
    if (st == mdx::Status::end) return endAt(r, d);
    if (st != mdx::Status::ok && st != mdx::Status::after) return fail(r.c4, statusToError(st));
    if (forward ? afterHigh(r, c.key()) : beforeLow(r, c.key())) return endAt(r, d);
    if (forward ? !beforeLow(r, c.key()) : !afterHigh(r, c.key())) {
      const int p = passes(r, d, c.recno());
      if (p < 0) return p;
      if (p) {
        r.at = Relate4::At::row;
        r.rec = c.recno();
        return 0;
      }
    }
    st = forward ? c.next() : c.prev();
  }
}

// fresh: re-reads a shared table's count first; otherwise other processes'
// appends are looked for only once a forward walk passes the known end.
int settleRecords(Relate4& r, Data4* d, std::int64_t from, bool forward, bool fresh) {
  if (fresh && d->shared()) d->file->refreshCount();
  for (;;) {
    const std::int64_t count = d->count();
    for (std::int64_t rec = from; rec >= 1 && rec <= count; rec += forward ? 1 : -1) {
      const int p = passes(r, d, static_cast<std::uint32_t>(rec));
      if (p < 0) return p;
      if (p) {
        r.at = Relate4::At::row;
        r.rec = static_cast<std::uint32_t>(rec);
        return 0;
      }
    }
    if (!forward || !d->shared() || d->file->refreshCount() != 0 || d->count() <= count) break;
    from = std::max<std::int64_t>(from, count + 1);
  }
  return endAt(r, d);
}

// Grouped walk: from the cursor's entry (st), the next run of equal keys in
// the range (forward or back) with a row that passes, sorted by the whole
// sort expression; on its first (forward) or last row.
int onGroupRow(Relate4& r, Data4* d) {
  r.at = Relate4::At::row;
  r.rec = r.group[r.groupPos].second;
  const int rc = goRecord(d, static_cast<long>(r.rec), true);
  return rc > 0 ? 0 : rc;
}

int collectGroup(Relate4& r, Data4* d, mdx::Status st, bool forward) {
  mdx::Cursor& c = *r.cursor;
  HandleView view(d, &r.sortOthers);
  for (;;) {
    if (st == mdx::Status::end) return endAt(r, d);
    if (st != mdx::Status::ok && st != mdx::Status::after) return fail(r.c4, statusToError(st));
    const std::string key(c.key());
    if (forward ? afterHigh(r, key) : beforeLow(r, key)) return endAt(r, d);
    const bool outside = forward ? beforeLow(r, key) : afterHigh(r, key);
    r.group.clear();
    while ((st == mdx::Status::ok || st == mdx::Status::after) && c.key() == key) {
      if (!outside) {
        const std::uint32_t rec = c.recno();
        const int p = passes(r, d, rec);
        if (p < 0) return p;
        if (p) {
          if (int e = r.sort->evaluate(view, r.c4->eval)) return fail(r.c4, e);
          r.group.emplace_back(std::string(r.sort->resultText()), rec);
        }
      }
      st = forward ? c.next() : c.prev();
    }
    if (st != mdx::Status::ok && st != mdx::Status::after && st != mdx::Status::end)
      return fail(r.c4, statusToError(st));
    if (r.group.empty()) continue;
    std::sort(r.group.begin(), r.group.end());
    r.groupKey = key;
    r.groupPos = forward ? 0 : r.group.size() - 1;
    return onGroupRow(r, d);
  }
}

// The next or previous run: found again from its key, as the tree may have
// changed since.
int stepGroup(Relate4& r, Data4* d, bool forward) {
  if (forward && r.groupPos + 1 < r.group.size()) {
    ++r.groupPos;
    return onGroupRow(r, d);
  }
  if (!forward && r.groupPos > 0) {
    --r.groupPos;
    return onGroupRow(r, d);
  }
  mdx::Cursor& c = *r.cursor;
  mdx::Status st = c.seek(r.groupKey);
  if (forward) {
    while ((st == mdx::Status::ok || st == mdx::Status::after) && c.key() == r.groupKey) st = c.next();
  } else {
    st = st == mdx::Status::end ? c.last() : c.prev();
  }
  return collectGroup(r, d, st, forward);
}

int walkFirst(Relate4& r, Data4* d) {
  if (r.none) return endAt(r, d);
  if (!r.cursor) return settleRecords(r, d, 1, true, true);
  mdx::Status st;
  if (r.range.hasLow)
    st = r.cursor->seek(r.range.numeric ? mdx::encodeNumericKey(r.range.lowN) : r.range.low);
  else
    st = r.cursor->first();
  return r.grouped ? collectGroup(r, d, st, true) : settleTag(r, d, st, true);
}

int walkLast(Relate4& r, Data4* d) {
  if (r.none) return endAt(r, d);
  if (!r.cursor) {
    if (d->shared()) d->file->refreshCount();
    return settleRecords(r, d, d->count(), false, false);
  }
  mdx::Cursor& c = *r.cursor;
  mdx::Status st;
  if (!r.range.hasHigh) {
    st = c.last();
  } else if (r.range.numeric) {
    st = c.seek(mdx::encodeNumericKey(r.range.highN));
    while (st == mdx::Status::ok || st == mdx::Status::after) {
      if (afterHigh(r, c.key())) break;
      st = c.next();
    }
    st = st == mdx::Status::end ? c.last() : c.prev();
  } else {
    // Just past the high prefix: one seek, however many rows share it.
    std::string past = r.range.high;
    while (!past.empty() && static_cast<unsigned char>(past.back()) == 0xFF) past.pop_back();
    if (past.empty()) {
      st = c.last();
    } else {
      past.back() = static_cast<char>(static_cast<unsigned char>(past.back()) + 1);
      st = c.seek(past);
      st = st == mdx::Status::end ? c.last() : c.prev();
    }
  }
  return r.grouped ? collectGroup(r, d, st, false) : settleTag(r, d, st, false);
}

int walkStep(Relate4& r, Data4* d, bool forward) {
  if (!r.cursor)
    return settleRecords(r, d, static_cast<std::int64_t>(r.rec) + (forward ? 1 : -1), forward, false);
  if (r.grouped) return stepGroup(r, d, forward);
  // The cursor is ours alone; it re-finds its entry when the tree changed.
  const mdx::Status st = forward ? r.cursor->next() : r.cursor->prev();
  return settleTag(r, d, st, forward);
}

// A key whose last term is LEFT(field,n) cut short, with the whole field in
// its place ("" for any other key): such a key leads a sort on that field.
std::string uncutKey(const std::string& key) {
  const std::size_t at = key.rfind("LEFT(");
  if (at == std::string::npos || (at != 0 && key[at - 1] != '+') || key.back() != ')') return "";
  const std::string inner = key.substr(at + 5, key.size() - at - 6);
  const std::size_t comma = inner.rfind(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == inner.size()) return "";
  for (std::size_t i = comma + 1; i < inner.size(); ++i)
    if (inner[i] < '0' || inner[i] > '9') return "";
  for (std::size_t i = 0; i < comma; ++i)
    if (!(std::isalnum(static_cast<unsigned char>(inner[i])) || inner[i] == '_')) return "";
  return key.substr(0, at) + inner.substr(0, comma);
}

// A tag whose order is the sort's, with the query's range on it: the sort
// is the tag's whole key, or the key after its leading C field when the
// query holds that field to one value; or either of those leads the sort,
// and each run of equal keys is sorted on its own. Equal keys come in
// record order, as the sort breaks its ties. Nothing (tag null) when no
// tag serves.
Range planSortTag(Data4* d, Relate4& r) {
  if (!d->file->index) return {};
  const expr::Expression& sort = *r.sort;
  const char type = sort.type();
  if ((type != 'C' && type != 'N') || (type == 'C' && !sort.fixedLength())) return {};
  const std::string wanted = normalise(stripParens(sort.text()));
  // Of the tags that serve, a bounded range first, then the filter that
  // leaves out most rows (the most filter terms).
  Range best;
  std::size_t bestTerms = 0;
  auto consider = [&](Range range, const Tag4& t) {
    std::vector<std::string_view> terms;
    if (t.hasFilter()) conjuncts(t.filterText(), terms);
    const auto rank = [](const Range& g, std::size_t n) { return std::make_tuple(g.score(), !g.grouped, n); };
    if (!best.tag || rank(range, terms.size()) > rank(best, bestTerms)) {
      best = std::move(range);
      bestTerms = terms.size();
    }
  };
  for (auto& index : d->file->index->files) {
    for (auto& t : index->tags) {
      const mdx::Tag& tag = *t->tag;
      if (tag.descending() || tag.unique() || !tagKeepsQueryRows(r, *t)) continue;
      const std::string key = normalise(tag.expression());
      const std::size_t keyLength = static_cast<std::size_t>(tag.keyLength());
      if (type == 'N') {
        if (key != wanted || tag.type() != mdx::KeyType::numeric) continue;
        Range range = planRange(r, d, t.get());
        range.tag = t.get();
        consider(std::move(range), *t);
        continue;
      }
      if (tag.type() != mdx::KeyType::character) continue;
      const std::size_t sortLength = static_cast<std::size_t>(sort.length());
      if (key == wanted) {
        if (sortLength != keyLength) continue;
        Range range = planRange(r, d, t.get());
        range.tag = t.get();
        consider(std::move(range), *t);
        continue;
      }
      const auto leads = [&](const std::string& k) {
        return wanted == k || (wanted.size() > k.size() + 1 && wanted.compare(0, k.size(), k) == 0 && wanted[k.size()] == '+');
      };
      const std::string uncut = uncutKey(key);
      if (keyLength < sortLength && ((wanted.size() > key.size() + 1 && leads(key)) || (!uncut.empty() && leads(uncut)))) {
        Range range = planRange(r, d, t.get());
        range.tag = t.get();
        range.grouped = true;
        consider(std::move(range), *t);
        continue;
      }
      // A leading C field the query holds to one value, then the sort's
      // whole expression, or the start of it (walked a run at a time).
      const std::size_t plus = key.find('+');
      if (plus == std::string::npos) continue;
      const std::string_view rest = std::string_view(key).substr(plus + 1);
      const int f = fieldIndex(d, std::string_view(key).substr(0, plus));
      if (f < 0 || d->desc(f).type != 'C') continue;
      const std::size_t width = d->desc(f).len;
      bool grouped = false;
      if (rest == wanted) {
        if (width + sortLength != keyLength) continue;
      } else if (wanted.size() > rest.size() + 1 && wanted.compare(0, rest.size(), rest) == 0 &&
                 wanted[rest.size()] == '+' && keyLength < width + sortLength) {
        grouped = true;
      } else {
        continue;
      }
      Range range = planRange(r, d, t.get());
      if (range.tag == t.get() && !range.numeric && range.hasLow && range.hasHigh &&
          range.width >= width && range.low.compare(0, width, range.high, 0, width) == 0) {
        range.grouped = grouped;
        consider(std::move(range), *t);
      }
    }
  }
  return best;
}

// A term every entry of the range satisfies as a bound of it: =, ==, >= or
// <= between the range's key (or leading field) and a literal it holds whole.
// A date compared with STOD() leaves blank dates to the comparison: an upper
// bound is exact only beside a lower one on the same part of the key.
bool dateBoundExact(const Bound& b, const Range& g, std::size_t offset) {
  if (!b.date || b.op != "<=") return true;
  return g.hasLow && g.low.size() >= offset + 8 && g.low.compare(offset, 8, std::string(8, '\0')) != 0;
}

bool boundOfRange(const Range& g, Data4* d, std::string_view part, const std::string& key) {
  Bound b;
  if (!readBound(d, part, b)) return false;
  if (b.op != "=" && b.op != "==" && b.op != ">=" && b.op != "<=") return false;
  const mdx::Tag& tag = *g.tag->tag;
  const std::vector<std::string_view> kp = keyParts(key);
  if (g.numeric) return !b.lit.isString && b.side == key;
  asStrPartBound(d, kp, b);
  if (!b.lit.isString) return false;
  if (g.lead) {
    // A part the range holds to one value, or the part after them it bounds.
    for (std::size_t i = 0, at = 0; i < kp.size() && at < g.width; ++i) {
      const std::size_t w = partWidth(d, kp[i]);
      if (w == 0) return false;
      if (b.side == kp[i]) {
        if (b.lit.text.size() > w || (b.op == "==" && b.lit.text.size() != w)) return false;
        if (at + w <= g.lead) return dateBoundExact(b, g, at);
        return at == g.lead && at + w == g.width && dateBoundExact(b, g, at);
      }
      at += w;
    }
    return false;
  }
  if (b.lit.text.size() > g.width) return false;
  if (b.side == key) return g.width == static_cast<std::size_t>(tag.keyLength()) && dateBoundExact(b, g, 0);
  return kp.size() > 1 && b.side == kp[0] && partWidth(d, kp[0]) == g.width && dateBoundExact(b, g, 0);
}

// Each .AND. term of the query is one of the walked tag's filter terms or a
// bound its range keeps exactly.
bool rangeIsExactOver(Data4* d, Tag4* walkTag, const Range& range, const std::vector<std::string_view>& parts,
                      const std::vector<std::string>& terms) {
  if (parts.empty()) return false;
  std::vector<std::string> tagTerms;
  if (walkTag->hasFilter()) {
    std::vector<std::string_view> tagParts;
    conjuncts(walkTag->filterText(), tagParts);
    tagTerms = canonicalTerms(tagParts);
  }
  const std::string key = normalise(walkTag->tag->expression());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (std::find(tagTerms.begin(), tagTerms.end(), terms[i]) != tagTerms.end()) continue;
    if (range.tag != walkTag || !boundOfRange(range, d, parts[i], key)) return false;
  }
  return true;
}

bool rangeIsExact(const Relate4& r, Data4* d, Tag4* walkTag, const Range& range) {
  if (!walkTag) return false;
  if (r.query && r.queryText.empty()) return false;
  if (!r.query) return true;
  return rangeIsExactOver(d, walkTag, range, r.queryParts, r.queryTerms);
}

// The entry numbers of range g on tag: from its first entry to just past
// its last (the whole tag when g bounds another tag).
mdx::Status entriesOf(const Range& g, Tag4* on, std::size_t& from, std::size_t& to) {
  mdx::Tag& tag = *on->tag;
  std::size_t total = 0;
  mdx::Status st = tag.entries(total);
  if (st != mdx::Status::ok) return st;
  from = 0;
  to = total;
  mdx::Cursor c(tag);
  const auto numberOf = [&](mdx::Status found, std::size_t& at) {
    if (found == mdx::Status::end) {
      at = total;
      return mdx::Status::ok;
    }
    if (found != mdx::Status::ok && found != mdx::Status::after) return found;
    return c.position(at);
  };
  if (g.tag == on && g.hasLow) {
    st = numberOf(c.seek(g.numeric ? mdx::encodeNumericKey(g.lowN) : g.low), from);
    if (st != mdx::Status::ok) return st;
  }
  if (g.tag == on && g.hasHigh) {
    if (g.numeric) {
      st = c.seek(mdx::encodeNumericKey(g.highN));
      while ((st == mdx::Status::ok || st == mdx::Status::after) && !afterHigh(g, c.key())) st = c.next();
    } else {
      std::string past = g.high;
      while (!past.empty() && static_cast<unsigned char>(past.back()) == 0xFF) past.pop_back();
      if (past.empty()) {
        st = mdx::Status::end;
      } else {
        past.back() = static_cast<char>(static_cast<unsigned char>(past.back()) + 1);
        st = c.seek(past);
      }
    }
    if ((st = numberOf(st, to)) != mdx::Status::ok) return st;
  }
  if (to < from) to = from;
  return mdx::Status::ok;
}

mdx::Status rangeEntries(Relate4& r, std::size_t& from, std::size_t& to) {
  return entriesOf(r.range, r.walkTag, from, to);
}

// Walking the sort's tag to find a query's few rows (one patient's plans
// in name order) reads the tag until its end: those few, found through the
// tag whose range holds them and sorted, are read instead when the range
// is much the smaller.
constexpr std::size_t kFewRows = 4096;

// A list's first screen.
constexpr std::size_t kScreenRows = 25;

// Reading the rows elsewhere (rows of them) and sorting them beats walking
// the sort's tag (entries) to a screen of rows. Where the rows are counted
// only by collecting them (inexact: the count a list's end needs), a few are
// always collected; where the tags count them, the walk reads about
// kScreenRows * entries / rows entries, testing rows until the record
// numbers take over, and rows spread thickly enough are found sooner so.
bool readingRowsElsewherePays(std::size_t rows, std::size_t entries, bool countedElsewhere) {
  if (rows > kFewRows || rows * 8 > entries) return false;
  if (rows == 0 || !countedElsewhere) return true;
  const std::size_t walked = kScreenRows * entries / rows;
  const std::size_t walkCost = kScreenRows + std::min(walked, rows / kKeysPerRowRead) + walked / kKeysPerRowRead;
  return rows < walkCost;
}

bool fewerRowsElsewhere(const Range& other, bool otherExact, const Range& byTag) {
  if (!other.tag || other.tag == byTag.tag || other.score() == 0) return false;
  std::size_t from = 0, to = 0, sortFrom = 0, sortTo = 0;
  if (entriesOf(other, other.tag, from, to) != mdx::Status::ok ||
      entriesOf(byTag, byTag.tag, sortFrom, sortTo) != mdx::Status::ok)
    return false;
  return readingRowsElsewherePays(to - from, sortTo - sortFrom, otherExact);
}

std::vector<std::uintptr_t> tagsOf(Data4* d) {
  std::vector<std::uintptr_t> out;
  if (!d->file->index) return out;
  for (auto& index : d->file->index->files) {
    out.push_back(reinterpret_cast<std::uintptr_t>(index.get()));
    out.push_back(static_cast<std::uintptr_t>(index->tagReads));
    for (auto& t : index->tags) {
      out.push_back(reinterpret_cast<std::uintptr_t>(t.get()));
      out.push_back(reinterpret_cast<std::uintptr_t>(t->tag));
    }
  }
  return out;
}

// Without a sort the rows come in the table's order: only the selected tag
// can serve a range, and record order reads the records.
Tag4* walkTagOf(const Relate4& r, Data4* d, const Range& range) {
  return range.tag ? range.tag : (r.sort ? nullptr : d->tag);
}

const Relate4::Shape& shapeOf(Relate4& r, Data4* d) {
  Relate4::Shape& s = r.shape;
  const std::string_view sortText = r.sort ? std::string_view(r.sort->text()) : std::string_view();
  std::vector<std::uintptr_t> tags = tagsOf(d);
  if (s.known && s.sortText == sortText && s.selected == d->tag && s.tags == tags) return s;
  s.known = false;
  s.sortText.assign(sortText);
  s.selected = d->tag;
  s.tags = std::move(tags);
  s.byTag = r.sort ? planSortTag(d, r) : Range{};
  s.byTagExact = s.byTag.tag && rangeIsExact(r, d, s.byTag.tag, s.byTag);
  s.other = r.sort || d->tag ? planRange(r, d, r.sort ? nullptr : d->tag) : Range{};
  s.otherExact = rangeIsExact(r, d, walkTagOf(r, d, s.other), s.other);
  s.counter.clear();
  s.counterKnown = false;
  s.withoutNot.clear();
  s.withInner.clear();
  s.complementKnown = false;
  s.known = true;
  return s;
}

// The query's terms with one .OR. term of equalities on one field (the
// locations of a list) put in turn as each of its equalities; none when the
// query has no such term.
std::vector<std::vector<std::string_view>> termAlternatives(Data4* d, const std::vector<std::string_view>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::vector<std::string_view> ors = disjuncts(parts[i]);
    if (ors.size() < 2) continue;
    std::string side;
    const bool equalities = std::all_of(ors.begin(), ors.end(), [&](std::string_view o) {
      Bound b;
      if (!readBound(d, stripParens(o), b) || (b.op != "=" && b.op != "==") || !b.lit.isString || b.date) return false;
      if (!side.empty() && b.side != side) return false;
      side = b.side;
      return true;
    });
    if (!equalities) continue;
    std::vector<std::vector<std::string_view>> out;
    for (std::string_view o : ors) {
      out.push_back(parts);
      out.back()[i] = stripParens(o);
    }
    return out;
  }
  return {};
}

// Character ranges of one width, none overlapping another.
bool disjoint(std::vector<Range> set) {
  for (const Range& g : set)
    if (g.numeric || !g.hasLow || !g.hasHigh || g.width != set.front().width) return false;
  std::sort(set.begin(), set.end(), [](const Range& a, const Range& b) { return a.low < b.low; });
  for (std::size_t i = 1; i < set.size(); ++i)
    if (!(set[i - 1].high < set[i].low)) return false;
  return true;
}

// Ranges of a usable tag that together hold exactly the rows of the terms
// (parts, in canonical form terms), each once: one range, or one per
// equality of an .OR. term; none when no tag's ranges do.
std::vector<Range> exactRangesOf(Relate4& r, Data4* d, const std::vector<std::string_view>& parts,
                                 const std::vector<std::string>& terms) {
  std::vector<Range> out;
  if (!d->file->index || parts.empty()) return out;
  std::vector<Tag4*> usable;
  for (auto& index : d->file->index->files)
    for (auto& t : index->tags)
      if (!t->tag->descending() && !t->tag->unique() && tagKeepsRows(r, *t, terms)) usable.push_back(t.get());
  for (Tag4* on : usable) {
    Range g = planRangeOver(r, d, on, parts, terms);
    if (rangeIsExactOver(d, on, g, parts, terms)) {
      g.tag = on;  // the whole tag, where no range was found on it
      out.push_back(std::move(g));
      return out;
    }
  }
  const auto alternatives = termAlternatives(d, parts);
  if (alternatives.empty()) return out;
  std::vector<std::vector<std::string>> alternativeTerms;
  for (const auto& alternative : alternatives) alternativeTerms.push_back(canonicalTerms(alternative));
  for (Tag4* on : usable) {
    std::vector<Range> set;
    for (std::size_t k = 0; k < alternatives.size(); ++k) {
      Range g = planRangeOver(r, d, on, alternatives[k], terms);
      if (g.tag != on || !rangeIsExactOver(d, on, g, alternatives[k], alternativeTerms[k])) break;
      set.push_back(std::move(g));
    }
    if (set.size() == alternatives.size() && disjoint(set)) return set;
  }
  return out;
}

// Ranges of a usable tag that together hold exactly the query's rows, each
// once, where the walked one does not. Found once for the plan's shape.
const std::vector<Range>* exactRangesElsewhere(Relate4& r, Data4* d) {
  Relate4::Shape& s = r.shape;
  shapeOf(r, d);  // the tags as they stand now
  if (!d->file->index) return nullptr;
  if (!s.counterKnown) {
    s.counterKnown = true;
    s.counter.clear();
    if (r.query) {
      s.counter = exactRangesOf(r, d, r.queryParts, r.queryTerms);
    } else {
      // Every row: the first tag that holds them all.
      for (auto& index : d->file->index->files)
        for (auto& t : index->tags)
          if (s.counter.empty() && !t->tag->descending() && !t->tag->unique() && !t->hasFilter()) {
            s.counter.emplace_back();
            s.counter.back().tag = t.get();
          }
    }
  }
  return s.counter.empty() ? nullptr : &s.counter;
}

// f(record number) for each entry of the exact ranges elsewhere, in key
// order; its error stops.
template <class F>
int eachCounted(Relate4& r, F f) {
  for (const Range& g : r.shape.counter) {
    mdx::Cursor c(*g.tag->tag);
    mdx::Status st = g.hasLow ? c.seek(g.numeric ? mdx::encodeNumericKey(g.lowN) : g.low) : c.first();
    for (; st == mdx::Status::ok || st == mdx::Status::after; st = c.next()) {
      if (afterHigh(g, c.key())) break;
      if (int e = f(c.recno())) return e;
    }
    if (st != mdx::Status::ok && st != mdx::Status::after && st != mdx::Status::end)
      return fail(r.c4, statusToError(st));
  }
  return 0;
}

// One bit per record number in the exact ranges elsewhere.
int markMembers(Relate4& r) {
  r.members.clear();
  r.membersGeneration = r.membersTag->generation();
  return eachCounted(r, [&](std::uint32_t rec) {
    if (rec / 64 >= r.members.size()) r.members.resize(rec / 64 + 1);
    r.members[rec / 64] |= std::uint64_t{1} << (rec % 64);
    return 0;
  });
}

// The entries of the ranges, added up.
mdx::Status entriesOfAll(const std::vector<Range>& set, std::size_t& rows) {
  rows = 0;
  for (const Range& g : set) {
    std::size_t from = 0, to = 0;
    if (const mdx::Status st = entriesOf(g, g.tag, from, to); st != mdx::Status::ok) return st;
    rows += to - from;
  }
  return mdx::Status::ok;
}

// The rows of the exact ranges elsewhere, counted from the tag's pages;
// false when there are none to count from.
bool rowsElsewhere(Relate4& r, Data4* d, std::size_t& rows, mdx::Status& st) {
  const std::vector<Range>* set = exactRangesElsewhere(r, d);
  if (!set) return false;
  st = entriesOfAll(*set, rows);
  return true;
}

// The rows of a query with a .NOT. term (a list's inverted filter), counted
// from the tags' pages: those of the query without the term less those with
// the term's inner terms in its place, where ranges hold each exactly; false
// when no such term is found.
bool rowsByComplement(Relate4& r, Data4* d, std::size_t& rows, mdx::Status& st) {
  Relate4::Shape& s = r.shape;
  shapeOf(r, d);  // the tags as they stand now
  if (!d->file->index || !r.query) return false;
  if (!s.complementKnown) {
    s.complementKnown = true;
    for (std::size_t i = 0; i < r.queryParts.size() && s.withInner.empty(); ++i) {
      const std::string_view term = stripParens(r.queryParts[i]);
      if (!atWord(term, 0, ".NOT.")) continue;
      std::vector<std::string_view> without = r.queryParts;
      without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
      std::vector<std::string_view> with = without;
      conjuncts(term.substr(5), with);
      std::vector<Range> withoutRanges = exactRangesOf(r, d, without, canonicalTerms(without));
      if (withoutRanges.empty()) continue;
      std::vector<Range> withRanges = exactRangesOf(r, d, with, canonicalTerms(with));
      if (withRanges.empty()) continue;
      s.withoutNot = std::move(withoutRanges);
      s.withInner = std::move(withRanges);
    }
  }
  if (s.withInner.empty()) return false;
  std::size_t all = 0, inner = 0;
  if ((st = entriesOfAll(s.withoutNot, all)) != mdx::Status::ok) return true;
  if ((st = entriesOfAll(s.withInner, inner)) != mdx::Status::ok) return true;
  if (inner > all) st = mdx::Status::corrupt;
  rows = all - std::min(inner, all);
  return true;
}

void plan(Relate4& r, Data4* d) {
  r.sortByTag = false;
  r.grouped = false;
  r.exact = false;
  r.none = false;
  r.fromCounter = false;
  r.byMembers = false;
  r.membersCost = r.failedReads = 0;
  const Relate4::Shape& s = shapeOf(r, d);
  if (s.byTag.tag && !fewerRowsElsewhere(s.other, s.otherExact, s.byTag)) {
    // A walk of the sort's tag that tests rows: where other ranges hold
    // exactly the query's rows, none means nothing to walk, and a few are
    // read from there and sorted instead.
    std::size_t rows = 0, sortFrom = 0, sortTo = 0;
    mdx::Status st = mdx::Status::ok;
    if (!s.byTagExact && rowsElsewhere(r, d, rows, st) && st == mdx::Status::ok) {
      if (rows == 0) {
        r.none = true;
      } else if (entriesOf(s.byTag, s.byTag.tag, sortFrom, sortTo) == mdx::Status::ok) {
        if (readingRowsElsewherePays(rows, sortTo - sortFrom, true)) {
          r.fromCounter = true;
          return;
        }
        // Up to half the walked entries: most rows read would fail.
        if (rows * 2 <= sortTo - sortFrom) {
          r.membersCost = rows;
          r.membersTag = s.counter.front().tag->tag;
          r.membersGeneration = r.membersTag->generation() - 1;  // marked at the first test
        }
      }
    }
    r.sortByTag = true;
    r.grouped = s.byTag.grouped;
    r.range = s.byTag;
    r.walkTag = s.byTag.tag;
    r.cursor = std::make_unique<mdx::Cursor>(*r.walkTag->tag);
    r.exact = s.byTagExact;
    return;
  }
  r.range = s.other;
  r.walkTag = walkTagOf(r, d, s.other);
  r.cursor = r.walkTag ? std::make_unique<mdx::Cursor>(*r.walkTag->tag) : nullptr;
  r.exact = s.otherExact;
}

// Skips longer than this go by entry number on an exact range.
constexpr long kFarSkip = 16;

// An exact range's skip by entry number; -1 where it does not apply.
int skipByNumber(Relate4& r, Data4* d, long n) {
  if (!r.exact || !r.cursor || (n <= kFarSkip && n >= -kFarSkip)) return -1;
  if (r.at == Relate4::At::row && !r.grouped && !r.cursor->valid()) return -1;
  std::size_t from = 0, to = 0, here = 0;
  mdx::Status st = rangeEntries(r, from, to);
  if (st == mdx::Status::ok && r.at == Relate4::At::row) {
    if (r.grouped) {
      // The run's first entry, and the row's place in the run.
      mdx::Cursor run(*r.walkTag->tag);
      st = run.seek(r.groupKey);
      if (st == mdx::Status::ok) st = run.position(here);
      here += r.groupPos;
    } else {
      st = r.cursor->position(here);
    }
  }
  if (st != mdx::Status::ok) return fail(r.c4, statusToError(st));
  if (r.at == Relate4::At::end) here = to;
  const long long target = static_cast<long long>(here) + n;
  if (target >= static_cast<long long>(to)) return endAt(r, d);
  if (target < static_cast<long long>(from)) {
    const int rc = walkFirst(r, d);
    return rc ? rc : r4bof;
  }
  if ((st = r.cursor->moveTo(static_cast<std::size_t>(target))) != mdx::Status::ok)
    return fail(r.c4, statusToError(st));
  if (r.grouped) {
    // The run of the entry's key, sorted; the row is as far into it as the entry.
    const std::string key(r.cursor->key());
    std::size_t first = 0;
    if ((st = r.cursor->seek(key)) != mdx::Status::ok || (st = r.cursor->position(first)) != mdx::Status::ok)
      return fail(r.c4, statusToError(st == mdx::Status::after ? mdx::Status::corrupt : st));
    if (const int rc = collectGroup(r, d, mdx::Status::ok, true)) return rc;
    r.groupPos = std::min(static_cast<std::size_t>(target) - first, r.group.size() - 1);
    return onGroupRow(r, d);
  }
  r.at = Relate4::At::row;
  r.rec = r.cursor->recno();
  const int rc = goRecord(d, static_cast<long>(r.rec), true);
  return rc > 0 ? 0 : rc;
}

// Whether the rows are walked (in a tag's or the record order) rather than
// collected and sorted.
bool walked(const Relate4& r) { return !r.sort || r.sortByTag; }

constexpr std::uint32_t kNoCopy = 0xFFFFFFFFu;
constexpr std::size_t kCopyBytes = 64u << 20;

// f() on each row that passes (the row read, r.rec its number), in the
// walked order, or from the exact ranges elsewhere; its error stops.
template <class F>
int eachRow(Relate4& r, Data4* d, F f) {
  if (!r.fromCounter) {
    for (int rc = walkFirst(r, d); rc != r4eof; rc = walkStep(r, d, true)) {
      if (rc < 0) return rc;
      if (int e = f()) return e;
    }
    return 0;
  }
  return eachCounted(r, [&](std::uint32_t rec) {
    const int p = passes(r, d, rec);
    if (p <= 0) return p;
    r.rec = rec;
    return f();
  });
}

// All passing rows, sorted by the sort expression (then record number).
int collectSorted(Relate4& r, Data4* d) {
  r.rows.clear();
  r.copies.clear();
  r.copyBytes.clear();
  const bool keepCopies = d->shared() && readAheadOn(d);
  r.copyStamp = readStamp(d);
  const std::size_t len = d->record.size();
  struct Row {
    std::uint32_t rec, offset, length;
    double number;
    std::uint32_t copy;
  };
  std::vector<Row> rows;
  std::string keys;
  const char type = r.sort->type();
  HandleView view(d, &r.sortOthers);
  const int rc = eachRow(r, d, [&]() -> int {
    if (int e = r.sort->evaluate(view, r.c4->eval)) return fail(r.c4, e);
    Row row{r.rec, 0, 0, 0, kNoCopy};
    if (keepCopies && r.copyBytes.size() + len <= kCopyBytes) {
      row.copy = static_cast<std::uint32_t>(r.copyBytes.size());
      r.copyBytes.insert(r.copyBytes.end(), d->record.begin(), d->record.end());
    }
    if (type == 'C') {
      const std::string_view t = r.sort->resultText();
      row.offset = static_cast<std::uint32_t>(keys.size());
      row.length = static_cast<std::uint32_t>(t.size());
      keys.append(t);
    } else {
      row.number = r.sort->resultNumber();
    }
    rows.push_back(row);
    return 0;
  });
  if (rc) return rc;
  const char* base = keys.data();
  std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    if (type == 'C') {
      const int c = std::string_view(base + a.offset, a.length).compare(std::string_view(base + b.offset, b.length));
      if (c != 0) return c < 0;
    } else if (a.number != b.number) {
      return a.number < b.number;
    }
    return a.rec < b.rec;
  });
  r.rows.reserve(rows.size());
  for (const Row& row : rows) r.rows.push_back(row.rec);
  // A drop or a write while collecting leaves the copies unusable from the start.
  if (keepCopies && !r.copyBytes.empty() && readStamp(d) == r.copyStamp) {
    r.copies.reserve(rows.size());
    for (const Row& row : rows) r.copies.push_back(row.copy);
  } else {
    r.copyBytes.clear();
  }
  return 0;
}

int onSorted(Relate4& r, Data4* d) {
  r.at = Relate4::At::row;
  r.rec = r.rows[r.pos];
  const std::uint32_t copy = r.copies.empty() ? kNoCopy : r.copies[r.pos];
  const int rc = copy == kNoCopy ? goRecord(d, static_cast<long>(r.rec), true)
                                 : goRecordCopy(d, r.rec, r.copyBytes.data() + copy, r.copyStamp);
  return rc > 0 ? 0 : rc;
}

void destroy(Relate4* r) {
  auto& list = r->c4->relations;
  list.erase(std::remove(list.begin(), list.end(), r), list.end());
  releaseHandle(r->handle);
  delete r;
}

// A query's position, put back when a move tried without the index lock
// met a writer (see throughIndex). A cursor that the move replaced (a new
// plan) is planned again by the repeated move.
class RelateState final : public MoveState {
 public:
  explicit RelateState(Relate4& r) : r_(r) {}
  void save() override {
    cursor_ = r_.cursor.get();
    if (cursor_) r_.savedCursor = *cursor_;
    rec_ = r_.rec;
    at_ = r_.at;
    pos_ = r_.pos;
    group_ = r_.group;
    groupPos_ = r_.groupPos;
    groupKey_ = r_.groupKey;
  }
  void restore() override {
    if (cursor_ && r_.cursor.get() == cursor_ && r_.savedCursor) *cursor_ = *r_.savedCursor;
    r_.rec = rec_;
    r_.at = at_;
    r_.pos = pos_;
    r_.group = group_;
    r_.groupPos = groupPos_;
    r_.groupKey = groupKey_;
  }

 private:
  Relate4& r_;
  mdx::Cursor* cursor_ = nullptr;
  std::uint32_t rec_ = 0;
  Relate4::At at_ = Relate4::At::nowhere;
  std::size_t pos_ = 0;
  std::vector<std::pair<std::string, std::uint32_t>> group_;
  std::size_t groupPos_ = 0;
  std::string groupKey_;
};

// Every move reads the tags and records as they stand at one instant:
// under the index lock held shared, or without it when no writer came
// between (throughIndex).
template <class F>
int guarded(Relate4* r, F f) {
  Data4* d = lookup<Data4>(r->master, HandleKind::Table);
  if (!d) return e4param;
  try {
    if (int rc = writeCurrent(d)) return rc;
    RelateState state(*r);
    return throughIndex(d, [&] { return f(d); }, &state);
  } catch (...) {
    return fail(r->c4, e4memory);
  }
}

void setQueryText(Relate4& r, std::string_view text) {
  if (text == r.queryText && (text.empty() || !r.queryParts.empty())) return;  // the terms stand
  r.queryText.assign(text);
  r.queryParts.clear();
  r.filterVerdicts.clear();
  r.shape.known = false;
  if (!r.queryText.empty()) conjuncts(r.queryText, r.queryParts);
  r.queryTerms = canonicalTerms(r.queryParts);
}

int setExpression(Relate4* r, const char* text, bool isQuery) {
  Data4* d = lookup<Data4>(r->master, HandleKind::Table);
  if (!d) return e4param;
  try {
    std::unique_ptr<expr::Expression>& slot = isQuery ? r->query : r->sort;
    std::vector<std::uint32_t>& others = isQuery ? r->queryOthers : r->sortOthers;
    r->at = Relate4::At::nowhere;
    r->rows.clear();
    r->copies.clear();
    const bool none = !text || trim(text).empty();
    if (none) {
      slot.reset();
      if (isQuery) setQueryText(*r, "");
      return 0;
    }
    int code = 0;
    auto e = parseOver(d, text, true, &code, others);
    if (!e) return fail(r->c4, code);
    if (isQuery && e->type() != 'L') return fail(r->c4, expr::kExprNotLogical);
    slot = std::move(e);
    if (isQuery) setQueryText(*r, text);
    return 0;
  } catch (...) {
    return fail(r->c4, e4memory);
  }
}

}  // namespace

void freeRelations(Code4* c4) {
  while (!c4->relations.empty()) destroy(c4->relations.back());
}

extern "C" RELATE4 relate4init(DATA4 d4) {
  Data4* d = lookup<Data4>(d4, HandleKind::Table);
  if (!d) return 0;
  try {
    auto r = std::make_unique<Relate4>();
    r->c4 = d->c4;
    r->master = d4;
    r->handle = registerHandle(HandleKind::Relate, r.get());
    if (r->handle == 0) return fail(d->c4, e4memory), 0;
    d->c4->relations.push_back(r.get());
    return r.release()->handle;
  } catch (...) {
    fail(d->c4, e4memory);
    return 0;
  }
}

extern "C" DATA4 relate4data(RELATE4 r4) {
  Relate4* r = relateOf(r4);
  return r && lookup<Data4>(r->master, HandleKind::Table) ? r->master : 0;
}

extern "C" int relate4querySet(RELATE4 r4, const char* expression) {
  Relate4* r = relateOf(r4);
  return r ? setExpression(r, expression, true) : e4param;
}

extern "C" int relate4sortSet(RELATE4 r4, const char* expression) {
  Relate4* r = relateOf(r4);
  return r ? setExpression(r, expression, false) : e4param;
}

extern "C" int relate4skipEnable(RELATE4 r4, int enable) {
  Relate4* r = relateOf(r4);
  if (!r) return e4param;
  r->skipEnabled = enable != 0;
  return 0;
}

extern "C" int relate4doAll(RELATE4 r4) { return relateOf(r4) ? 0 : e4param; }

extern "C" int relate4top(RELATE4 r4) {
  Relate4* r = relateOf(r4);
  if (!r) return e4param;
  return guarded(r, [&](Data4* d) {
    plan(*r, d);
    if (walked(*r)) return walkFirst(*r, d);
    if (int rc = collectSorted(*r, d)) return rc;
    if (r->rows.empty()) return endAt(*r, d);
    r->pos = 0;
    return onSorted(*r, d);
  });
}

extern "C" int relate4bottom(RELATE4 r4) {
  Relate4* r = relateOf(r4);
  if (!r) return e4param;
  return guarded(r, [&](Data4* d) {
    if (r->at == Relate4::At::nowhere) plan(*r, d);
    if (walked(*r)) return walkLast(*r, d);
    if (r->at == Relate4::At::nowhere)
      if (int rc = collectSorted(*r, d)) return rc;
    if (r->rows.empty()) return endAt(*r, d);
    r->pos = r->rows.size() - 1;
    return onSorted(*r, d);
  });
}

extern "C" int relate4skip(RELATE4 r4, long n) {
  Relate4* r = relateOf(r4);
  if (!r) return e4param;
  return guarded(r, [&](Data4* d) -> int {
    if (r->at == Relate4::At::nowhere) return fail(r->c4, e4param);
    if (n == 0) {
      if (r->at == Relate4::At::end) return r4eof;
      const int rc = goRecord(d, static_cast<long>(r->rec), true);
      return rc > 0 ? 0 : rc;
    }
    if (!walked(*r)) {
      if (r->rows.empty()) return endAt(*r, d);
      long long target = r->at == Relate4::At::end ? static_cast<long long>(r->rows.size()) : static_cast<long long>(r->pos);
      target += n;
      if (target >= static_cast<long long>(r->rows.size())) return endAt(*r, d);
      if (target < 0) {
        r->pos = 0;
        const int rc = onSorted(*r, d);
        return rc ? rc : r4bof;
      }
      r->pos = static_cast<std::size_t>(target);
      return onSorted(*r, d);
    }
    if (n > 0 && r->at == Relate4::At::end) return r4eof;
    if (const int rc = skipByNumber(*r, d, n); rc != -1) return rc;
    for (long i = 0; i < n; ++i)
      if (int rc = walkStep(*r, d, true)) return rc;
    for (long i = 0; i > n; --i) {
      int rc = r->at == Relate4::At::end ? walkLast(*r, d) : walkStep(*r, d, false);
      if (rc == r4eof) {
        // Before the first row: back onto it.
        rc = walkFirst(*r, d);
        return rc ? rc : r4bof;
      }
      if (rc) return rc;
    }
    return 0;
  });
}

extern "C" long relate4count(RELATE4 r4) {
  Relate4* r = relateOf(r4);
  if (!r) return e4param;
  long n = -1;
  const int rc = guarded(r, [&](Data4* d) -> int {
    n = -1;
    if (r->at == Relate4::At::nowhere) plan(*r, d);
    if (!walked(*r)) {
      // Collected rows are counted once the first move has collected them.
      if (r->at != Relate4::At::nowhere) n = static_cast<long>(r->rows.size());
      return 0;
    }
    std::size_t from = 0, to = 0;
    mdx::Status st;
    if (r->exact && r->cursor) {
      st = rangeEntries(*r, from, to);
    } else {
      std::size_t rows = 0;
      if (!rowsElsewhere(*r, d, rows, st) && !rowsByComplement(*r, d, rows, st)) return 0;
      from = 0;
      to = rows;
    }
    if (st != mdx::Status::ok) return fail(r->c4, statusToError(st));
    n = static_cast<long>(to - from);
    return 0;
  });
  return rc < 0 ? rc : n;
}

namespace {

// The record numbers of range g on its tag, one bit each.
mdx::Status markRange(const Range& g, std::vector<std::uint64_t>& bits) {
  mdx::Cursor c(*g.tag->tag);
  mdx::Status st = g.hasLow ? c.seek(g.numeric ? mdx::encodeNumericKey(g.lowN) : g.low) : c.first();
  for (; st == mdx::Status::ok || st == mdx::Status::after; st = c.next()) {
    if (afterHigh(g, c.key())) break;
    const std::uint32_t rec = c.recno();
    if (rec / 64 >= bits.size()) bits.resize(rec / 64 + 1);
    bits[rec / 64] |= std::uint64_t{1} << (rec % 64);
  }
  return st == mdx::Status::end ? mdx::Status::ok : st == mdx::Status::after ? mdx::Status::ok : st;
}

// The walked range or the other planned one, whichever holds fewer entries
// (both hold every row of the query); null for record order, or where the
// range holds half the records or more: the query tests every record then,
// read in order, for less than a walk of the tag to find them.
const Range* smallestRangeOf(Relate4& r, Data4* d) {
  const Range* best = nullptr;
  std::size_t fewest = 0;
  const auto consider = [&](const Range& g, Tag4* on) {
    if (!on || g.tag != on) return;
    std::size_t from = 0, to = 0;
    if (entriesOf(g, on, from, to) != mdx::Status::ok) return;
    if (!best || to - from < fewest) best = &g, fewest = to - from;
  };
  if (r.cursor) consider(r.range, r.walkTag);
  consider(r.shape.other, r.shape.other.tag);
  consider(r.shape.byTag, r.shape.byTag.tag);
  if (d->shared()) d->file->refreshCount();
  return best && fewest * 2 < d->count() ? best : nullptr;
}

// The parts of the record the expressions read, fields close together
// joined; false where one reads more than its own record's fields.
bool spansOf(Data4* d, const std::vector<const expr::Expression*>& expressions, RecordSpans& spans) {
  spans.clear();
  for (const expr::Expression* e : expressions) {
    if (!e->readsOwnRecordAlone()) return false;
    for (const expr::FieldInfo& f : e->fields()) {
      if (f.source != 0 || f.index < 0 || static_cast<std::size_t>(f.index) >= d->file->header.fields.size())
        return false;
      const auto& field = d->file->header.fields[static_cast<std::size_t>(f.index)];
      spans.emplace_back(field.offset, field.len);
    }
  }
  std::sort(spans.begin(), spans.end());
  RecordSpans joined;
  constexpr std::uint32_t kJoinedGap = 64;
  for (const auto& [at, length] : spans) {
    if (!joined.empty() && at <= joined.back().first + joined.back().second + kJoinedGap)
      joined.back().second = std::max(joined.back().second, at + length - joined.back().first);
    else
      joined.emplace_back(at, length);
  }
  spans = std::move(joined);
  return true;
}

// The query's rows counted by reading them: the record numbers of the
// smallest range that holds them, read in record order (the order the file
// reads fastest in) and each tested; in record order every record. Where a
// move without the lock reads the mapping, only the fields the query (and
// with sorted, the sort) reads are taken from each record. f(rec, view) on
// each row that passes; view the record read, or null for the handle's.
template <class F>
int countByReading(Relate4& r, Data4* d, long& n, bool sorted, F f) {
  n = 0;
  RecordSpans spans;
  std::vector<const expr::Expression*> read;
  if (r.query) read.push_back(r.query.get());
  if (sorted) read.push_back(r.sort.get());
  const bool byFields = !read.empty() && spansOf(d, read, spans);
  std::vector<char> fields(byFields ? d->file->header.recordLen : 0);
  RawView raw(*d->file);
  const auto test = [&](std::uint32_t rec) -> int {
    expr::RecordView* view = nullptr;
    if (byFields && readMappedSpans(d, rec, spans, fields.data())) {
      raw.set(fields.data(), rec);
      view = &raw;
    } else {
      const int rc = goRecord(d, static_cast<long>(rec), true);
      if (rc) return rc > 0 ? 0 : rc;
    }
    if (r.query) {
      HandleView handle(d, &r.queryOthers);
      if (int e = r.query->evaluate(view ? *view : handle, r.c4->eval)) return fail(r.c4, e);
      if (r.query->resultTruth() != 1) return 0;
    }
    ++n;
    return f(rec, view);
  };
  // The records a few places on are asked for while this one is tested.
  constexpr std::size_t kAhead = 8;
  const Range* g = smallestRangeOf(r, d);
  if (!g) {
    const std::uint32_t count = static_cast<std::uint32_t>(d->count());
    for (std::uint32_t rec = 1; rec <= count; ++rec) {
      if (byFields) prefetchSpans(d, rec + kAhead, spans);
      if (int rc = test(rec)) return rc;
    }
    return 0;
  }
  std::vector<std::uint64_t> bits;
  if (const mdx::Status st = markRange(*g, bits); st != mdx::Status::ok) return fail(r.c4, statusToError(st));
  std::vector<std::uint32_t> recs;
  for (std::size_t word = 0; word < bits.size(); ++word)
    for (std::uint64_t w = bits[word]; w; w &= w - 1)
      recs.push_back(static_cast<std::uint32_t>(word * 64 + static_cast<unsigned>(__builtin_ctzll(w))));
  for (std::size_t i = 0; i < recs.size(); ++i) {
    if (byFields && i + kAhead < recs.size()) prefetchSpans(d, recs[i + kAhead], spans);
    if (int rc = test(recs[i])) return rc;
  }
  return 0;
}

// A walk of the sort's tag that found few rows: the count's pass keeps them
// with their sort keys, and they are sorted as a collected query's are, so
// that the end of the list is reached without walking the tag back to it
// (a walk that, over rows spread thinly, reads as many records as the count).
// Up to this many: a few megabytes of keys, sorted in milliseconds.
constexpr std::size_t kKeptRows = 32768;

struct FewRows {
  bool kept = true;
  char type = 'C';
  std::vector<std::uint32_t> recs, offsets, lengths;
  std::vector<double> numbers;
  std::string keys;

  int keep(Relate4& r, Data4* d, std::uint32_t rec, expr::RecordView* view) {
    if (!kept) return 0;
    if (recs.size() >= kKeptRows) {
      kept = false;
      recs.clear();
      keys.clear();
      offsets.clear();
      lengths.clear();
      numbers.clear();
      return 0;
    }
    HandleView handle(d, &r.sortOthers);
    if (int e = r.sort->evaluate(view ? *view : handle, r.c4->eval)) return fail(r.c4, e);
    recs.push_back(rec);
    if (type == 'C') {
      const std::string_view t = r.sort->resultText();
      offsets.push_back(static_cast<std::uint32_t>(keys.size()));
      lengths.push_back(static_cast<std::uint32_t>(t.size()));
      keys.append(t);
    } else {
      numbers.push_back(r.sort->resultNumber());
    }
    return 0;
  }

  // The record numbers in the sort's order (then record order).
  std::vector<std::uint32_t> sorted() const {
    std::vector<std::size_t> order(recs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (type == 'C') {
        const int c = std::string_view(keys.data() + offsets[a], lengths[a])
                          .compare(std::string_view(keys.data() + offsets[b], lengths[b]));
        if (c != 0) return c < 0;
      } else if (numbers[a] != numbers[b]) {
        return numbers[a] < numbers[b];
      }
      return recs[a] < recs[b];
    });
    std::vector<std::uint32_t> out;
    out.reserve(order.size());
    for (std::size_t i : order) out.push_back(recs[i]);
    return out;
  }
};

// The walk becomes the collected query over rows (sorted): on the row it
// stood on, or at the end. False, and the walk stays, where that row is
// not among them.
bool walkToCollected(Relate4& r, std::vector<std::uint32_t> rows) {
  std::size_t pos = 0;
  if (r.at == Relate4::At::row) {
    const auto it = std::find(rows.begin(), rows.end(), r.rec);
    if (it == rows.end()) return false;
    pos = static_cast<std::size_t>(it - rows.begin());
  }
  r.rows = std::move(rows);
  r.copies.clear();
  r.copyBytes.clear();
  r.pos = pos;
  r.sortByTag = r.grouped = r.exact = r.fromCounter = r.byMembers = false;
  r.cursor.reset();
  r.walkTag = nullptr;
  return true;
}

}  // namespace

extern "C" long relate4countRows(RELATE4 r4) {
  const long counted = relate4count(r4);
  if (counted != -1) return counted;
  Relate4* r = relateOf(r4);
  long n = -1;
  FewRows few;
  bool walkedTag = false;
  const int rc = guarded(r, [&](Data4* d) -> int {
    if (r->at == Relate4::At::nowhere) plan(*r, d);
    if (!walked(*r)) {
      if (r->at == Relate4::At::nowhere)
        if (int e = collectSorted(*r, d)) return e;
      n = static_cast<long>(r->rows.size());
      return 0;
    }
    few = FewRows();
    walkedTag = r->sort && r->sortByTag && r->at != Relate4::At::nowhere;
    few.kept = walkedTag;
    if (walkedTag) few.type = r->sort->type();
    const int e = countByReading(*r, d, n, walkedTag,
                                 [&](std::uint32_t rec, expr::RecordView* view) { return few.keep(*r, d, rec, view); });
    if (e < 0) return e;
    // The reads leave the table's buffer elsewhere: the query's row is read again.
    if (r->at == Relate4::At::row) {
      const int back = goRecord(d, static_cast<long>(r->rec), true);
      if (back < 0) return back;
    } else if (r->at == Relate4::At::end) {
      goEof(d);
    }
    return 0;
  });
  if (rc < 0) return rc;
  if (walkedTag && few.kept) walkToCollected(*r, few.sorted());
  return n;
}

extern "C" int relate4numbered(RELATE4 r4) {
  Relate4* r = relateOf(r4);
  if (!r) return e4param;
  return r->at != Relate4::At::nowhere && walked(*r) && r->exact && r->cursor ? 1 : 0;
}

extern "C" int relate4free(RELATE4 r4, int closeFiles) {
  Relate4* r = relateOf(r4);
  if (!r) return e4param;
  Data4* d = lookup<Data4>(r->master, HandleKind::Table);
  destroy(r);
  if (closeFiles && d) return closeTable(d);
  return 0;
}

}  // namespace platform::engine
