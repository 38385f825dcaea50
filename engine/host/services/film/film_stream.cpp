#include "engine/host/services/film/film_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

FilmStream::FilmStream(FilmSource& source) : source_(source)
{
    ogg_sync_init(&sync_);
    std::memset(&stream_, 0, sizeof stream_);
    std::memset(&decoder_, 0, sizeof decoder_);
    theora_info_init(&info_);
    theora_comment_init(&comment_);
}

FilmStream::~FilmStream()
{
    if (header_count_ > 0)
    {
        ogg_stream_clear(&stream_);
    }
    if (decoder_ready_)
    {
        theora_clear(&decoder_);
    }
    theora_comment_clear(&comment_);
    theora_info_clear(&info_);
    ogg_sync_clear(&sync_);
}

double FilmStream::FrameDuration() const
{
    return info_.fps_numerator != 0 ? static_cast<double>(info_.fps_denominator) / info_.fps_numerator : 0.0;
}

size_t FilmStream::ReadBlock()
{
    char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(BLOCK_SIZE));
    if (buffer == nullptr)
    {
        at_end_ = true;
        return 0;
    }
    const size_t count = source_.Read(reinterpret_cast<uint8_t*>(buffer), BLOCK_SIZE);
    ogg_sync_wrote(&sync_, static_cast<long>(count));
    if (count == 0)
    {
        at_end_ = true;
    }
    return count;
}

void FilmStream::QueuePage(ogg_page* page)
{
    if (header_count_ > 0)
    {
        ogg_stream_pagein(&stream_, page);
    }
}

void FilmStream::ReadAndQueue()
{
    ReadBlock();
    ogg_page page;
    int result;
    // -1 only reports skipped bytes (no page starts there); the pages behind them still count.
    while ((result = ogg_sync_pageout(&sync_, &page)) != 0)
    {
        if (result > 0)
        {
            QueuePage(&page);
        }
    }
}

FilmStream::Headers FilmStream::ReadHeaders()
{
    if (!FindTheoraStream())
    {
        return HEADERS_BAD;
    }
    if (header_count_ == 0)
    {
        theora_comment_clear(&comment_);
        theora_info_clear(&info_);
        theora_info_init(&info_);
        theora_comment_init(&comment_);
        return HEADERS_NO_VIDEO;
    }
    if (!ReadRemainingHeaders())
    {
        return HEADERS_BAD;
    }
    if (info_.width > MAX_FRAME_SIDE || info_.height > MAX_FRAME_SIDE || info_.fps_numerator == 0 ||
        info_.fps_denominator == 0)
    {
        // Such a frame would be refused at its first picture anyway; a decoder for it could need gigabytes.
        return HEADERS_TOO_LARGE;
    }
    if (theora_decode_init(&decoder_, &info_) != 0)
    {
        return HEADERS_BAD;
    }
    decoder_ready_ = true;
    theora_control(&decoder_, TH_DECCTL_GET_PPLEVEL_MAX, &max_level_, sizeof max_level_);
    SetLevel(max_level_);
    return HEADERS_VIDEO;
}

bool FilmStream::FindTheoraStream()
{
    for (;;)
    {
        if (ReadBlock() == 0)
        {
            // The file ended among the first pages: a Theora stream found there still lacks its headers.
            return true;
        }
        ogg_page page;
        int result;
        while ((result = ogg_sync_pageout(&sync_, &page)) != 0)
        {
            if (result < 0)
            {
                continue;
            }
            if (!ogg_page_bos(&page))
            {
                QueuePage(&page);
                return true;
            }
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&page));
            ogg_stream_pagein(&test, &page);
            ogg_packet packet;
            if (header_count_ == 0 && ogg_stream_packetout(&test, &packet) == 1 &&
                theora_decode_header(&info_, &comment_, &packet) == 0)
            {
                stream_ = test;
                header_count_ = 1;
            }
            else
            {
                ogg_stream_clear(&test);
            }
        }
    }
}

bool FilmStream::ReadRemainingHeaders()
{
    while (header_count_ < 3)
    {
        ogg_packet packet;
        int result;
        while (header_count_ < 3 && (result = ogg_stream_packetout(&stream_, &packet)) != 0)
        {
            if (result < 0 || theora_decode_header(&info_, &comment_, &packet) != 0)
            {
                return false;
            }
            ++header_count_;
        }
        if (header_count_ < 3)
        {
            ogg_page page;
            const int pages = ogg_sync_pageout(&sync_, &page);
            if (pages > 0)
            {
                QueuePage(&page);
            }
            else if (pages == 0 && ReadBlock() == 0)
            {
                return false;
            }
        }
    }
    return true;
}

void FilmStream::SetLevel(int level)
{
    level_ = level;
    theora_control(&decoder_, TH_DECCTL_SET_PPLEVEL, &level_, sizeof level_);
}

FilmStream::Frame FilmStream::DecodeFrame(double clock, double* frame_time)
{
    if (!HasVideo())
    {
        return FRAME_NONE;
    }
    for (;;)
    {
        ogg_packet packet;
        const int got = ogg_stream_packetout(&stream_, &packet);
        if (got == 0)
        {
            return FRAME_NONE;
        }
        if (got < 0)
        {
            // The packets behind the hole still decode (against a picture that lacks what was lost).
            NoteDamage("a page is missing");
            continue;
        }
        if (level_step_ != 0)
        {
            SetLevel(level_ + level_step_);
            level_step_ = 0;
        }
        const bool stamped = packet.granulepos >= 0;
        if (stamped)
        {
            theora_control(&decoder_, TH_DECCTL_SET_GRANPOS, &packet.granulepos, sizeof packet.granulepos);
        }
        if (theora_decode_packetin(&decoder_, &packet) != 0)
        {
            NoteDamage("a packet does not decode");
            continue;
        }
        decoded_ = true;
        const double time = theora_granule_time(&decoder_, decoder_.granulepos);
        if (!IsTrustedTime(time, stamped))
        {
            NoteDamage("a frame time jumps ahead");
            continue;
        }
        last_time_ = std::max(last_time_, time);
        if (time >= clock)
        {
            *frame_time = time;
            return FRAME_READY;
        }
        level_step_ = level_ > 0 ? -1 : 0;
    }
}

bool FilmStream::IsTrustedTime(double time, bool stamped)
{
    if (!std::isfinite(time))
    {
        return false;
    }
    if (time <= last_time_ + MAX_FRAME_GAP)
    {
        far_time_pending_ = false;
        return true;
    }
    // Waiting for such a frame would hold the film (and the game) still for as long. One page that claims a
    // far time is damage, and the frames counted on from it are dropped until a page brings the time back;
    // a second page that goes on from the far time means the film really is there (a stretch of it lost),
    // and the stretch is passed over rather than waited out.
    if (stamped && far_time_pending_ && time >= far_time_)
    {
        far_time_pending_ = false;
        time_jump_ += std::max(0.0, time - last_time_ - FrameDuration());
        return true;
    }
    if (stamped)
    {
        far_time_pending_ = true;
        far_time_ = time;
    }
    return false;
}

double FilmStream::TakeTimeJump()
{
    const double jump = time_jump_;
    time_jump_ = 0.0;
    return jump;
}

void FilmStream::NoteDamage(const char* problem)
{
    if (problem_[0] == '\0')
    {
        problem_ = problem;
    }
}

void FilmStream::Pace(double slack)
{
    const double duration = FrameDuration();
    if (slack > 0.25 * duration)
    {
        level_step_ = level_ < max_level_ ? 1 : 0;
    }
    else if (slack < 0.05 * duration)
    {
        level_step_ = level_ > 0 ? -1 : 0;
    }
}

bool FilmStream::GetPicture(yuv_buffer* picture)
{
    return decoded_ && theora_decode_YUVout(&decoder_, picture) == 0;
}
