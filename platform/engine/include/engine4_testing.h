/* Fault injection for crash tests of the engine and its callers. */
#pragma once

#include "engine4.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Called with 0, 1, 2 ... before every step of a pack or zap that a stop
 * could come between: each record staged in the journal, the commit, each
 * record copied back, the count, the cut. While a hook is set every record
 * is a write of its own. NULL removes it. */
void code4packStepHook(void (*hook)(long step));

/* Called at the start of every d4flush, in whatever library of the process
 * it is made, with the table it flushes. NULL removes it. */
void code4flushHook(void (*hook)(DATA4 data));

#ifdef __cplusplus
}
#endif
