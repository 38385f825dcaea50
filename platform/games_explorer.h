#pragma once

// The operating system's game access control (parental controls for games). The launcher asks it before it
// shows anything. On Windows this is the Games Explorer; Linux has none, and every question is answered
// kUnavailable, which the launcher takes as permission to run.

namespace platform
{

enum class GameAccess
{
    kUnavailable, // the service, or this interface of it, does not exist here
    kAllowed,
    kRefused, // access denied, or the service failed to answer
};

// The component services that the access control needs, for the calling thread; false when they cannot start.
// Every successful call is matched by one EndGameAccessServices.
bool BeginGameAccessServices();
void EndGameAccessServices();

// The version-2 question, asked for game definitions that name a primary play task.
GameAccess CheckGameAccess2(const char* gameBinaryPath);
// The version-1 question.
GameAccess VerifyGameAccess(const char* gameBinaryPath);

} // namespace platform
