#include "engine/host/main/engine_main.h"

int main(int argc, char** argv)
{
    return RunEngine(argc, argv);
}
