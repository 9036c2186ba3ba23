// Sanitizer builds only: Mesa's driver is unloaded before LeakSanitizer looks, so
// its few allocations can no longer be matched by a suppression. Keeping every
// shared object loaded lets the suppressions in lsan.supp apply.
extern "C" int dlclose(void*) { return 0; }
