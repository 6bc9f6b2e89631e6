// A text the record writers compare with literals again and again (the
// receiver's code, the LOB, the payer): the comparison takes a literal's
// length from its type, so the bytes are compared as a word or two in
// place, where std::string's calls strlen and compare (and string_view's,
// not inlined, compare as well).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace prepcore {

// Whether a text is the literal, its length taken from the literal's type.
template <std::size_t N>
[[gnu::always_inline]] inline bool EqualsLiteral(std::string_view text, const char (&literal)[N]) {
  return text.size() == N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}

struct LiteralText : std::string {
  using std::string::string;
  using std::string::operator=;
  LiteralText(std::string text) : std::string(std::move(text)) {}
  template <std::size_t N>
  [[gnu::always_inline]] friend bool operator==(const LiteralText& text, const char (&literal)[N]) {
    return EqualsLiteral(text, literal);
  }
};

}  // namespace prepcore
