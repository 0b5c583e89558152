#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sphinx/EngineCatalogue.h"

struct ps_decoder_s;

namespace platform::sphinx {

struct SphinxLibrary;

/**
 * One pocketsphinx decoder over an engine. Dictation decoders search the engine's language model;
 * grammar decoders start with the dictionary only and search the grammars given to them; phone-loop
 * decoders are grammar decoders without the dictionary, for grammars of words added as phones.
 * Not thread-safe: one thread at a time.
 */
class Decoder
{
public:
    enum class Search
    {
        Dictation,
        Grammar,
        PhoneLoop
    };

    /** Whether the user's speaker transform of the engine is applied, when there is a usable one. */
    enum class Adaptation
    {
        Stored,
        None
    };

    /** Loads the model; nothing when the decoder cannot be made (missing or broken model files). */
    static std::unique_ptr<Decoder> create(const Engine& engine, Search search,
                                           Adaptation adaptation = Adaptation::Stored);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    /** The dictionary's phones of a word (its first pronunciation); nothing when it is missing. */
    std::optional<std::string> lookup(const std::string& word) const;
    /** Adds a word with its phones unless it is there already. False when the phones are not in the model. */
    bool addWord(const std::string& word, const std::string& phones);
    /**
     * Gives a word of the dictionary another pronunciation (as "word(2)", "word(3)"...), which a
     * grammar that names the word accepts too; its hypothesis still says the word. True when the
     * word is said so now, or already was.
     */
    bool addPronunciation(const std::string& word, const std::string& phones);
    /** Makes a JSGF grammar the active search. False when it does not parse or names an unknown word. */
    bool setGrammar(const std::string& jsgf);

    /** Live decoding: begin an utterance, feed it, end it and read what was said. */
    bool beginUtterance();
    /** Feeds samples; true while the decoder hears speech. */
    bool process(std::span<const std::int16_t> samples);
    /** Ends the utterance; its hypothesis (empty when nothing was recognised). */
    std::string endUtterance();
    /**
     * The path score of the hypothesis the last utterance ended with (the decoder's log units,
     * higher is better) and the frames it covered. Comparable only between grammars of one decoder.
     */
    struct PathScore
    {
        std::int32_t score = 0;
        std::int32_t frames = 0;
        /** The frames from the first word to the end of the last, silence and fillers left out (none: 0, 0).
         */
        std::int32_t speechStart = 0;
        std::int32_t speechEnd = 0;
        std::int32_t words = 0; ///< the words said, silence and fillers left out (phones, in a phone loop)
    };
    PathScore lastPathScore() const;

    /** Decodes a whole utterance at once (batch normalisation); its hypothesis. */
    std::string decodeWhole(std::span<const std::int16_t> samples);
    /**
     * Decodes an utterance in pieces of `pieceSamples`, asking `stopped` between them; nothing when
     * it was stopped. Normalised by the utterance's own cepstral mean, as decodeWhole is.
     */
    std::optional<std::string> decodeInPieces(std::span<const std::int16_t> samples, std::size_t pieceSamples,
                                              const std::function<bool()>& stopped);

    /** The live cepstral mean, as learnt from what was heard so far (one value per coefficient). */
    std::vector<float> cepstralMean() const;
    /** Starts live normalisation from `mean`; false (and nothing changed) when its size does not fit. */
    bool setCepstralMean(const std::vector<float>& mean);
    /** The mean of the cepstra of `samples` (speech frames only); between utterances. Empty when none. */
    std::vector<float> speechMean(std::span<const std::int16_t> samples);

private:
    Decoder(const SphinxLibrary& sphinx, ps_decoder_s* decoder, Search search);
    const SphinxLibrary& m_sphinx;
    ps_decoder_s* m_decoder;
    Search m_search;
    bool m_inUtterance = false;
};

} // namespace platform::sphinx
