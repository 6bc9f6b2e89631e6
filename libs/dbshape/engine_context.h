// One engine context per job, set up as every job of the library needs it:
// tables opened by the library alone (no automatic index), exclusively.
#pragma once

#include <string>

#include "engine4.h"

namespace dbshape {

class EngineContext {
 public:
  EngineContext() : c4_(code4initP()) {
    if (!c4_) return;
    code4autoOpen(c4_, 0);
    code4accessMode(c4_, 1);
    code4optimizeWrite(c4_, -1);
  }
  ~EngineContext() {
    if (c4_) code4initUndo(c4_);
  }
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  CODE4 handle() const { return c4_; }
  explicit operator bool() const { return c4_ != 0; }
  void clearError() const { code4errorCode(c4_, 0); }

 private:
  CODE4 c4_;
};

// A table (and its index) opened by full path, closed at the end of the
// scope with the error code set back to 0.
class OpenTable {
 public:
  OpenTable(const EngineContext& c4, const std::string& dbf, const std::string& mdx = {}) : c4_(c4) {
    data_ = d4open(c4.handle(), dbf.c_str());
    if (data_ && !mdx.empty()) index_ = i4open(data_, mdx.c_str());
  }
  ~OpenTable() { close(); }
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;

  DATA4 data() const { return data_; }
  INDEX4 index() const { return index_; }
  // Closes now; the result of the close (0 or an error).
  int close() {
    int rc = 0;
    if (index_) i4close(index_);
    if (data_) {
      d4unlock(data_);
      rc = d4close(data_);
    }
    index_ = 0;
    data_ = 0;
    c4_.clearError();
    return rc;
  }

 private:
  const EngineContext& c4_;
  DATA4 data_ = 0;
  INDEX4 index_ = 0;
};

}  // namespace dbshape
