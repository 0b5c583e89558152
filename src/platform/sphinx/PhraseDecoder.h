#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "app/Text.h"
#include "platform/sphinx/Decoder.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/PinyinPhones.h"
#include "platform/sphinx/WordListGrammar.h"

namespace sphinx {

/**
 * Turns a stream of samples into phrases: dictation always, and a word list whose phrases win when
 * spoken. Each utterance (cut where the dictation decoder stops hearing speech) is decoded with the
 * language model to a hypothesis H; with a word list, the same audio is decoded again with a grammar
 * of H (almost no weight) beside the list's phrases, which decides. A phrase that wins comes back as
 * its item was written, otherwise H.
 *
 * Threads: feeding belongs to one thread (the listening worker); the word list may be set from
 * another (the GUI thread) at any time.
 */
class PhraseDecoder
{
public:
    using Readings = std::function<app::TextArray(const app::Text&)>;

    /** Loads both decoders of the engine; nothing when the model cannot be loaded. */
    static std::unique_ptr<PhraseDecoder> create(const Engine& engine, Readings readings = {});
    ~PhraseDecoder();

    /**
     * Loads a word list (replacing the last one). False, with no word list left, when an item holds
     * a word that cannot be pronounced or the grammar decoder refuses a word.
     */
    bool setWordList(const app::TextArray& items);
    /** Forgets the word list: dictation alone. */
    void clearWordList();

    /** Feeds samples; a phrase when an utterance with recognised speech ended in them. */
    std::optional<app::Text> feed(std::span<const std::int16_t> samples);
    /** Ends the current utterance as if speech had stopped; its phrase, if any. */
    std::optional<app::Text> flush();
    /** Drops the current utterance unheard. */
    void discardUtterance();

    /** Every phrase of a recording, fed in 100 ms chunks and flushed at the end. */
    std::vector<app::Text> decodeRecording(std::span<const std::int16_t> samples);

    std::int32_t sampleRate() const { return m_sampleRate; }

private:
    PhraseDecoder(std::unique_ptr<Decoder> dictation, std::unique_ptr<Decoder> grammar,
                  std::optional<PinyinPhoneTable> table, Readings readings, std::int32_t sampleRate);
    std::optional<app::Text> finishUtterance();
    app::Text decide(const std::string& hypothesis);

    std::unique_ptr<Decoder> m_dictation; // feeding thread only
    std::vector<std::int16_t> m_utterance;
    bool m_inSpeech = false;
    std::int32_t m_sampleRate;

    std::mutex m_grammarLock; // guards the grammar decoder and the word list
    std::unique_ptr<Decoder> m_grammar;
    std::shared_ptr<const WordList> m_wordList;
    std::optional<PinyinPhoneTable> m_table;
    Readings m_readings;
};

} // namespace sphinx
