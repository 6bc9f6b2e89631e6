// The engine's index, expression and relation calls as this layer uses them,
// reached through this one file: handles come back as the engine's 32-bit
// values, failures as 0 or a negative result.
#pragma once

#include <cstdint>

#include "platform/engine/include/engine4.h"

namespace dbaccess::engine_calls {

using TAG4H = std::uint32_t;
using INDEX4H = std::uint32_t;
using EXPR4H = std::uint32_t;
using RELATE4H = std::uint32_t;

// Tags (0 = none).
TAG4H Tag(DATA4 d, const char* name);
TAG4H TagNext(DATA4 d, TAG4H tag);  // tag 0: the first
TAG4H TagSelected(DATA4 d);
void TagSelect(DATA4 d, TAG4H tag);  // 0: record order
const char* TagAlias(TAG4H tag);
const char* TagExpression(TAG4H tag);
bool TagUnique(TAG4H tag);
bool TagDescending(TAG4H tag);
// The current row's key in the selected tag as its entry holds it; null when
// the entry does not stand for the row (see d4tagKeyCurrent).
const char* TagKeyCurrent(DATA4 d, TAG4H tag, unsigned* len);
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
long RelateCount(RELATE4H r);  // -1 where the index does not hold exactly the rows
long RelateCountRows(RELATE4H r);  // exactly, reading the rows where the index does not count them
bool RelateNumbered(RELATE4H r);  // long skips go by key number, not row by row
void RelateFree(RELATE4H r);

}  // namespace dbaccess::engine_calls
