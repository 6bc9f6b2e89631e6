// Counts the test program's heap allocations, so a test can show that a hot
// path allocates nothing. The replaced operator new lives in its own file: a
// caller that sees its body inline draws a false mismatched-delete warning.
#pragma once

long allocationCount();
