#include "platform/leak_check.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMOTH_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOTH_LEAK_CHECKER 1
#endif
#endif

#ifdef VELMOTH_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace platform
{

void CheckLeaksBeforeExit()
{
#ifdef VELMOTH_LEAK_CHECKER
    // Honours detect_leaks=0, and ends the process with the checker's exit code when something leaked.
    __lsan_do_leak_check();
#endif
}

} // namespace platform
