/*
 * Answers for a system without game access control: starting succeeds, and both questions ignore
 * their path.
 */
#include "platform/games_explorer.h"

namespace platform
{

bool BeginGameAccessServices()
{
    return true;
}

void EndGameAccessServices() {}

GameAccess CheckGameAccess2(const char*)
{
    return GameAccess::kUnavailable;
}

GameAccess VerifyGameAccess(const char*)
{
    return GameAccess::kUnavailable;
}

} // namespace platform
