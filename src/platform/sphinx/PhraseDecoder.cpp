#include "platform/sphinx/PhraseDecoder.h"

#include <algorithm>

#include "app/GbkCodec.h"
#include "pinyin/PronunciationDictionary.h"

namespace sphinx {

std::unique_ptr<PhraseDecoder> PhraseDecoder::create(const Engine& engine, Readings readings)
{
    auto dictation = Decoder::create(engine, Decoder::Search::Dictation);
    if (!dictation)
        return nullptr;
    auto grammar = Decoder::create(engine, Decoder::Search::Grammar);
    if (!grammar)
        return nullptr;
    if (!readings)
        readings = [](const app::Text& character) { return pinyin::allReadings(character); };
    return std::unique_ptr<PhraseDecoder>(new PhraseDecoder(std::move(dictation), std::move(grammar),
                                                            PinyinPhoneTable::forName(engine.pinyinTable),
                                                            std::move(readings), engine.sampleRate));
}

PhraseDecoder::PhraseDecoder(std::unique_ptr<Decoder> dictation, std::unique_ptr<Decoder> grammar,
                             std::optional<PinyinPhoneTable> table, Readings readings,
                             std::int32_t sampleRate)
    : m_dictation(std::move(dictation))
    , m_sampleRate(sampleRate)
    , m_grammar(std::move(grammar))
    , m_table(std::move(table))
    , m_readings(std::move(readings))
{
    m_dictation->beginUtterance();
}

PhraseDecoder::~PhraseDecoder() = default;

bool PhraseDecoder::setWordList(const app::TextArray& items)
{
    std::lock_guard lock(m_grammarLock);
    m_wordList.reset();
    const auto lookup = [this](const std::string& word) { return m_grammar->lookup(word); };
    const PinyinPhoneTable* table = m_table ? &*m_table : nullptr;
    auto list = buildWordList(
        items, [&](const app::Text& word) { return pronounceWord(word, lookup, table, m_readings); });
    if (!list)
        return false;
    for (const auto& word : list->newWords)
        if (!m_grammar->addWord(word.token, word.phones))
            return false;
    m_wordList = std::make_shared<const WordList>(std::move(*list));
    return true;
}

void PhraseDecoder::clearWordList()
{
    std::lock_guard lock(m_grammarLock);
    m_wordList.reset();
}

std::optional<app::Text> PhraseDecoder::feed(std::span<const std::int16_t> samples)
{
    m_utterance.insert(m_utterance.end(), samples.begin(), samples.end());
    const bool inSpeech = m_dictation->process(samples);
    if (m_inSpeech && !inSpeech) {
        m_inSpeech = false;
        return finishUtterance();
    }
    m_inSpeech = inSpeech;
    if (!m_inSpeech) {
        // before speech only the last half second matters to the second pass
        const std::size_t keep = static_cast<std::size_t>(m_sampleRate) / 2;
        if (m_utterance.size() > 2 * keep)
            m_utterance.erase(m_utterance.begin(), m_utterance.end() - static_cast<std::ptrdiff_t>(keep));
    }
    return std::nullopt;
}

std::optional<app::Text> PhraseDecoder::flush()
{
    m_inSpeech = false;
    return finishUtterance();
}

void PhraseDecoder::discardUtterance()
{
    if (m_utterance.empty())
        return;
    m_inSpeech = false;
    m_dictation->endUtterance();
    m_utterance.clear();
    m_dictation->beginUtterance();
}

std::optional<app::Text> PhraseDecoder::finishUtterance()
{
    const std::string hypothesis = m_dictation->endUtterance();
    std::optional<app::Text> phrase;
    // a cough or a noise decodes to nothing and raises nothing
    if (!hypothesis.empty())
        phrase = decide(hypothesis);
    m_utterance.clear();
    m_dictation->beginUtterance();
    return phrase;
}

app::Text PhraseDecoder::decide(const std::string& hypothesis)
{
    const app::Text dictated = app::utf8ToGbk(hypothesis);
    std::lock_guard lock(m_grammarLock);
    if (!m_wordList || m_wordList->phrases.empty())
        return dictated;
    const auto tokens = hypothesisTokens(hypothesis);
    if (!std::all_of(tokens.begin(), tokens.end(), isPlainToken))
        return dictated;
    if (!m_grammar->setGrammar(grammarText(*m_wordList, tokens)))
        return dictated;
    const auto result = hypothesisTokens(m_grammar->decodeWhole(m_utterance));
    if (auto item = matchPhrase(*m_wordList, result))
        return *item;
    return dictated;
}

std::vector<app::Text> PhraseDecoder::decodeRecording(std::span<const std::int16_t> samples)
{
    std::vector<app::Text> phrases;
    const std::size_t chunk = static_cast<std::size_t>(m_sampleRate) / 10;
    for (std::size_t at = 0; at < samples.size(); at += chunk) {
        const auto piece = samples.subspan(at, std::min(chunk, samples.size() - at));
        if (auto phrase = feed(piece))
            phrases.push_back(std::move(*phrase));
    }
    if (auto phrase = flush())
        phrases.push_back(std::move(*phrase));
    return phrases;
}

} // namespace sphinx
