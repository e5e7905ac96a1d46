// Counts heap allocations made through operator new on the current thread while a
// counter is alive, so a test can show that a frame path allocates nothing.
#pragma once

namespace ot::test {

class AllocationCounter {
  public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    long count() const { return count_; }

  private:
    long count_ = 0;
    long* previous_ = nullptr;
};

}  // namespace ot::test
