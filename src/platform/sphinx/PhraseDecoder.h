#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <utility>
#include <vector>

#include "app/Text.h"
#include "platform/sphinx/Decoder.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/LetterToSound.h"
#include "platform/sphinx/PinyinPhones.h"
#include "platform/sphinx/WordListGrammar.h"

namespace platform::sphinx {

/**
 * Turns a stream of samples into phrases: dictation always, and a word list whose phrases win when
 * spoken. Each utterance (cut where the dictation decoder stops hearing speech, or after
 * kLongestUtterance of unbroken speech) is decoded with the language model to a hypothesis H; with a
 * word list, the same audio is decoded again with a grammar of H (almost no weight) beside the
 * list's phrases, which decides. A phrase that wins is then verified: decoded once more against a
 * loop of the model's phones, which can say anything, it must score close enough to that loop per
 * frame of audio, with a higher bar for items that start a program and for items of one syllable.
 * A verified phrase comes back as its item was written, otherwise H.
 *
 * Threads: feeding belongs to one thread (the listening worker), which starts each utterance's
 * phone-loop pass on a thread of its own and waits for it before the utterance is done; the word list
 * may be built on another at any time, and abandon() may be called from any thread.
 */
class PhraseDecoder
{
public:
    using Readings = std::function<app::GbkTexts(const app::GbkText& character)>;
    /** True for an item whose recognition starts a program: it is taken only on stronger evidence. */
    using CostlyItem = std::function<bool(const app::GbkText& item)>;

    /** How a phrase of the word list that won the grammar pass fared against the phone loop. */
    struct Verdict
    {
        app::GbkText item;
        double margin = 0;          ///< item score minus loop score per frame (the decoder's log units)
        double dictationMargin = 0; ///< the same against the dictation's words (costly items only)
        double threshold = 0;       ///< the least margin this item needs
        /**
         * How much of the speech the item's words span, against the phone loop's (1 for the same
         * share of frames); low when the grammar pass said the item over a piece of the audio and
         * silence over the rest.
         */
        double coverage = 0;
        /**
         * The item's phones against those the phone loop spells over the same audio: about 0.6 to 1
         * for an item said, below half when the item's few phones were stretched over a longer
         * sentence that begins like it.
         */
        double phoneShare = 0;
        bool taken = false;
    };

    /** Speech longer than this is cut and decoded as it stands, as a recognizer's longest utterance. */
    static constexpr double kLongestUtteranceSeconds = 30.0;
    /** The most items a word list keeps; later ones are left out. */
    static constexpr std::size_t kMostItems = 5000;
    /**
     * The least margin per frame against the phone loop an item needs, by kind of item (see
     * threshold()): English words, words spelled from hanzi readings, items that start a program,
     * and items of one syllable.
     */
    static constexpr double kEnglishBar = -4.25;
    static constexpr double kHanziBar = -9.5;
    static constexpr double kCostlyBar = 0.25;
    static constexpr double kOneSyllableExtra = 3.0; ///< on top of kCostlyBar, for a trigger word
    static constexpr double kOneSyllableBar = 0.25;  ///< the least for any other item of one syllable
    /**
     * The least coverage (see Verdict) an item needs: the grammar pass may say an item over a
     * piece of a sentence and call the rest silence, and such a path can score well above the loop.
     * Items taken span 0.98 or more; free sentences near a bar, 0.67 at most (benchmark and tests).
     */
    static constexpr double kLeastCoverage = 0.75;
    /**
     * The phone share (see Verdict) an English item must exceed. Items said right reach 0.55 and
     * more on the benchmark; "open the window a little" taken for "open Baidu" has 0.47-0.5, and
     * its margin against the loop is well above the English bar. Hanzi spelled with English phones
     * have few phones per syllable and reach as low as 0.44 when said right: their bar does the work.
     */
    static constexpr double kMorePhonesThan = 0.5;

    /**
     * Loads both decoders of the engine; nothing when the model cannot be loaded. `readings` gives
     * the readings of a hanzi (the built-in GBK table when empty); `phonemiser` gives letter-to-sound
     * for engines that name a voice for it (none when empty).
     */
    static std::unique_ptr<PhraseDecoder> create(const Engine& engine, Readings readings = {},
                                                 Phonemiser phonemiser = {}, CostlyItem costly = {});
    ~PhraseDecoder();

    /**
     * Loads a word list (replacing the last one): items that cannot be said are skipped (and
     * reported), the others are kept. False, with the last list left in place, only when `stop`
     * was requested before it was ready.
     */
    bool setWordList(const app::GbkTexts& items, std::stop_token stop = {});
    /** Forgets the word list: dictation alone. */
    void clearWordList();
    /** The phrases of the word list in use. */
    std::size_t wordListSize() const;
    /** The word list in use (null for none), with the items it skipped. */
    std::shared_ptr<const WordList> wordList() const;

    /**
     * Feeds samples; a phrase when an utterance with recognised speech ended in them: the word list's
     * item as written, or the dictated words (UTF-8 from the decoder) in GBK.
     */
    std::optional<app::GbkText> feed(std::span<const std::int16_t> samples);
    /** Ends the current utterance as if speech had stopped; its phrase, if any. */
    std::optional<app::GbkText> flush();
    /** Drops the current utterance unheard. */
    void discardUtterance();
    /** Makes a decoding pass under way give up at its next piece (about 100 ms of audio), for good. */
    void abandon();

    /** Every phrase of a recording, fed in 100 ms chunks and flushed at the end. */
    app::GbkTexts decodeRecording(std::span<const std::int16_t> samples);

    /** What the dictation decoder has learnt of the microphone: its live cepstral mean. */
    std::vector<float> cepstralMean() const;
    /** Starts from a mean learnt before; false when it does not fit the model. */
    bool setCepstralMean(const std::vector<float>& mean);

    std::int32_t sampleRate() const { return m_sampleRate; }

    /** The verdicts since the last call, one per utterance whose grammar pass chose an item (feeding thread).
     */
    std::vector<Verdict> takeVerdicts() { return std::exchange(m_verdicts, {}); }

private:
    PhraseDecoder(std::unique_ptr<Decoder> dictation, std::unique_ptr<Decoder> grammar,
                  std::unique_ptr<Decoder> loop, std::optional<PinyinPhoneTable> table, Readings readings,
                  Phonemiser phonemiser, std::string letterToSoundVoice, std::int32_t sampleRate,
                  CostlyItem costly);
    /** The spelling of a word of the word list, once its phones and other pronunciations are in the grammar
     * decoder. */
    std::optional<WordSpelling> addToGrammar(const app::GbkText& word, const PronunciationSources& sources);
    std::optional<app::GbkText> finishUtterance();
    /** The dictation of the utterance just ended, decoded again from its own cepstral mean. */
    std::optional<std::string> decodeAgainFromOwnMean();
    /** The phrase of an utterance whose dictation heard `hypothesis` (UTF-8). */
    app::GbkText decide(const std::string& hypothesis);
    bool verify(const WordListPhrase& phrase, const Decoder::PathScore& itemPath,
                const std::vector<std::string>& hypothesis);
    /** The score of the whole utterance said in `jsgf` by `decoder`, nothing when no end was reached. */
    std::optional<Decoder::PathScore> passScore(Decoder& decoder, const std::string& jsgf,
                                                const std::function<bool()>& stopped);
    /** Starts the phone loop's pass over the utterance just ended, beside the other passes. */
    void startLoopPass();
    /** The loop's score of the utterance (waiting for its pass). */
    std::optional<Decoder::PathScore> loopScore();
    /** Gives up a loop pass that verification did not ask for, and waits for it to end. */
    void endLoopPass();
    double threshold(const WordListPhrase& phrase) const;
    void addLoopPhones(const std::vector<std::string>& phones);
    /** Counts each phrase's syllables and adds its phones to the loop. */
    void measurePhrases(WordList& list);
    std::optional<std::string> letterToSound(const std::string& utf8, std::stop_token stop) const;

    std::unique_ptr<Decoder> m_dictation; // feeding thread only
    std::vector<std::int16_t> m_utterance;
    bool m_inSpeech = false;
    bool m_ownMeanTaken = false; // the first utterance with speech was decoded from its own mean
    std::int32_t m_sampleRate;
    std::atomic<bool> m_abandoned{false};

    std::mutex m_grammarLock; // guards the grammar decoder
    std::unique_ptr<Decoder> m_grammar;
    mutable std::mutex m_listLock; // guards the word list pointer
    std::shared_ptr<const WordList> m_wordList;

    // The phone loop has a decoder of its own, so that its pass can run on a thread of its own
    // while dictation and the grammar pass decide; the pass lives within one finishUtterance, which
    // leaves the utterance untouched until the pass has ended.
    std::mutex m_loopLock; // guards the loop decoder and what follows
    std::unique_ptr<Decoder> m_loop;
    std::vector<std::string> m_loopPhones;
    std::string m_loopGrammar;
    std::future<std::optional<Decoder::PathScore>> m_loopPass; // feeding thread only
    std::atomic<bool> m_loopPassGivenUp{false};
    static constexpr std::size_t kKeptVerdicts = 16;
    std::vector<Verdict> m_verdicts; // the first few since they were last taken, for calibrating the bars

    const std::optional<PinyinPhoneTable> m_table;
    const Readings m_readings;
    const Phonemiser m_phonemiser;
    const std::string m_letterToSoundVoice;
    const CostlyItem m_costly;
};

} // namespace platform::sphinx
