#pragma once

// A stopwatch on the high-resolution counter, in milliseconds. The counter is monotonic and the same on every
// processor, so reading it needs no pinning of the thread.

#include <cstdint>

class Timer
{
  public:
    using CounterFunction = int64_t (*)();

    // counter and frequency default to the platform's high-resolution counter (tests pass their own).
    Timer();
    Timer(CounterFunction counter, int64_t frequency);

    // Starts a stopped timer; a running one goes on unchanged.
    void start();
    // Elapsed time back to 0; a running timer restarts from now.
    void reset();
    // Adds the time since the last reading to the elapsed time and returns it.
    double getElapsed();
    // The counter now, in milliseconds.
    double getTime() const;

    bool isRunning() const { return running_; }

  private:
    CounterFunction counter_;
    int64_t frequency_;
    double startTime_ = 0.0;
    double elapsed_ = 0.0;
    bool running_ = false;
};
