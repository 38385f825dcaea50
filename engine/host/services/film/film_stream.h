#pragma once

// The film reader: Ogg pages from a FilmSource, the first Theora stream among them, its three header packets
// and then one decoded frame after the other, with the frame's time from its granule position and the
// decoder's post-processing level that the pacing moves. Every other stream is ignored. Films come from game
// data and may be cut or damaged: a bad header fails the headers, while the frames play on past a hole in the
// Theora stream, a packet the decoder refuses and a frame time that jumps far ahead (waiting for it would
// stall the film); Damaged() and Problem() tell of the first such place. A jump that the next page confirms
// is a stretch of the film that is not there: TakeTimeJump() gives it to the player, whose clock moves over
// it.

#include "engine/host/services/film/film_source.h"

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <cstddef>
#include <cstdint>

class FilmStream
{
  public:
    enum Headers
    {
        HEADERS_BAD,       // cut or refused Theora headers
        HEADERS_VIDEO,     // a Theora stream with its decoder set up
        HEADERS_NO_VIDEO,  // no Theora stream: the file is only read to its end
        HEADERS_TOO_LARGE, // a Theora stream whose frame no film can have; no decoder is set up
    };
    enum Frame
    {
        FRAME_NONE,  // no packet left in the pages read so far
        FRAME_READY, // a frame is decoded and due at frame_time
    };

    // The largest frame side a film can have; headers naming a larger frame are not set up.
    static constexpr uint32_t MAX_FRAME_SIDE = 2048;
    // A frame due this long after the one before it belongs to no real film.
    static constexpr double MAX_FRAME_GAP = 5.0;
    static constexpr size_t BLOCK_SIZE = 4096;

    explicit FilmStream(FilmSource& source);
    ~FilmStream();
    FilmStream(const FilmStream&) = delete;
    FilmStream& operator=(const FilmStream&) = delete;

    Headers ReadHeaders();
    bool HasVideo() const { return header_count_ >= 3 && decoder_ready_; }
    // The stream's header: encoded frame size and frame rate (valid once the headers are read).
    const theora_info& Info() const { return info_; }
    // Seconds per frame.
    double FrameDuration() const;

    // Reads up to BLOCK_SIZE bytes into the synchronisation buffer; 0 at the end of the source, after which
    // AtEnd() holds.
    size_t ReadBlock();
    bool AtEnd() const { return at_end_; }
    // Hands a page to the Theora stream (pages of other streams are ignored).
    void QueuePage(ogg_page* page);
    // One block read and every complete page queued.
    void ReadAndQueue();

    // Takes packets until one decodes into a frame whose time is not earlier than clock; late frames are
    // dropped and lower the post-processing level at the next packet. Damage is passed over.
    Frame DecodeFrame(double clock, double* frame_time);
    // The seconds of film time that confirmed jumps passed over since the last call: the film's clock moves
    // on by them, so that the frame after the jump follows the one before it at the film's rate.
    double TakeTimeJump();
    // The pacing's judgement of the slack before a ready frame: ahead raises the level, behind lowers it.
    void Pace(double slack);
    // The decoder's picture of the last decoded frame; false without one.
    bool GetPicture(yuv_buffer* picture);

    int GetPostProcessingLevel() const { return level_; }
    int GetMaxPostProcessingLevel() const { return max_level_; }
    // Whether the frames so far passed over damage, and the first damage found ("" without).
    bool Damaged() const { return problem_[0] != '\0'; }
    const char* Problem() const { return problem_; }

  private:
    // Pages until the first that is not a beginning of stream; the first Theora stream among them.
    bool FindTheoraStream();
    bool ReadRemainingHeaders();
    void SetLevel(int level);
    // Whether a decoded frame's time can be waited for; stamped: the packet carried its own granule position.
    bool IsTrustedTime(double time, bool stamped);
    void NoteDamage(const char* problem);

    FilmSource& source_;
    ogg_sync_state sync_;
    ogg_stream_state stream_;
    theora_info info_;
    theora_comment comment_;
    theora_state decoder_;
    int header_count_ = 0; // Theora header packets taken; 0 without a Theora stream
    bool decoder_ready_ = false;
    bool at_end_ = false;
    int level_ = 0;
    int max_level_ = 0;
    int level_step_ = 0;
    bool decoded_ = false;
    double last_time_ = 0.0; // the latest frame time taken
    // A page whose time lay far beyond last_time_, waiting for the next page to confirm it.
    bool far_time_pending_ = false;
    double far_time_ = 0.0;
    double time_jump_ = 0.0; // not yet taken by TakeTimeJump
    const char* problem_ = "";
};
