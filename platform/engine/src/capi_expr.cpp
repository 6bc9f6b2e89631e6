// expr4...: expressions parsed against a table handle.
#include <cstring>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/src/binding.h"
#include "platform/engine/src/engine_core.h"
#include "platform/engine/src/expression_cache.h"
#include "platform/engine/src/registry.h"

namespace platform::engine {

// A parsed expression as an EXPR4 handle sees it. The table is held by handle, not pointer, so
// evaluate looks it up afresh each time. A non-empty others, filled by parseOver, keeps the
// expression out of the shared cache.
struct Expr4 {
  std::uint32_t handle = 0;
  Code4* c4 = nullptr;
  DATA4 table = 0;
  std::unique_ptr<expr::Expression> e;
  std::vector<std::uint32_t> others;
};

namespace {

Expr4* exprOf(EXPR4 h) { return lookup<Expr4>(h, HandleKind::Expr); }

// The code is returned whether or not errExpr lets it be recorded, so a silenced error still
// reaches the caller.
int exprFail(Code4* c4, int code) {
  if (code < 0 && c4->errExpr) fail(c4, code);
  return code;
}

// Evaluates on the table's current record; 0 or the error.
int evaluate(Expr4* x) {
  Data4* d = lookup<Data4>(x->table, HandleKind::Table);
  if (!d) return e4param;
  HandleView view(d, &x->others);
  return exprFail(x->c4, x->e->evaluate(view, x->c4->eval));
}

// Swaps the last entry into the gap, so c4->exprs keeps no order. The handle is released before
// the delete, so it does not outlive its object.
void destroy(Expr4* x) {
  auto& list = x->c4->exprs;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == x) {
      list[i] = list.back();
      list.pop_back();
      break;
    }
  releaseHandle(x->handle);
  delete x;
}

}  // namespace

// Ends because destroy takes each expression out of the list it is read from.
void freeContextObjects(Code4* c4) {
  while (!c4->exprs.empty()) destroy(c4->exprs.back());
  freeRelations(c4);
}

extern "C" EXPR4 expr4parseLow(DATA4 d4, const char* text, const void*) {
  Data4* d = lookup<Data4>(d4, HandleKind::Table);
  if (!d) return 0;
  try {
    if (!text) return exprFail(d->c4, expr::kExprEmpty), 0;
    auto x = std::make_unique<Expr4>();
    // Texts over the table's own fields alone bind the same in any context:
    // those come from the process's cache (a tag's key at every selection).
    std::string texts = "E";
    // The NUL between parts keeps them apart: alias AB with format C would otherwise make the same
    // key as alias A with format BC.
    texts += '\0';
    texts += d->alias;
    texts += '\0';
    texts += d->c4->eval.dateFormat;
    texts += '\0';
    texts += text;
    ExpressionCache& cache = ExpressionCache::instance();
    std::unique_ptr<expr::Expression> none;
    // A hit leaves others empty, which is right because only expressions with empty others are
    // kept.
    if (!cache.find(d->file->layout(), texts, x->e, none)) {
      int code = 0;
      x->e = parseOver(d, text, true, &code, x->others);
      if (!x->e) return exprFail(d->c4, code), 0;
      if (x->others.empty()) cache.keep(d->file->layout(), std::move(texts), *x->e, nullptr);
    }
    x->c4 = d->c4;
    x->table = d4;
    x->handle = registerHandle(HandleKind::Expr, x.get());
    if (x->handle == 0) return fail(d->c4, e4memory), 0;
    d->c4->exprs.push_back(x.get());
    // The unique_ptr lets go here; from now on destroy deletes the object, through expr4free or
    // freeContextObjects.
    return x.release()->handle;
  } catch (...) {
    fail(d->c4, e4memory);
    return 0;
  }
}

extern "C" EXPR4 expr4parse(DATA4 d4, const char* text) { return expr4parseLow(d4, text, nullptr); }

extern "C" int expr4typeCB(EXPR4 e4) {
  Expr4* x = exprOf(e4);
  if (!x) return 0;
  const char t = x->e->type();
  // The two numeric types F and N are reported alike, as N.
  return t == 'F' ? 'N' : t;
}

extern "C" int expr4type(EXPR4 e4) { return expr4typeCB(e4); }

extern "C" int expr4lenCB(EXPR4 e4) {
  Expr4* x = exprOf(e4);
  return x ? x->e->length() : -1;
}

extern "C" int expr4true(EXPR4 e4) {
  Expr4* x = exprOf(e4);
  if (!x) return e4param;
  try {
    if (int rc = evaluate(x)) return rc;
    const int truth = x->e->resultTruth();
    // A negative truth is an error code, not an answer, and goes through exprFail like an
    // evaluation error.
    return truth < 0 ? exprFail(x->c4, truth) : truth;
  } catch (...) {
    return fail(x->c4, e4memory);
  }
}

extern "C" const char* expr4str(EXPR4 e4) {
  Expr4* x = exprOf(e4);
  if (!x) return "";
  try {
    // A failure gives the same empty text as an empty result; the code itself is not returned
    // here.
    if (evaluate(x)) return "";
    return x->e->resultText().data();
  } catch (...) {
    fail(x->c4, e4memory);
    return "";
  }
}

extern "C" int expr4double2(EXPR4 e4, double* result) {
  Expr4* x = exprOf(e4);
  if (!x || !result) return e4param;
  try {
    // On an error *result is left as the caller had it.
    if (int rc = evaluate(x)) return rc;
    *result = x->e->resultNumber();
    return 0;
  } catch (...) {
    return fail(x->c4, e4memory);
  }
}

extern "C" double expr4double(EXPR4 e4) {
  double v = 0;
  // Zero may be a value or a failure; expr4double2 tells them apart.
  return expr4double2(e4, &v) == 0 ? v : 0.0;
}

extern "C" int expr4freeCB(EXPR4 e4) {
  Expr4* x = exprOf(e4);
  if (!x) return e4param;
  destroy(x);
  return 0;
}

extern "C" int expr4free(EXPR4 e4) { return expr4freeCB(e4); }

}  // namespace platform::engine
