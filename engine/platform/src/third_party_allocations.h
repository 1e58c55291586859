#pragma once
// The graphics driver and the desktop bus keep small allocations for the life of the process
// (Mesa's EGL display, D-Bus connection buffers) that the leak checker would report at exit.
// They are not ours to free; allocations made while one of these is alive are not reported.
// What the driver allocates later, while drawing (its shader compiler keeps caches for the
// process), is left out by the leak checker's suppressions in window.cpp.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine::platform::detail {

/// Keeps the graphics driver's libraries (every library loaded so far) loaded until the
/// process ends (sanitizer builds only), so the leak checker can still name them at exit and
/// read their threads' storage, and its suppressions apply; SDL would otherwise unload them
/// with the last window.
void PinDriverLibraries();

class ThirdPartyAllocations {
public:
#if defined(__SANITIZE_ADDRESS__)
    ThirdPartyAllocations() {
        __lsan_disable();
    }
    ~ThirdPartyAllocations() {
        __lsan_enable();
    }
#else
    ThirdPartyAllocations() {}  // user-provided, so a scope of one is no unused variable
#endif
    ThirdPartyAllocations(const ThirdPartyAllocations&) = delete;
    ThirdPartyAllocations& operator=(const ThirdPartyAllocations&) = delete;
};

}  // namespace engine::platform::detail
