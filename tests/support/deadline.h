#pragma once

// The end of a test's wait: a wait that reaches it fails, it never makes a test pass.

#include <algorithm>
#include <chrono>

class Deadline
{
  public:
    explicit Deadline(int timeoutMs)
        : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs))
    {
    }

    bool passed() const { return std::chrono::steady_clock::now() >= end_; }
    // What is left, for poll(): at least 0.
    int remainingMs() const
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long long>(0, left.count()));
    }

  private:
    std::chrono::steady_clock::time_point end_;
};
