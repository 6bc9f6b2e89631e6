// A tiny run-time library for the loader's tests.
extern "C" __attribute__((visibility("default"))) int KestrTestAnswer(int x) { return x * 2 + 1; }
