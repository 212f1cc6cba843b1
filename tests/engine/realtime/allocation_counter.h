#pragma once

// Counts every call of the global operator new in this test executable, so
// that a test can prove that real-time code allocates nothing.

#include <cstddef>

namespace vntl::test {

// Allocations made through operator new (any form) since the program started.
std::size_t allocationCount();

// The allocations made while one of these lives.
class AllocationProbe {
public:
    AllocationProbe() : start(allocationCount()) {}
    std::size_t allocations() const { return allocationCount() - start; }

private:
    std::size_t start;
};

}  // namespace vntl::test
