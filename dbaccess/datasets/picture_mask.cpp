/*
 * Matches a text against a picture mask in two stages: Parser turns the mask into a tree of items,
 * then matchSeq, matchItem and matchOnce walk that tree over the text. Instead of trying one path
 * and backing up, they carry the set of text positions the items so far can end at, so choices and
 * repetitions are followed side by side. Groups make both stages recursive. The text fits when its
 * full length is among the positions left at the end.
 */
#include "dbaccess/datasets/picture_mask.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace dbaccess {

namespace {

struct Item;
using Sequence = std::vector<Item>;

struct Item {
    enum Kind { Literal, Class, Group } kind = Literal;
    char ch = 0;                       // literal or class letter
    std::vector<Sequence> alternatives;  // group
    int repMin = 1, repMax = 1;        // repMax -1: unbounded
};

class Parser {
public:
    explicit Parser(std::string_view m) : m_(m) {}
    bool Parse(Sequence& out) { return ParseSeq(out, '\0') && i_ == m_.size(); }

private:
    // Reads items until the closer (or ',' inside a group).
    bool ParseSeq(Sequence& out, char closer) {
        while (i_ < m_.size()) {
            const char c = m_[i_];
            // The closer or comma is left unread for ParseGroup, which uses it to tell another
            // alternative from the end of the group. At the top level closer is zero, so a comma
            // there is a literal.
            if (closer && (c == closer || c == ',')) return true;
            if (c == ']' || c == '}') return false;
            Item item;
            if (!ParseItem(item)) return false;
            out.push_back(std::move(item));
        }
        return closer == '\0';
    }
    bool ParseGroup(Item& item, char closer) {
        item.kind = Item::Group;
        for (;;) {
            Sequence alt;
            if (!ParseSeq(alt, closer)) return false;
            item.alternatives.push_back(std::move(alt));
            if (i_ >= m_.size()) return false;
            if (m_[i_++] == closer) return true;
        }
    }
    bool ParseItem(Item& item) {
        const char c = m_[i_++];
        switch (c) {
            case '*': {
                int n = 0;
                bool digits = false;
                while (i_ < m_.size() && std::isdigit(static_cast<unsigned char>(m_[i_]))) {
                    n = n * 10 + (m_[i_++] - '0');
                    digits = true;
                    // Checked after each digit, so n cannot overflow however long the digits run:
                    // 10000 passes, 10001 makes the mask malformed.
                    if (n > 10000) return false;
                }
                if (i_ >= m_.size()) return false;
                if (!ParseItem(item)) return false;
                // A count asks for exactly that many: *3# gives 3 and 3, while *# gives 0 and -1.
                item.repMin = digits ? n : 0;
                item.repMax = digits ? n : -1;
                return true;
            }
            case ';':
                if (i_ >= m_.size()) return false;
                item.ch = m_[i_++];
                return true;
            case '#':
            case '?':
            case '&':
            case '~':
            case '@':
            case '!':
                item.kind = Item::Class;
                item.ch = c;
                return true;
            case '[':
                if (!ParseGroup(item, ']')) return false;
                // With it #[#] takes one digit or two, because an empty sequence ends where it
                // starts.
                item.alternatives.emplace_back();  // the empty choice
                return true;
            case '{': return ParseGroup(item, '}');
            default: item.ch = c; return true;
        }
    }
    std::string_view m_;
    std::size_t i_ = 0;
};

bool classFits(char cls, char c) {
    // The cast is needed because isdigit and isalpha are undefined for negative char values.
    const auto u = static_cast<unsigned char>(c);
    switch (cls) {
        case '#': return std::isdigit(u) != 0;
        case '?':
        case '&':
        case '~': return std::isalpha(u) != 0;
        default: return true;
    }
}

using Positions = std::vector<std::size_t>;

void addUnique(Positions& p, std::size_t v) {
    if (std::find(p.begin(), p.end(), v) == p.end()) p.push_back(v);
}

Positions matchSeq(const Sequence& s, std::string_view t, Positions from);

// Positions after one occurrence of the item from each start.
Positions matchOnce(const Item& item, std::string_view t, const Positions& from) {
    Positions out;
    if (item.kind == Item::Group) {
        for (const Sequence& alt : item.alternatives)
            for (std::size_t p : matchSeq(alt, t, from)) addUnique(out, p);
        return out;
    }
    for (std::size_t p : from) {
        if (p >= t.size()) continue;
        const bool fits = item.kind == Item::Literal ? t[p] == item.ch : classFits(item.ch, t[p]);
        if (fits) addUnique(out, p + 1);
    }
    return out;
}

// reached gathers the ends after an allowed number of rounds, cur the ends after the last round
// alone. For *2# on 123 from position 0, round 1 gives 1, too early to keep, and round 2 gives 2,
// the result.
Positions matchItem(const Item& item, std::string_view t, Positions from) {
    Positions reached;
    if (item.repMin == 0) reached = from;
    Positions cur = std::move(from);
    for (int n = 1; item.repMax < 0 || n <= item.repMax; ++n) {
        Positions next = matchOnce(item, t, cur);
        // Unbounded repetition stops once nothing new is reached.
        bool grew = false;
        for (std::size_t p : next)
            if (n >= item.repMin && std::find(reached.begin(), reached.end(), p) == reached.end()) {
                reached.push_back(p);
                grew = true;
            }
        if (next.empty()) break;
        // Without this an item that can match nothing, such as the group in *[#], would go round
        // forever, because next never becomes empty.
        if (item.repMax < 0 && n >= item.repMin && !grew) break;
        cur = std::move(next);
    }
    return reached;
}

Positions matchSeq(const Sequence& s, std::string_view t, Positions from) {
    for (const Item& item : s) {
        from = matchItem(item, t, std::move(from));
        if (from.empty()) break;
    }
    return from;
}

}  // namespace

bool MatchesPictureMask(std::string_view Mask, std::string_view Text) {
    Sequence seq;
    Parser parser(Mask);
    if (!parser.Parse(seq)) return false;
    const Positions end = matchSeq(seq, Text, Positions{0});
    return std::find(end.begin(), end.end(), Text.size()) != end.end();
}

}  // namespace dbaccess
