// Under the leak checker, runs its check now, when the program's work is done and
// before its exit handlers: by exit, Mesa's driver may have unloaded modules whose
// thread-local entries the checker would read while it stops the process's
// threads, and crash. Nothing without the checker.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define CRADLE_EARLY_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CRADLE_EARLY_LEAK_CHECK 1
#endif
#endif

#ifdef CRADLE_EARLY_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {

// Ends the process with the checker's status when it finds leaks.
inline void CheckLeaksBeforeExit() {
#ifdef CRADLE_EARLY_LEAK_CHECK
    __lsan_do_leak_check();
#endif
}

}  // namespace engine
