// A library the module lookup test maps itself (module_test.cpp).
extern "C" __attribute__((visibility("default"))) int QorProbeAnswer() { return 42; }
