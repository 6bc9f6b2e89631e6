/*
 * Writes a date and time by a pattern of repeated letters, whose run length picks the form.
 * FormatDateTime decodes the value once, and DateTimeWriter walks the pattern with those parts.
 * Some letters stand for whole formats from the settings and call write again one level deeper;
 * below the second nested level nothing is written, so settings that refer to themselves still
 * end. The meaning of "m" and the 12-hour clock depend on neighbouring parts of the same pattern
 * string, not on the pattern that nests it.
 */
#include "platform/delphi/format_date_time.h"

#include <cmath>

#include "platform/delphi/errors.h"

namespace platform::delphi {

namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The position must not be past the end of the text, or the unsigned subtraction would wrap round.
bool startsWithNoCase(std::string_view text, std::size_t pos, std::string_view word) {
    if (text.size() - pos < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (upper(text[pos + i]) != upper(word[i])) return false;
    }
    return true;
}

// Writes the magnitude without a sign, adding zeros up to minDigits but never cutting: 2024 with
// minDigits 2 stays "2024".
void appendNumber(std::string& out, int value, int minDigits) {
    char buf[12];
    int n = 0;
    unsigned v = static_cast<unsigned>(value < 0 ? -value : value);
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n < minDigits) buf[n++] = '0';
    while (n > 0) out += buf[--n];
}

// The half-day marker that starts at `pos`, or 0 when there is none.
std::size_t markerLength(std::string_view p, std::size_t pos) {
    // The three lengths differ, and write uses them to tell which marker it has found.
    if (startsWithNoCase(p, pos, "am/pm")) return 5;
    if (startsWithNoCase(p, pos, "a/p")) return 3;
    if (startsWithNoCase(p, pos, "ampm")) return 4;
    return 0;
}

// The position after the quoted text that starts at `pos`.
std::size_t skipQuoted(std::string_view p, std::size_t pos) {
    std::size_t end = p.find(p[pos], pos + 1);
    return end == std::string_view::npos ? p.size() : end + 1;
}

// Keeps references to the decoded parts and the settings, which must outlive it.
class DateTimeWriter {
public:
    DateTimeWriter(const DateTimeParts& parts, int dayOfWeek, bool hasTime, const FormatSettings& settings)
        : v_(parts), dayOfWeek_(dayOfWeek), hasTime_(hasTime), s_(settings) {}

    void write(std::string& out, std::string_view p, int depth) {
        // Nested formats (ddddd, c, t) cannot recurse further than this.
        if (depth > 2) return;
        // Remembers the last date or time letter for the sake of "m". Separators, quoted text and
        // literals leave it alone, so in "hh:mm" it is still H when the minutes are reached.
        char lastSpecifier = 0;
        std::size_t i = 0;
        while (i < p.size()) {
            char c = p[i];
            char u = upper(c);
            std::size_t run = 1;
            while (i + run < p.size() && upper(p[i + run]) == u) ++run;
            switch (u) {
                case '"':
                case '\'': {
                    std::size_t closing = p.find(c, i + 1);
                    if (closing == std::string_view::npos) closing = p.size();
                    out.append(p.substr(i + 1, closing - i - 1));
                    i = closing + 1;
                    continue;
                }
                case 'C':
                    write(out, s_.ShortDateFormat, depth + 1);
                    // At exactly midnight "c" writes the date alone.
                    if (hasTime_) {
                        out += ' ';
                        write(out, s_.LongTimeFormat, depth + 1);
                    }
                    // Steps one letter, not the whole run, so "cc" writes the date and time twice.
                    i += 1;
                    lastSpecifier = 'C';
                    continue;
                case 'D':
                    // One or two letters give the number, with "d" writing 5 and "dd" writing 05;
                    // longer runs choose names or a whole format. dayOfWeek_ counts from 1, hence
                    // the -1 for the name tables.
                    if (run <= 2) appendNumber(out, v_.date.day, static_cast<int>(run));
                    else if (run == 3) out += s_.ShortDayNames[dayOfWeek_ - 1];
                    else if (run == 4) out += s_.LongDayNames[dayOfWeek_ - 1];
                    else if (run == 5) write(out, s_.ShortDateFormat, depth + 1);
                    else write(out, s_.LongDateFormat, depth + 1);
                    break;
                case 'M':
                    if (run >= 3) {
                        out += run == 3 ? s_.ShortMonthNames[v_.date.month - 1] : s_.LongMonthNames[v_.date.month - 1];
                    } else {
                        // One or two m's are minutes right after an hour or right before seconds,
                        // as in "hh:mm" and "mm:ss", and the month otherwise, as in "dd/mm". Three
                        // or more are a month name even after an hour.
                        bool minutes = lastSpecifier == 'H' || nextSpecifierIsSeconds(p, i + run);
                        appendNumber(out, minutes ? v_.time.minute : v_.date.month, static_cast<int>(run));
                    }
                    break;
                case 'Y':
                    // Two digits come from the remainder, so 2005 gives "05"; three or more
                    // letters give "2005".
                    if (run <= 2) appendNumber(out, v_.date.year % 100, 2);
                    else appendNumber(out, v_.date.year, 4);
                    break;
                case 'H': {
                    int hour = v_.time.hour;
                    // A marker anywhere later in this pattern switches to the 12-hour clock: hour
                    // 0 and hour 12 show as 12, hour 13 as 1.
                    if (markerFollows(p, i + run)) {
                        hour %= 12;
                        if (hour == 0) hour = 12;
                    }
                    appendNumber(out, hour, run >= 2 ? 2 : 1);
                    break;
                }
                case 'N':
                    appendNumber(out, v_.time.minute, run >= 2 ? 2 : 1);
                    break;
                case 'S':
                    appendNumber(out, v_.time.second, run >= 2 ? 2 : 1);
                    break;
                case 'Z':
                    // Two or more letters give three digits: 7 milliseconds are "7" with "z" and
                    // "007" with "zzz".
                    appendNumber(out, v_.time.millisecond, run >= 2 ? 3 : 1);
                    break;
                case 'T':
                    write(out, run == 1 ? s_.ShortTimeFormat : s_.LongTimeFormat, depth + 1);
                    break;
                case 'A': {
                    std::size_t length = markerLength(p, i);
                    // An "a" that starts no marker is ordinary text.
                    if (length == 0) {
                        out += c;
                        i += 1;
                        continue;
                    }
                    bool pm = v_.time.hour >= 12;
                    // The letters are copied from the pattern and keep its case: for "AM/PM" the
                    // offset is 0 for AM and 3 for PM. For "ampm" the settings supply the text.
                    if (length == 5) out.append(p.substr(i + (pm ? 3 : 0), 2));
                    else if (length == 3) out += p[i + (pm ? 2 : 0)];
                    else out += pm ? s_.TimePMString : s_.TimeAMString;
                    i += length;
                    continue;
                }
                case '/':
                    // The slash is a placeholder for the configured separator; a literal slash has
                    // to be quoted. The colon works the same way.
                    out += s_.DateSeparator;
                    i += 1;
                    continue;
                case ':':
                    out += s_.TimeSeparator;
                    i += 1;
                    continue;
                default:
                    out += c;
                    i += 1;
                    continue;
            }
            // Reached by the cases that end in break; the others have moved i themselves.
            lastSpecifier = u;
            i += run;
        }
    }

private:
    // Whether the next pattern letter after `pos` (skipping separators,
    // blanks and quoted text) is a seconds specifier.
    static bool nextSpecifierIsSeconds(std::string_view p, std::size_t pos) {
        while (pos < p.size()) {
            char u = upper(p[pos]);
            if (u == '"' || u == '\'') {
                pos = skipQuoted(p, pos);
                continue;
            }
            // The first unquoted letter settles it, whether or not it is a specifier.
            if (u >= 'A' && u <= 'Z') return u == 'S';
            ++pos;
        }
        return false;
    }

    // Whether a half-day marker appears later in the pattern.
    static bool markerFollows(std::string_view p, std::size_t pos) {
        while (pos < p.size()) {
            char u = upper(p[pos]);
            if (u == '"' || u == '\'') {
                pos = skipQuoted(p, pos);
                continue;
            }
            // Unlike the search for seconds, this one goes past other letters to the end of the
            // pattern.
            if (u == 'A' && markerLength(p, pos) != 0) return true;
            ++pos;
        }
        return false;
    }

    const DateTimeParts& v_;
    int dayOfWeek_;
    bool hasTime_;
    const FormatSettings& s_;
};

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value, const FormatSettings& settings) {
    // A value that cannot be decoded throws before any text is built.
    auto parts = TryDecodeDateTime(value);
    if (!parts) throw EConvertError("Invalid date value: " + std::to_string(value));
    // From the decoded date, which a time rounded up to midnight has moved on.
    int dayOfWeek = DayOfWeek(*TryEncodeDate(parts->date.year, parts->date.month, parts->date.day));
    bool hasTime = parts->time != TimeParts{};
    std::string out;
    out.reserve(pattern.size() + 16);
    DateTimeWriter writer(*parts, dayOfWeek, hasTime, settings);
    // An empty pattern acts as "c": short date, then long time unless it is midnight.
    writer.write(out, pattern.empty() ? std::string_view("c") : pattern, 0);
    return out;
}

std::string DateToStr(TDateTime value, const FormatSettings& settings) {
    // Five d's select ShortDateFormat.
    return FormatDateTime("ddddd", value, settings);
}

std::string TimeToStr(TDateTime value, const FormatSettings& settings) {
    // Two t's select LongTimeFormat; a single one would give the short form.
    return FormatDateTime("tt", value, settings);
}

std::string DateTimeToStr(TDateTime value, const FormatSettings& settings) {
    return FormatDateTime("c", value, settings);
}

}  // namespace platform::delphi
