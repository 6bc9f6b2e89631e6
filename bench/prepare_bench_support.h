// Helpers the prepare benchmarks share: files, rows appended through the
// engine, and the SQLite peer's statements and records.
#pragma once

#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/include/engine4.h"

namespace preparebench {

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Appends one row; fields the structure lacks are passed over.
template <class Fill>
void append(DATA4 d, Fill&& fill) {
  d4appendStart(d, 0);
  d4blank(d);
  fill();
  d4append(d);
}

inline void text(DATA4 d, const char* field, const std::string& value) {
  if (const FIELD4 f = d4field(d, field)) f4assign(f, value.c_str());
}
inline void number(DATA4 d, const char* field, double value) {
  if (const FIELD4 f = d4field(d, field)) f4assignDouble(f, value);
}

inline void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Runs the statement `count` times, `bind` setting its values for row i.
template <class Bind>
void insertRows(sqlite3* db, const char* sql, Bind&& bind, int count) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  for (int i = 0; i < count; ++i) {
    bind(st, i);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

// One fixed-width record of the columns of a row read.
inline void writeRow(std::string& out, sqlite3_stmt* st, std::size_t width) {
  std::string record;
  for (int i = 0; i < sqlite3_column_count(st); ++i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    record += t != nullptr ? reinterpret_cast<const char*>(t) : "";
    record += ' ';
  }
  record.resize(width, ' ');
  out += record;
  out += "\r\n";
}

}  // namespace preparebench
