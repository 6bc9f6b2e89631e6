/*
 * Parses INI text into sections of lines, answers lookups from it and edits it in place. Each line
 * keeps its text and its own line end, so whatever is not edited is written back byte for byte.
 * Parsing cuts the bytes into lines, classifies them and files them under the current section,
 * while two case-insensitive maps lead from section names to sections and from keys to entry
 * lines. These maps hold positions, so removed lines and erased sections keep their slots and are
 * only skipped on output. Setters check names before they change anything, and real changes set
 * the modified flag.
 */
#include "platform/profile/profile.h"

#include <cstdint>
#include <unordered_map>

namespace platform {

namespace {

// A line feed is not listed because parsing splits on it. A carriage return that is not part of a
// line end stays in the text and is trimmed as a blank.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Only A to Z are folded. Other bytes, such as those of accented letters in UTF-8, have to match
// exactly.
char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && isBlank(s[b])) ++b;
  return s.substr(b);
}

std::string_view trimRight(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && isBlank(s[e - 1])) --e;
  return s.substr(0, e);
}

std::string_view trim(std::string_view s) { return trimRight(trimLeft(s)); }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// Folds letters the same way as the comparison does, so that names which compare equal also hash
// equal; the two must change together. is_transparent allows lookups by string_view without
// building a string.
struct CaseInsensitiveHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) {
      h ^= static_cast<unsigned char>(asciiLower(c));
      h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
  }
};

struct CaseInsensitiveEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return equalsIgnoreCase(a, b); }
};

template <typename V>
using NameMap = std::unordered_map<std::string, V, CaseInsensitiveHash, CaseInsensitiveEqual>;

// Takes off one matching pair only, so ""a"" reads as "a" with its quotes. A single quote
// character alone is too short to be a pair and stays.
std::string_view stripQuotes(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// The value text that reads back as `value`.
std::string encodeValue(std::string_view value) {
  // Reading trims blanks and strips one pair of quotes, so a value that has either at its edges
  // gets an extra pair to lose. The value "a", quotes included, is stored as ""a"".
  bool needsQuotes = !value.empty() && (isBlank(value.front()) || isBlank(value.back()));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    needsQuotes = true;
  }
  if (!needsQuotes) return std::string(value);
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  out += value;
  out += '"';
  return out;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string cut(std::string_view s, std::size_t bufferSize) {
  // One place is kept back, as for the terminator of a C string: size 5 yields at most 4
  // characters. Zero needs its own exit because 0 - 1 would wrap round to a huge length and return
  // everything.
  if (bufferSize == 0) return {};
  return std::string(s.substr(0, bufferSize - 1));
}

// Lines of kind other have no '=' and are kept only to be written back. Removed lines stay in the
// list so that the positions of the lines after them do not shift.
enum class LineKind : std::uint8_t { other, blank, comment, header, entry, removed };
enum class LineEnd : std::uint8_t { none, lf, crlf };

struct Line {
  std::string text;  // without its line end
  LineEnd end = LineEnd::none;
  LineKind kind = LineKind::other;
  std::uint32_t eq = 0;  // position of '=' in an entry
};

// The maps refer to lines by position, so a line may be inserted only behind the last entry and
// must never be taken out singly.
struct Section {
  std::string name;          // trimmed, as spelt in the file; empty for the preamble
  std::vector<Line> lines;   // lines[0] is the header (not for the preamble)
  NameMap<std::vector<std::uint32_t>> keys;  // trimmed key → entry lines in file order
  // No position stored in keys is greater than this one. It may point at a removed line, which
  // still marks a valid place to insert after.
  std::uint32_t lastEntry = 0;               // last entry line, or the header
  bool erased = false;
};

// The key text of an entry with its leading blanks dropped and trailing kept.
std::string_view rawKey(const Line& line) {
  return trimLeft(std::string_view(line.text).substr(0, line.eq));
}

// For "  Name =1" the raw key is "Name " and this gives "Name". The map uses the trimmed form; the
// raw form tells spellings with trailing blanks apart.
std::string_view entryKey(const Line& line) { return trimRight(rawKey(line)); }

std::string_view entryValue(const Line& line) {
  // Trimming comes before the quotes are stripped, so blanks around the quotes go and blanks
  // inside them survive.
  return stripQuotes(trim(std::string_view(line.text).substr(line.eq + 1)));
}

ProfileResult invalid(std::string message) {
  return {ProfileStatus::invalidArgument, std::move(message)};
}

ProfileResult checkSectionName(std::string_view section) {
  std::string_view name = trim(section);
  if (name.empty()) return invalid("A settings section needs a name.");
  // A ']' would end the name early when the header is read again, and a line break would split the
  // header in two.
  if (hasLineBreak(name) || name.find(']') != std::string_view::npos) {
    return invalid("The settings section name \"" + std::string(name) + "\" cannot be stored.");
  }
  return {};
}

ProfileResult checkKeyName(std::string_view key) {
  std::string_view name = trimLeft(key);
  if (trimRight(name).empty()) return invalid("A settings key needs a name.");
  // Written at the start of a line, '[' would read back as a header and ';' as a comment, while a
  // '=' would cut the key short. front() needs the check for an empty name above.
  if (hasLineBreak(name) || name.find('=') != std::string_view::npos || name.front() == '[' ||
      name.front() == ';') {
    return invalid("The settings key name \"" + std::string(name) + "\" cannot be stored.");
  }
  return {};
}

}  // namespace

struct IniDocument::Impl {
  std::vector<Section> sections;  // sections[0] is the preamble before any header
  // Holds positions in sections, not pointers, so it stays right when the vector grows and when
  // the whole Impl is copied. Headers with the same name are listed in file order.
  NameMap<std::vector<std::uint32_t>> sectionIndex;
  LineEnd newLineEnd = LineEnd::crlf;
  bool lineEndFixed = false;  // taken from the first line end seen

  // Parsing starts in the preamble, so it has to exist even for empty text. It is not entered in
  // sectionIndex, so no lookup by name returns it.
  Impl() { sections.emplace_back(); }

  void classify(Section*& current, Line&& line) {
    std::string_view body = trimLeft(line.text);
    // Only the very first line of the text can meet this test. The mark is skipped for
    // classification but stays in the line, so it is written back.
    if (current == &sections.front() && sections.size() == 1 && current->lines.empty() &&
        line.text.starts_with("\xEF\xBB\xBF")) {
      body = trimLeft(body.substr(3));  // a byte-order mark from an editor
    }
    if (body.empty()) {
      line.kind = LineKind::blank;
    } else if (body.front() == ';') {
      line.kind = LineKind::comment;
    } else if (body.front() == '[') {
      std::string_view name = body.substr(1);
      std::size_t close = name.find(']');
      // A header without ']' takes the rest of the line as its name, and text behind a ']' is
      // ignored for the name but kept in the line.
      if (close != std::string_view::npos) name = name.substr(0, close);
      line.kind = LineKind::header;
      // The name is copied out first because it is a view into the line that is moved below.
      // Adding a section can also move the whole vector, so current has to be set again.
      startSection(std::string(trim(name)));
      current = &sections.back();
      current->lines.push_back(std::move(line));
      return;
    } else {
      // The first '=' splits the line, so a=b=c is the key a with the value b=c.
      std::size_t eq = line.text.find('=');
      if (eq != std::string::npos) {
        line.kind = LineKind::entry;
        line.eq = static_cast<std::uint32_t>(eq);
      }
    }
    addLine(*current, std::move(line));
  }

  void startSection(std::string name) {
    auto index = static_cast<std::uint32_t>(sections.size());
    sectionIndex[name].push_back(index);
    Section s;
    s.name = std::move(name);
    sections.push_back(std::move(s));
  }

  // Lines arrive in file order, so the position lists grow in ascending order and the latest entry
  // is always the last one.
  static void addLine(Section& s, Line&& line) {
    auto index = static_cast<std::uint32_t>(s.lines.size());
    if (line.kind == LineKind::entry) {
      s.keys[std::string(entryKey(line))].push_back(index);
      s.lastEntry = index;
    }
    s.lines.push_back(std::move(line));
  }

  void parse(std::string_view bytes) {
    Section* current = &sections.front();
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      std::size_t nl = bytes.find('\n', pos);
      Line line;
      if (nl == std::string_view::npos) {
        line.text.assign(bytes.substr(pos));
        pos = bytes.size();
      } else {
        std::size_t end = nl;
        line.end = LineEnd::lf;
        // The check against pos keeps the look back inside the current line, so an empty line does
        // not examine the byte before it.
        if (end > pos && bytes[end - 1] == '\r') {
          --end;
          line.end = LineEnd::crlf;
        }
        line.text.assign(bytes.substr(pos, end - pos));
        pos = nl + 1;
        // The first line end in the text decides which one new lines get. Text without any keeps
        // the default, CR LF.
        if (!lineEndFixed) {
          newLineEnd = line.end;
          lineEndFixed = true;
        }
      }
      classify(current, std::move(line));
    }
  }

  const Section* find(std::string_view section) const {
    auto it = sectionIndex.find(trim(section));
    if (it == sectionIndex.end() || it->second.empty()) return nullptr;
    // When a name occurs in several headers, only the first section is read or edited; entries
    // under the later ones stay hidden.
    return &sections[it->second.front()];
  }

  Section* find(std::string_view section) {
    return const_cast<Section*>(static_cast<const Impl*>(this)->find(section));
  }

  // The entry a read of `key` finds, or nullptr.
  static const Line* findEntry(const Section& s, std::string_view key) {
    auto index = findEntryIndex(s, key);
    return index ? &s.lines[*index] : nullptr;
  }

  // A key asked for without trailing blanks finds the first entry in any spelling. One with
  // trailing blanks must match the raw key: with only "k=1" in the section, "k " finds nothing,
  // while "k " does find "k =1".
  static std::optional<std::uint32_t> findEntryIndex(const Section& s, std::string_view key) {
    std::string_view asked = trimLeft(key);
    auto it = s.keys.find(trimRight(asked));
    if (it == s.keys.end() || it->second.empty()) return std::nullopt;
    if (asked.size() != trimRight(asked).size()) {
      // A name that ends in a blank is a key of its own.
      for (std::uint32_t index : it->second) {
        if (equalsIgnoreCase(rawKey(s.lines[index]), asked)) return index;
      }
      return std::nullopt;
    }
    return it->second.front();
  }

  // Gives the file's last line a line end before something is added after it.
  void terminateLastLine() {
    // Goes backwards past erased sections and removed lines, since the last line that will be
    // written is the one that matters. An empty document is left as it is.
    for (auto s = sections.rbegin(); s != sections.rend(); ++s) {
      if (s->erased) continue;
      for (auto line = s->lines.rbegin(); line != s->lines.rend(); ++line) {
        if (line->kind == LineKind::removed) continue;
        if (line->end == LineEnd::none) line->end = newLineEnd;
        return;
      }
    }
  }

  Line makeLine(std::string text) const {
    Line line;
    line.text = std::move(text);
    line.end = newLineEnd;
    return line;
  }

  Section& appendSection(std::string_view section) {
    // This has to happen before the new header is stored, or a last line without a line end would
    // run into the header. The reference returned holds only until another section is added.
    terminateLastLine();
    startSection(std::string(trim(section)));
    Section& s = sections.back();
    Line header = makeLine("[" + s.name + "]");
    header.kind = LineKind::header;
    s.lines.push_back(std::move(header));
    return s;
  }

  void appendText(std::string& out) const {
    for (const Section& s : sections) {
      if (s.erased) continue;
      for (const Line& line : s.lines) {
        if (line.kind == LineKind::removed) continue;
        out += line.text;
        if (line.end == LineEnd::crlf) out += "\r\n";
        if (line.end == LineEnd::lf) out += '\n';
      }
    }
  }
};

IniDocument::IniDocument() : impl_(std::make_unique<Impl>()) {}
IniDocument::~IniDocument() = default;
// A plain copy of Impl is complete, because its maps hold positions and no pointers into the other
// document.
IniDocument::IniDocument(const IniDocument& other)
    : impl_(std::make_unique<Impl>(*other.impl_)), modified_(other.modified_) {}
IniDocument& IniDocument::operator=(const IniDocument& other) {
  if (this != &other) {
    impl_ = std::make_unique<Impl>(*other.impl_);
    modified_ = other.modified_;
  }
  return *this;
}
// The source gets a new empty Impl in exchange, so impl_ is not left null and the moved-from
// document can still be used.
IniDocument::IniDocument(IniDocument&& other) noexcept
    : impl_(std::exchange(other.impl_, std::make_unique<Impl>())), modified_(other.modified_) {}
IniDocument& IniDocument::operator=(IniDocument&& other) noexcept {
  if (this != &other) {
    impl_ = std::exchange(other.impl_, std::make_unique<Impl>());
    modified_ = other.modified_;
  }
  return *this;
}

IniDocument IniDocument::fromText(std::string_view bytes) {
  IniDocument doc;
  doc.impl_->parse(bytes);
  return doc;
}

ProfileResult IniDocument::load(const std::string& path) {
  std::string bytes;
  ProfileResult result = readWholeFile(path, bytes);
  // An unreadable file leaves the current contents alone. With any other status the document is
  // replaced by what was read, and its modified flag with it.
  if (result.status == ProfileStatus::unreadable) return result;
  *this = fromText(bytes);
  return result;
}

// Writes the text as it stands now and does not touch the modified flag.
ProfileResult IniDocument::save(const std::string& path, unsigned newFileMode) const {
  return replaceFileAtomically(path, text(), newFileMode);
}

std::string IniDocument::text() const {
  std::string out;
  impl_->appendText(out);
  return out;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
  const Section* s = impl_->find(section);
  if (!s) return std::nullopt;
  const Line* line = Impl::findEntry(*s, key);
  if (!line) return std::nullopt;
  return std::string(entryValue(*line));
}

// A stored value wins even when it is empty; the default serves only when the section or key is
// missing. The default loses its trailing blanks but keeps its quotes, and both results are cut to
// the buffer size.
std::string IniDocument::readString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue,
                                    std::size_t bufferSize) const {
  if (const Section* s = impl_->find(section)) {
    if (const Line* line = Impl::findEntry(*s, key)) return cut(entryValue(*line), bufferSize);
  }
  return cut(trimRight(defaultValue), bufferSize);
}

bool IniDocument::hasSection(std::string_view section) const {
  return impl_->find(section) != nullptr;
}

bool IniDocument::hasKey(std::string_view section, std::string_view key) const {
  const Section* s = impl_->find(section);
  return s && Impl::findEntry(*s, key);
}

std::vector<std::string> IniDocument::sectionNames() const {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < impl_->sections.size(); ++i) {
    const Section& s = impl_->sections[i];
    if (s.erased) continue;
    // Lists a name once, at its first header and in that spelling: [Main] followed by [MAIN] gives
    // only Main. Sections that are not erased are always in the index, so the lookup cannot miss.
    const auto& same = impl_->sectionIndex.find(s.name)->second;
    if (!same.empty() && same.front() == i) names.push_back(s.name);
  }
  return names;
}

// A key that occurs twice is returned twice, in file order, although a lookup by name sees only
// the first.
std::vector<std::pair<std::string, std::string>> IniDocument::sectionEntries(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  if (const Section* s = impl_->find(section)) {
    for (const Line& line : s->lines) {
      if (line.kind != LineKind::entry) continue;
      entries.emplace_back(std::string(entryKey(line)), std::string(entryValue(line)));
    }
  }
  return entries;
}

std::vector<std::string> IniDocument::sectionKeys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = impl_->find(section)) {
    for (const Line& line : s->lines) {
      if (line.kind == LineKind::entry) keys.emplace_back(entryKey(line));
    }
  }
  return keys;
}

// Lines are rebuilt from the trimmed key and the unquoted value, so they can differ from the file:
// Key = "x" comes back as Key=x.
std::vector<std::string> IniDocument::sectionLines(std::string_view section) const {
  std::vector<std::string> lines;
  if (const Section* s = impl_->find(section)) {
    for (const Line& line : s->lines) {
      if (line.kind != LineKind::entry) continue;
      std::string text(entryKey(line));
      text += '=';
      text += entryValue(line);
      lines.push_back(std::move(text));
    }
  }
  return lines;
}

ProfileResult IniDocument::setValue(std::string_view section, std::string_view key,
                                    std::string_view value) {
  // All checks come before the section is looked up, so a refused call does not leave a new empty
  // section behind.
  if (ProfileResult r = checkSectionName(section); !r) return r;
  if (ProfileResult r = checkKeyName(key); !r) return r;
  if (hasLineBreak(value)) {
    return invalid("The value of settings key \"" + std::string(trim(key)) +
                   "\" cannot hold a line break.");
  }
  std::string encoded = encodeValue(value);
  Section* s = impl_->find(section);
  if (!s) s = &impl_->appendSection(section);
  if (auto index = Impl::findEntryIndex(*s, key)) {
    Line& line = s->lines[*index];
    // The raw text behind '=' is compared, not the value as read. Setting 1 on "Key = 1" therefore
    // rewrites the line and sets the modified flag.
    if (std::string_view(line.text).substr(line.eq + 1) == encoded) return {};
    // Everything up to and including '=' keeps its spelling: "Key = 1" set to 2 becomes "Key =2".
    line.text.resize(line.eq + 1);
    line.text += encoded;
    modified_ = true;
    return {};
  }
  // Inserts right behind the last entry, ahead of any blank lines or comments that close the
  // section. In a section without entries the position is 0 + 1, just below the header. No stored
  // position lies behind this point, so none has to be shifted.
  std::uint32_t at = s->lastEntry + 1;
  // Only the file's last line can lack a line end.
  if (Line& before = s->lines[at - 1]; before.end == LineEnd::none) before.end = impl_->newLineEnd;
  Line line = impl_->makeLine(std::string(trimLeft(key)) + "=" + encoded);
  line.kind = LineKind::entry;
  line.eq = static_cast<std::uint32_t>(trimLeft(key).size());
  // The key is taken from the line before the insert moves the line away.
  s->keys[std::string(entryKey(line))].push_back(at);
  s->lines.insert(s->lines.begin() + at, std::move(line));
  s->lastEntry = at;
  modified_ = true;
  return {};
}

ProfileResult IniDocument::addSection(std::string_view section) {
  if (ProfileResult r = checkSectionName(section); !r) return r;
  if (!impl_->find(section)) {
    // The name is stored trimmed, in the caller's spelling. An existing section leaves the
    // document unmodified.
    impl_->appendSection(section);
    modified_ = true;
  }
  return {};
}

// Removes every entry of the key in the section, not just the first, so that an older duplicate
// does not come to light. A key with trailing blanks removes only that exact spelling: of "k =1"
// and "k=2", "k " takes the first and "k" takes both.
bool IniDocument::removeKey(std::string_view section, std::string_view key) {
  Section* s = impl_->find(section);
  if (!s) return false;
  const std::string_view asked = trimLeft(key);
  auto it = s->keys.find(trimRight(asked));
  if (it == s->keys.end()) return false;
  const bool spelledWithBlanks = asked.size() != trimRight(asked).size();
  const std::size_t before = it->second.size();
  // The predicate does two jobs: it marks the line as removed and drops its position from the
  // list, so output and lookups change together.
  std::erase_if(it->second, [&](std::uint32_t index) {
    if (spelledWithBlanks && !equalsIgnoreCase(rawKey(s->lines[index]), asked)) return false;
    s->lines[index].kind = LineKind::removed;
    return true;
  });
  // With a blank-ended spelling the list may exist and yet hold no match, which counts as nothing
  // removed.
  if (it->second.size() == before) return false;
  if (it->second.empty()) s->keys.erase(it);
  modified_ = true;
  return true;
}

bool IniDocument::eraseSection(std::string_view section) {
  auto it = impl_->sectionIndex.find(trim(section));
  if (it == impl_->sectionIndex.end()) return false;
  // Unlike lookups, this covers all sections of that name; otherwise a later duplicate would take
  // the place of the first. The emptied slots stay because the other sections are known by their
  // position. Comments inside the sections go too.
  for (std::uint32_t index : it->second) {
    Section& s = impl_->sections[index];
    s.erased = true;
    s.lines.clear();
    s.keys.clear();
  }
  impl_->sectionIndex.erase(it);
  modified_ = true;
  return true;
}

}  // namespace platform
