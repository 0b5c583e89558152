#include "platform/sphinx/PhraseDecoder.h"

#include <algorithm>
#include <map>

#include "app/GbkCodec.h"
#include "app/Logging.h"
#include "platform/sphinx/HanziReadings.h"

namespace platform::sphinx {

namespace {

app::TextArray builtInReadings(const app::Text& character)
{
    if (character.size() != 2)
        return {};
    const auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(character[0]) << 8 |
                                                 static_cast<unsigned char>(character[1]));
    const char* reading = firstHanziReading(code);
    return reading ? app::TextArray{reading} : app::TextArray{};
}

QString forLog(const app::Text& gbk)
{
    return QString::fromStdString(app::gbkToUtf8(gbk));
}

} // namespace

std::unique_ptr<PhraseDecoder> PhraseDecoder::create(const Engine& engine, Readings readings,
                                                     Phonemiser phonemiser)
{
    auto dictation = Decoder::create(engine, Decoder::Search::Dictation);
    if (!dictation)
        return nullptr;
    auto grammar = Decoder::create(engine, Decoder::Search::Grammar);
    if (!grammar)
        return nullptr;
    if (!readings)
        readings = builtInReadings;
    return std::unique_ptr<PhraseDecoder>(new PhraseDecoder(
        std::move(dictation), std::move(grammar), PinyinPhoneTable::forName(engine.pinyinTable),
        std::move(readings), std::move(phonemiser), engine.letterToSoundVoice, engine.sampleRate));
}

PhraseDecoder::PhraseDecoder(std::unique_ptr<Decoder> dictation, std::unique_ptr<Decoder> grammar,
                             std::optional<PinyinPhoneTable> table, Readings readings, Phonemiser phonemiser,
                             std::string letterToSoundVoice, std::int32_t sampleRate)
    : m_dictation(std::move(dictation))
    , m_sampleRate(sampleRate)
    , m_grammar(std::move(grammar))
    , m_table(std::move(table))
    , m_readings(std::move(readings))
    , m_phonemiser(std::move(phonemiser))
    , m_letterToSoundVoice(std::move(letterToSoundVoice))
{
    m_dictation->beginUtterance();
}

PhraseDecoder::~PhraseDecoder() = default;

std::optional<std::string> PhraseDecoder::letterToSound(const std::string& utf8, std::stop_token stop) const
{
    // only the English phone set has a mapping from the synthesiser's phonemes
    if (!m_phonemiser || m_letterToSoundVoice.empty())
        return std::nullopt;
    const auto mnemonics = m_phonemiser(utf8, m_letterToSoundVoice, stop);
    if (!mnemonics)
        return std::nullopt;
    auto phones = englishPhonesForEspeak(*mnemonics);
    if (phones)
        qCDebug(lcRecognizer) << "word-list word" << QString::fromStdString(utf8)
                              << "said by letter-to-sound:" << QString::fromStdString(*phones);
    else
        qCDebug(lcRecognizer) << "word-list word" << QString::fromStdString(utf8)
                              << "has phonemes the model lacks:" << QString::fromStdString(*mnemonics);
    return phones;
}

bool PhraseDecoder::setWordList(const app::TextArray& items, std::stop_token stop)
{
    app::TextArray kept = items;
    if (kept.size() > kMostItems) {
        qCInfo(lcRecognizer) << "word list of" << kept.size() << "items: only the first" << kMostItems
                             << "are used";
        kept.resize(kMostItems);
    }
    PronunciationSources sources;
    sources.lookup = [this](const std::string& word) {
        std::lock_guard lock(m_grammarLock);
        return m_grammar->lookup(word);
    };
    sources.pinyin = m_table ? &*m_table : nullptr;
    sources.readings = m_readings;
    sources.letterToSound = [this, stop](const std::string& utf8) { return letterToSound(utf8, stop); };

    // a word is said the same way wherever it stands: each is worked out once per list
    std::map<app::Text, std::optional<WordSpelling>> known;
    auto list = buildWordList(kept, [&](const app::Text& word) -> std::optional<WordSpelling> {
        if (stop.stop_requested())
            return std::nullopt;
        if (const auto it = known.find(word); it != known.end())
            return it->second;
        auto spelling = pronounceWord(word, sources);
        if (spelling && !spelling->phones.empty()) {
            std::lock_guard lock(m_grammarLock);
            if (!m_grammar->addWord(spelling->token, spelling->phones)) {
                qCDebug(lcRecognizer) << "the model refuses the phones"
                                      << QString::fromStdString(spelling->phones) << "of" << forLog(word);
                spelling.reset();
            }
        }
        known.emplace(word, spelling);
        return spelling;
    });
    if (stop.stop_requested())
        return false;
    for (const auto& item : list.skipped)
        qCInfo(lcRecognizer) << "word-list item skipped, it cannot be said:" << forLog(item);
    qCDebug(lcRecognizer) << "word list loaded:" << list.phrases.size() << "phrases," << list.skipped.size()
                          << "items skipped";
    std::lock_guard lock(m_listLock);
    m_wordList = std::make_shared<const WordList>(std::move(list));
    return true;
}

void PhraseDecoder::clearWordList()
{
    std::lock_guard lock(m_listLock);
    m_wordList.reset();
}

std::size_t PhraseDecoder::wordListSize() const
{
    std::lock_guard lock(m_listLock);
    return m_wordList ? m_wordList->phrases.size() : 0;
}

std::shared_ptr<const WordList> PhraseDecoder::wordList() const
{
    std::lock_guard lock(m_listLock);
    return m_wordList;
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
    if (m_inSpeech &&
        m_utterance.size() >= static_cast<std::size_t>(kLongestUtteranceSeconds * m_sampleRate)) {
        // unbroken speech (or noise taken for it) would grow without end and never be delivered
        qCDebug(lcRecognizer) << "utterance cut after" << kLongestUtteranceSeconds << "s of speech";
        m_inSpeech = false;
        return finishUtterance();
    }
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

void PhraseDecoder::abandon()
{
    m_abandoned = true;
}

std::optional<app::Text> PhraseDecoder::finishUtterance()
{
    if (m_abandoned)
        return std::nullopt;
    const std::string hypothesis = m_dictation->endUtterance();
    std::optional<app::Text> phrase;
    // a cough or a noise decodes to nothing and raises nothing
    if (!hypothesis.empty())
        phrase = decide(hypothesis);
    m_utterance.clear();
    m_dictation->beginUtterance();
    if (m_abandoned)
        return std::nullopt;
    return phrase;
}

app::Text PhraseDecoder::decide(const std::string& hypothesis)
{
    app::Text dictated = app::utf8ToGbk(hypothesis); // not const: each return moves it out
    std::shared_ptr<const WordList> list;
    {
        std::lock_guard lock(m_listLock);
        list = m_wordList;
    }
    if (!list || list->phrases.empty())
        return dictated;
    const auto tokens = hypothesisTokens(hypothesis);
    if (!std::all_of(tokens.begin(), tokens.end(), isPlainToken))
        return dictated;
    std::lock_guard lock(m_grammarLock);
    if (!m_grammar->setGrammar(grammarText(*list, tokens)))
        return dictated;
    const auto result = m_grammar->decodeInPieces(m_utterance, static_cast<std::size_t>(m_sampleRate) / 10,
                                                  [this] { return m_abandoned.load(); });
    if (!result)
        return dictated;
    if (auto item = matchPhrase(*list, hypothesisTokens(*result)))
        return *item;
    return dictated;
}

std::vector<float> PhraseDecoder::cepstralMean() const
{
    return m_dictation->cepstralMean();
}

bool PhraseDecoder::setCepstralMean(const std::vector<float>& mean)
{
    return m_dictation->setCepstralMean(mean);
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

} // namespace platform::sphinx
