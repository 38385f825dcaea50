#pragma once

// The Playback statuses as builds and scripts write them (the enumeration names table lists them under these
// names): the status machine of the Playback kind, the Film kind and the play tasks run on these values.

#include <cstdint>

enum PlaybackStatus : int32_t
{
    STATUS_PLAY = 301,
    STATUS_PLAY_LOOP = 302,
    STATUS_PLAYING = 303,
    STATUS_PLAYING_LOOP = 304,
    STATUS_PAUSED = 305,
    STATUS_STOPPED = 306,
    STATUS_FINISHED = 307,
};

// A status that plays on past the end: the sound of such a Playback loops.
inline bool IsLoopingStatus(int32_t status)
{
    return status == STATUS_PLAY_LOOP || status == STATUS_PLAYING_LOOP;
}
