/*
 * Keeps one process-wide window pointer in a function-local static, so it is null until set and
 * needs no initialization order.
 */
#include "claims/institutional/keyboard/plan_of_care_list_window.h"

namespace claims::institutional::keyboard {

namespace {
PlanOfCareListWindow*& given() {
  static PlanOfCareListWindow* window = nullptr;
  return window;
}
}  // namespace

PlanOfCareListWindow* planOfCareListWindow() { return given(); }
void SetPlanOfCareListWindow(PlanOfCareListWindow* window) { given() = window; }

}  // namespace claims::institutional::keyboard
