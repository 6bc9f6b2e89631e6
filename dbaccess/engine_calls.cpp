#include "dbaccess/engine_calls.h"

#include <type_traits>
#include <utility>

// Stand-ins that overload resolution picks only when the engine header does
// not declare a call of that name taking these arguments. They are named in
// unevaluated contexts only and never defined.
namespace dbaccess_missing_engine_calls {
struct Missing {};
Missing d4tag(...);
Missing d4tagNext(...);
Missing d4tagSelected(...);
Missing d4tagSelectP(...);
Missing d4tagSelect(...);
Missing t4alias(...);
Missing t4exprCB(...);
Missing t4expr(...);
Missing t4unique(...);
Missing t4descending(...);
Missing d4seek(...);
Missing i4open(...);
Missing i4create(...);
Missing i4close(...);
Missing d4index(...);
Missing d4reindex(...);
Missing expr4parseLow(...);
Missing expr4typeCB(...);
Missing expr4type(...);
Missing expr4true(...);
Missing expr4str(...);
Missing expr4lenCB(...);
Missing expr4len(...);
Missing expr4double2(...);
Missing expr4double(...);
Missing expr4freeCB(...);
Missing expr4free(...);
Missing relate4init(...);
Missing relate4querySet(...);
Missing relate4sortSet(...);
Missing relate4skipEnable(...);
Missing relate4top(...);
Missing relate4bottom(...);
Missing relate4skip(...);
Missing relate4free(...);
}  // namespace dbaccess_missing_engine_calls

namespace dbaccess::engine_calls {

namespace {

using dbaccess_missing_engine_calls::Missing;

// Makes its argument type-dependent so that a call on it is looked up at
// instantiation, and a branch naming a missing call is never instantiated.
template <class Z, class T>
T dep(T value) {
    return value;
}

}  // namespace

// CALL(fallback, fn, first, rest...): fn(first, rest...) when the engine has
// it, else fallback. HAS(fn, first, rest...): whether it has it.
#define DBX_CALL(fallback, fn, first, ...)                                                        \
    ([&]<class Z = void>() {                                                                      \
        using namespace dbaccess_missing_engine_calls;                                            \
        if constexpr (std::is_same_v<decltype(fn(dep<Z>(first) __VA_OPT__(, ) __VA_ARGS__)), Missing>) \
            return fallback;                                                                      \
        else                                                                                      \
            return fn(dep<Z>(first) __VA_OPT__(, ) __VA_ARGS__);                                  \
    }())

#define DBX_HAS(fn, first, ...)                                                                     \
    ([&]<class Z = void>() {                                                                        \
        using namespace dbaccess_missing_engine_calls;                                              \
        return !std::is_same_v<decltype(fn(dep<Z>(first) __VA_OPT__(, ) __VA_ARGS__)), Missing>;    \
    }())

#define DBX_VOID_CALL(fn, first, ...)                                                             \
    ([&]<class Z = void>() {                                                                      \
        using namespace dbaccess_missing_engine_calls;                                            \
        if constexpr (!std::is_same_v<decltype(fn(dep<Z>(first) __VA_OPT__(, ) __VA_ARGS__)), Missing>) \
            fn(dep<Z>(first) __VA_OPT__(, ) __VA_ARGS__);                                         \
    }())

namespace {
const DATA4 kD = 0;
const std::uint32_t kH = 0;
const char* const kText = "";
}  // namespace

bool HaveTags() {
    static const bool have = DBX_HAS(d4tag, kD, kText) && DBX_HAS(d4tagSelected, kD) &&
                             (DBX_HAS(d4tagSelectP, kD, kH) || DBX_HAS(d4tagSelect, kD, kH)) &&
                             DBX_HAS(d4tagNext, kD, kH) && DBX_HAS(t4alias, kH) && DBX_HAS(d4seek, kD, kText) &&
                             DBX_HAS(i4open, kD, kText) && DBX_HAS(i4create, kD, kText, (const TAG4INFO*)nullptr);
    return have;
}

bool HaveExpressions() {
    static const bool have = DBX_HAS(expr4parseLow, kD, kText, 0) && DBX_HAS(expr4true, kH) && DBX_HAS(expr4str, kH);
    return have;
}

bool HaveRelations() {
    static const bool have = DBX_HAS(relate4init, kD) && DBX_HAS(relate4top, kH) && DBX_HAS(relate4skip, kH, 1L) &&
                             DBX_HAS(relate4querySet, kH, kText);
    return have;
}

namespace {

template <class R>
std::uint32_t handleOf(R r) {
    if constexpr (std::is_pointer_v<R>)
        return r ? 1u : 0u;  // not expected: the engine hands out 32-bit handles
    else
        return static_cast<std::uint32_t>(r);
}

template <class R>
const char* textOf(R r) {
    if constexpr (std::is_convertible_v<R, const char*>)
        return r;
    else
        return nullptr;
}

template <class R>
int intOf(R r) {
    if constexpr (std::is_void_v<R>)
        return 0;
    else if constexpr (std::is_convertible_v<R, int>)
        return static_cast<int>(r);
    else
        return -1;
}

}  // namespace

TAG4H Tag(DATA4 d, const char* name) { return handleOf(DBX_CALL(0u, d4tag, d, name)); }
TAG4H TagNext(DATA4 d, TAG4H tag) { return handleOf(DBX_CALL(0u, d4tagNext, d, tag)); }
TAG4H TagSelected(DATA4 d) { return handleOf(DBX_CALL(0u, d4tagSelected, d)); }

void TagSelect(DATA4 d, TAG4H tag) {
    if (DBX_HAS(d4tagSelectP, kD, kH))
        DBX_VOID_CALL(d4tagSelectP, d, tag);
    else
        DBX_VOID_CALL(d4tagSelect, d, tag);
}

const char* TagAlias(TAG4H tag) { return textOf(DBX_CALL((const char*)nullptr, t4alias, tag)); }

const char* TagExpression(TAG4H tag) {
    const char* text = textOf(DBX_CALL((const char*)nullptr, t4exprCB, tag));
    if (!text) text = textOf(DBX_CALL((const char*)nullptr, t4expr, tag));
    return text;
}

bool TagUnique(TAG4H tag) { return intOf(DBX_CALL(0, t4unique, tag)) > 0; }
bool TagDescending(TAG4H tag) { return intOf(DBX_CALL(0, t4descending, tag)) > 0; }
int Seek(DATA4 d, const char* key) { return intOf(DBX_CALL(-1, d4seek, d, key)); }

INDEX4H IndexOpen(DATA4 d, const char* name) { return handleOf(DBX_CALL(0u, i4open, d, name)); }
INDEX4H IndexCreate(DATA4 d, const char* nameOrNull, const TAG4INFO* tags) {
    return handleOf(DBX_CALL(0u, i4create, d, nameOrNull, tags));
}
INDEX4H IndexOf(DATA4 d, const char* name) { return handleOf(DBX_CALL(0u, d4index, d, name)); }
int IndexClose(INDEX4H index) { return intOf(DBX_CALL(-1, i4close, index)); }
int Reindex(DATA4 d) { return intOf(DBX_CALL(-1, d4reindex, d)); }

EXPR4H ExprParse(DATA4 d, const char* text) { return handleOf(DBX_CALL(0u, expr4parseLow, d, text, 0)); }

int ExprType(EXPR4H e) {
    if (DBX_HAS(expr4typeCB, kH)) return intOf(DBX_CALL(-1, expr4typeCB, e));
    return intOf(DBX_CALL(-1, expr4type, e));
}

int ExprTrue(EXPR4H e) { return intOf(DBX_CALL(-1, expr4true, e)); }
const char* ExprStr(EXPR4H e) { return textOf(DBX_CALL((const char*)nullptr, expr4str, e)); }

int ExprLen(EXPR4H e) {
    if (DBX_HAS(expr4lenCB, kH)) return intOf(DBX_CALL(-1, expr4lenCB, e));
    return intOf(DBX_CALL(-1, expr4len, e));
}

double ExprDouble(EXPR4H e) {
    if (DBX_HAS(expr4double2, kH, (double*)nullptr)) {
        double value = 0;
        DBX_VOID_CALL(expr4double2, e, &value);
        return value;
    }
    return static_cast<double>(DBX_CALL(0.0, expr4double, e));
}

void ExprFree(EXPR4H e) {
    if (!e) return;
    if (DBX_HAS(expr4freeCB, kH))
        DBX_VOID_CALL(expr4freeCB, e);
    else
        DBX_VOID_CALL(expr4free, e);
}

RELATE4H RelateInit(DATA4 d) { return handleOf(DBX_CALL(0u, relate4init, d)); }
int RelateQuerySet(RELATE4H r, const char* expr) { return intOf(DBX_CALL(-1, relate4querySet, r, expr)); }
int RelateSortSet(RELATE4H r, const char* expr) { return intOf(DBX_CALL(-1, relate4sortSet, r, expr)); }
int RelateSkipEnable(RELATE4H r, int enable) { return intOf(DBX_CALL(-1, relate4skipEnable, r, enable)); }
int RelateTop(RELATE4H r) { return intOf(DBX_CALL(-1, relate4top, r)); }
int RelateBottom(RELATE4H r) { return intOf(DBX_CALL(-1, relate4bottom, r)); }
int RelateSkip(RELATE4H r, long n) { return intOf(DBX_CALL(-1, relate4skip, r, n)); }

void RelateFree(RELATE4H r) {
    if (!r) return;
    if (DBX_HAS(relate4free, kH, 0))
        DBX_VOID_CALL(relate4free, r, 0);
    else
        DBX_VOID_CALL(relate4free, r);
}

#undef DBX_CALL
#undef DBX_HAS
#undef DBX_VOID_CALL

}  // namespace dbaccess::engine_calls
