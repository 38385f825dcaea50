// Linked into every test program: once the last test has ended, the leak check runs while the GL driver's
// threads still wait for work, not later among the exit handlers that end them (platform/leak_check.h).

#include "platform/leak_check.h"

#include <gtest/gtest.h>

namespace
{

class LeakCheckAtEnd : public ::testing::Environment
{
  public:
    void TearDown() override
    {
        platform::CheckLeaksBeforeExit();
    }
};

// Registered before main: gtest runs the environments of every test program, whatever its main.
::testing::Environment* const kLeakCheckAtEnd = ::testing::AddGlobalTestEnvironment(new LeakCheckAtEnd);

} // namespace
