/*
 * Turns day numbers into text and back by walking a picture in runs of the same letter, ignoring
 * case. The calendar rules stay in dbdate: formatting takes its parts from ymdFromJulian, and
 * parsing collects year, month and day for julianFromYmd to accept or reject. When the text has
 * separators, parsing uses only the field order of the picture; the run lengths matter only when
 * the digits are run together.
 */
#include "platform/engine/expr/date_picture.h"

#include "platform/engine/expr/dbase_date.h"

namespace platform::expr::detail {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool isPictureLetter(char c) {
  c = upper(c);
  return c == 'C' || c == 'Y' || c == 'M' || c == 'D';
}

// Fills from the right, so a short value gets leading zeros and a long one loses its high digits:
// in width 2, 5 writes "05" and 2024 writes "24".
void putDigits(long value, int width, char* out) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

void formatDatePicture(std::int32_t julian, std::string_view picture, char* out) {
  dbdate::Ymd ymd;
  const bool have = dbdate::ymdFromJulian(julian, ymd);
  std::size_t i = 0;
  while (i < picture.size()) {
    const char c = upper(picture[i]);
    if (!isPictureLetter(c)) {
      out[i] = picture[i];
      ++i;
      continue;
    }
    std::size_t run = i;
    while (run < picture.size() && upper(picture[run]) == c) ++run;
    const int width = static_cast<int>(run - i);
    if (!have) {
      for (std::size_t k = i; k < run; ++k) out[k] = ' ';
    } else {
      long value = 0;
      switch (c) {
        // For 2024 a CC run writes "20" and the YY run after it writes "24"; YYYY writes the whole
        // year.
        case 'C': value = ymd.year / 100; break;
        case 'Y': value = ymd.year; break;
        case 'M': value = ymd.month; break;
        default: value = ymd.day; break;
      }
      putDigits(value, width, out + i);
    }
    i = run;
  }
}

std::int32_t parseDatePicture(std::string_view text, std::string_view picture, int epochStart,
                              bool* valid) {
  if (valid) *valid = false;
  // Field order and widths of the picture; a C run joins the year.
  struct Field {
    char kind;
    int width;
  };
  Field fields[8];
  int fieldCount = 0;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = upper(picture[i]);
    if (!isPictureLetter(c)) {
      ++i;
      continue;
    }
    std::size_t run = i;
    while (run < picture.size() && upper(picture[run]) == c) ++run;
    const char kind = c == 'C' ? 'Y' : c;
    const int width = static_cast<int>(run - i);
    // CCYY becomes one year field of width 4, so the run-together split below takes four digits
    // for it.
    if (fieldCount > 0 && fields[fieldCount - 1].kind == 'Y' && kind == 'Y') {
      fields[fieldCount - 1].width += width;
    } else if (fieldCount < 8) {
      fields[fieldCount++] = {kind, width};
    }
    i = run;
  }

  bool blank = true;
  for (char c : text)
    if (c != ' ') blank = false;
  if (blank) {
    if (valid) *valid = true;
    return dbdate::kBlankDate;
  }

  // Digit groups of the text.
  long values[8];
  int widths[8];
  int groups = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      long v = 0;
      int w = 0;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // The value stops growing after nine digits so it cannot overflow, while w keeps counting
        // and lets the checks below refuse the long group.
        if (w < 9) v = v * 10 + (text[i] - '0');
        ++w;
        ++i;
      }
      if (groups == 8) return dbdate::kBlankDate;
      values[groups] = v;
      widths[groups++] = w;
    } else if ((upper(c) >= 'A' && upper(c) <= 'Z')) {
      return dbdate::kBlankDate;
    } else {
      ++i;
    }
  }
  if (groups == 1 && fieldCount > 1) {
    // Digits run together: split by the picture's widths.
    int total = 0;
    for (int f = 0; f < fieldCount; ++f) total += fields[f].width;
    if (widths[0] != total || total > 9) return dbdate::kBlankDate;
    long all = values[0];
    // Peels fields off the low end: with CCYYMMDD, 20240115 gives day 15, then month 1, then year
    // 2024.
    for (int f = fieldCount - 1; f >= 0; --f) {
      long scale = 1;
      for (int k = 0; k < fields[f].width; ++k) scale *= 10;
      values[f] = all % scale;
      widths[f] = fields[f].width;
      all /= scale;
    }
    groups = fieldCount;
  }
  if (groups != fieldCount) return dbdate::kBlankDate;

  // A part the picture lacks stays -1, which julianFromYmd rejects.
  int year = -1, month = -1, day = -1;
  for (int f = 0; f < fieldCount; ++f) {
    if (widths[f] > 4) return dbdate::kBlankDate;
    const int v = static_cast<int>(values[f]);
    switch (fields[f].kind) {
      case 'Y':
        year = v;
        // The width of the digit group decides, so 1/5/24 gets a century even under a CCYY
        // picture. With epochStart 1930 the base is 1900: 85 gives 1985, while 29 gives 1929,
        // falls below 1930 and moves to 2029.
        if (widths[f] <= 2) {
          year = epochStart / 100 * 100 + v;
          if (year < epochStart) year += 100;
        }
        break;
      case 'M': month = v; break;
      default: day = v; break;
    }
  }
  const std::int32_t julian = dbdate::julianFromYmd(year, month, day);
  if (julian == dbdate::kInvalidDate) return dbdate::kBlankDate;
  if (valid) *valid = true;
  return julian;
}

}  // namespace platform::expr::detail
