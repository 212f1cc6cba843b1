#pragma once

// Counts every call of the global operator new and delete in this test
// executable, so that a test can prove that real-time code allocates nothing
// and that a scenario frees all it allocated.

#include <cstddef>

namespace vntl::test {

// Allocations made through operator new (any form) since the program started.
std::size_t allocationCount();

// Non-null pointers released through operator delete (any form) since the program started.
std::size_t deallocationCount();

// The allocations made while one of these lives.
class AllocationProbe {
public:
    AllocationProbe() : start(allocationCount()) {}
    std::size_t allocations() const { return allocationCount() - start; }

private:
    std::size_t start;
};

}  // namespace vntl::test
