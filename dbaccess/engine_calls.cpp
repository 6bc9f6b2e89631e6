/*
 * Forwards this layer's calls to the engine one for one, so the other sources need not name the
 * engine's functions. Most results pass through untouched; the few functions that do more turn
 * engine codes into bool, fold an error value into the negative range, or accept a 0 handle.
 * Handles are plain integers with no owner object, so whoever parses an expression or starts a
 * relation must also free it.
 */
#include "dbaccess/engine_calls.h"

#include "platform/engine/include/engine4_counts.h"

namespace dbaccess::engine_calls {

TAG4H Tag(DATA4 d, const char* name) { return d4tag(d, name); }
TAG4H TagNext(DATA4 d, TAG4H tag) { return d4tagNext(d, tag); }
TAG4H TagSelected(DATA4 d) { return d4tagSelected(d); }
void TagSelect(DATA4 d, TAG4H tag) { d4tagSelectP(d, tag); }
const char* TagAlias(TAG4H tag) { return t4alias(tag); }
const char* TagExpression(TAG4H tag) { return t4exprCB(tag); }
// Testing for above 0 makes a negative error code read as not unique, where a plain conversion to
// bool would make it true.
bool TagUnique(TAG4H tag) { return t4unique(tag) > 0; }
const char* TagKeyCurrent(DATA4 d, TAG4H tag, unsigned* len) { return d4tagKeyCurrent(d, tag, len); }
bool TagDescending(TAG4H tag) { return t4descending(tag) > 0; }
int Seek(DATA4 d, const char* key) { return d4seek(d, key); }

INDEX4H IndexOpen(DATA4 d, const char* name) { return i4open(d, name); }
INDEX4H IndexCreate(DATA4 d, const char* nameOrNull, const TAG4INFO* tags) { return i4create(d, nameOrNull, tags); }
INDEX4H IndexOf(DATA4 d, const char* name) { return d4index(d, name); }
int IndexClose(INDEX4H index) { return i4close(index); }
int Reindex(DATA4 d) { return d4reindex(d); }

EXPR4H ExprParse(DATA4 d, const char* text) { return expr4parseLow(d, text, nullptr); }
int ExprType(EXPR4H e) {
    const int type = expr4typeCB(e);
    // The engine's 0 becomes -1, so callers have one test for failure, below 0, and letters such
    // as 'C' pass unchanged.
    return type == 0 ? -1 : type;
}
int ExprTrue(EXPR4H e) { return expr4true(e); }
const char* ExprStr(EXPR4H e) { return expr4str(e); }
int ExprLen(EXPR4H e) { return expr4lenCB(e); }
double ExprDouble(EXPR4H e) {
    // Starts at 0 so the result is defined even if the engine writes nothing. The engine's return
    // code is not passed on.
    double value = 0;
    expr4double2(e, &value);
    return value;
}
void ExprFree(EXPR4H e) {
    // A 0 handle, as a failed parse gives, is ignored, so cleanup code can call this without a
    // test.
    if (e) expr4freeCB(e);
}

RELATE4H RelateInit(DATA4 d) { return relate4init(d); }
int RelateQuerySet(RELATE4H r, const char* expr) { return relate4querySet(r, expr); }
int RelateSortSet(RELATE4H r, const char* expr) { return relate4sortSet(r, expr); }
int RelateSkipEnable(RELATE4H r, int enable) { return relate4skipEnable(r, enable); }
int RelateTop(RELATE4H r) { return relate4top(r); }
int RelateBottom(RELATE4H r) { return relate4bottom(r); }
int RelateSkip(RELATE4H r, long n) { return relate4skip(r, n); }
long RelateCount(RELATE4H r) { return relate4count(r); }
long RelateCountRows(RELATE4H r) { return relate4countRows(r); }
// Only exactly 1 counts as numbered; an error code reads as false.
bool RelateNumbered(RELATE4H r) { return relate4numbered(r) == 1; }
void RelateFree(RELATE4H r) {
    if (r) relate4free(r, 0);
}

}  // namespace dbaccess::engine_calls
