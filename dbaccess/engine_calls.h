// The engine's index, expression and relation calls as this layer uses them.
// Those calls are reached through this one file so that the layer builds and
// runs whether or not the engine provides them yet: a call the engine does
// not declare answers with its failure value, and Have*() says so.
//
// The calls as used here (handles are the engine's 32-bit values):
//   TAG4 d4tag(DATA4, const char *name);   TAG4 d4tagNext(DATA4, TAG4);
//   TAG4 d4tagSelected(DATA4);              d4tagSelectP or d4tagSelect(DATA4, TAG4);
//   const char *t4alias(TAG4);              const char *t4exprCB(TAG4) or t4expr(TAG4);
//   int t4unique(TAG4);  int t4descending(TAG4);  int d4seek(DATA4, const char *);
//   INDEX4 i4open(DATA4, const char *);     INDEX4 i4create(DATA4, const char *or NULL, const TAG4INFO *);
//   INDEX4 d4index(DATA4, const char *);    int i4close(INDEX4);  int d4reindex(DATA4);
//   EXPR4 expr4parseLow(DATA4, const char *, 0);  int expr4typeCB or expr4type(EXPR4);
//   int expr4true(EXPR4);  const char *expr4str(EXPR4);  int expr4lenCB or expr4len(EXPR4);
//   int expr4double2(EXPR4, double *) or double expr4double(EXPR4);  expr4freeCB or expr4free(EXPR4);
//   RELATE4 relate4init(DATA4);  int relate4querySet / relate4sortSet(RELATE4, const char *);
//   int relate4skipEnable(RELATE4, int);  int relate4top / relate4bottom(RELATE4);
//   int relate4skip(RELATE4, long);  relate4free(RELATE4[, int closeFiles]).
// A call declared with other parameters counts as missing, so a mismatch
// shows as a Have*() that stays false, never as a wrong call.
#pragma once

#include <cstdint>

#include "platform/engine/include/engine4.h"

namespace dbaccess::engine_calls {

using TAG4H = std::uint32_t;
using INDEX4H = std::uint32_t;
using EXPR4H = std::uint32_t;
using RELATE4H = std::uint32_t;

// Feature groups.
bool HaveTags();         // d4tag, d4tagSelect, t4..., d4seek, i4open/i4create, d4reindex
bool HaveExpressions();  // expr4parseLow, expr4true, expr4str, ...
bool HaveRelations();    // relate4...

// Tags (0 = none).
TAG4H Tag(DATA4 d, const char* name);
TAG4H TagNext(DATA4 d, TAG4H tag);  // tag 0: the first
TAG4H TagSelected(DATA4 d);
void TagSelect(DATA4 d, TAG4H tag);  // 0: record order
const char* TagAlias(TAG4H tag);
const char* TagExpression(TAG4H tag);
bool TagUnique(TAG4H tag);
bool TagDescending(TAG4H tag);
int Seek(DATA4 d, const char* key);

// Index files.
INDEX4H IndexOpen(DATA4 d, const char* name);
INDEX4H IndexCreate(DATA4 d, const char* nameOrNull, const TAG4INFO* tags);
INDEX4H IndexOf(DATA4 d, const char* name);
int IndexClose(INDEX4H index);
int Reindex(DATA4 d);

// Expressions.
EXPR4H ExprParse(DATA4 d, const char* text);
int ExprType(EXPR4H e);  // type letter: 'C', 'N', 'D', 'L', 'd', 'n'; below 0 on error
int ExprTrue(EXPR4H e);  // below 0: not logical
const char* ExprStr(EXPR4H e);
int ExprLen(EXPR4H e);
double ExprDouble(EXPR4H e);
void ExprFree(EXPR4H e);

// Relations.
RELATE4H RelateInit(DATA4 d);
int RelateQuerySet(RELATE4H r, const char* expr);
int RelateSortSet(RELATE4H r, const char* expr);
int RelateSkipEnable(RELATE4H r, int enable);
int RelateTop(RELATE4H r);
int RelateBottom(RELATE4H r);
int RelateSkip(RELATE4H r, long n);
void RelateFree(RELATE4H r);

}  // namespace dbaccess::engine_calls
