// A tiny shared library for the library tests.
extern "C" __attribute__((visibility("default"))) int TestLibAdd(int a, int b) { return a + b; }
