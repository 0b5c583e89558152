#pragma once

#include <cstdint>
#include <span>

namespace speech {

/**
 * Where synthesised speech goes: 16-bit mono samples at a rate fixed when the sink was made, in
 * the order submitted. Every sample belongs to a text, numbered in the order the texts were
 * queued; a purge drops whole texts by number. submit and finishText are called from the
 * synthesis thread, purge from the GUI thread.
 */
class AudioSink
{
public:
    virtual ~AudioSink() = default;

    /**
     * Plays the samples after everything submitted before; blocks while the sink's bounded buffer
     * is full. False when the text's samples are no longer wanted (purged, or the text was dropped
     * because nothing can play it, or the sink is closing): the caller stops synthesising that text.
     */
    virtual bool submit(std::span<const std::int16_t> samples, std::uint64_t text) = 0;
    /** All of the text has been submitted: play it out even if it is shorter than the sink's buffer. */
    virtual void finishText(std::uint64_t text) = 0;
    /**
     * Drops everything of texts numbered below firstKept, queued or already playing, and refuses
     * them from now on. Returns within milliseconds, when nothing more of them will sound.
     */
    virtual void purge(std::uint64_t firstKept) = 0;
};

} // namespace speech
