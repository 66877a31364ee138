// Counts the heap allocations (operator new, in every form) that this thread makes
// while counting is on. It replaces the program's operator new and delete, so it
// lives in a test program of its own.
#pragma once

#include <cstddef>

namespace quiet_frame_test {

// Allocations counted on this thread since counting began.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    size_t count() const;
};

}  // namespace quiet_frame_test
