#include "engine/host/main/engine_main.h"
#include "platform/leak_check.h"

int main(int argc, char** argv)
{
    const int status = RunEngine(argc, argv);
    // Everything the engine made is gone by now; see the header for why the check comes here.
    platform::CheckLeaksBeforeExit();
    return status;
}
