#include "platform/sphinx/PhraseDecoder.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <system_error>

#include "app/GbkCodec.h"
#include "app/Logging.h"
#include "platform/sphinx/HanziReadings.h"

namespace platform::sphinx {

namespace {

app::GbkTexts builtInReadings(const app::GbkText& gbkCharacter)
{
    const std::string& character = gbkCharacter.bytes();
    if (character.size() != 2)
        return {};
    const auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(character[0]) << 8 |
                                                 static_cast<unsigned char>(character[1]));
    const char* reading = firstHanziReading(code); // toneless pinyin: ASCII, the same bytes in GBK
    return reading ? app::GbkTexts{app::GbkText::fromBytes(reading)} : app::GbkTexts{};
}

// The phones of US English models (CMU set): the loop that can say anything. A model with other
// phones gets those of its word lists as they come.
constexpr std::array<const char*, 39> kEnglishPhones = {
    "AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D", "DH", "EH", "ER", "EY",
    "F",  "G",  "HH", "IH", "IY", "JH", "K",  "L",  "M", "N",  "NG", "OW", "OY",
    "P",  "R",  "S",  "SH", "T",  "TH", "UH", "UW", "V", "W",  "Y",  "Z",  "ZH"};

bool isVowel(const std::string& phone)
{
    return !phone.empty() && std::string_view("AEIOUaeiouv").find(phone[0]) != std::string_view::npos;
}

// GBK bytes of 0x80 and above are double-byte characters, which the word list says as hanzi readings
bool containsHanzi(const app::GbkText& item)
{
    const std::string& bytes = item.bytes();
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::vector<std::string> splitPhones(const std::string& phones)
{
    return hypothesisTokens(phones);
}

} // namespace

std::unique_ptr<PhraseDecoder> PhraseDecoder::create(const Engine& engine, Readings readings,
                                                     Phonemiser phonemiser, CostlyItem costly)
{
    auto dictation = Decoder::create(engine, Decoder::Search::Dictation);
    if (!dictation)
        return nullptr;
    auto grammar = Decoder::create(engine, Decoder::Search::Grammar);
    if (!grammar)
        return nullptr;
    auto loop = Decoder::create(engine, Decoder::Search::PhoneLoop);
    if (!loop)
        return nullptr;
    if (!readings)
        readings = builtInReadings;
    return std::unique_ptr<PhraseDecoder>(new PhraseDecoder(
        std::move(dictation), std::move(grammar), std::move(loop),
        PinyinPhoneTable::forName(engine.pinyinTable), std::move(readings), std::move(phonemiser),
        engine.letterToSoundVoice, engine.sampleRate, std::move(costly)));
}

PhraseDecoder::PhraseDecoder(std::unique_ptr<Decoder> dictation, std::unique_ptr<Decoder> grammar,
                             std::unique_ptr<Decoder> loop, std::optional<PinyinPhoneTable> table,
                             Readings readings, Phonemiser phonemiser, std::string letterToSoundVoice,
                             std::int32_t sampleRate, CostlyItem costly)
    : m_dictation(std::move(dictation))
    , m_sampleRate(sampleRate)
    , m_grammar(std::move(grammar))
    , m_loop(std::move(loop))
    , m_table(std::move(table))
    , m_readings(std::move(readings))
    , m_phonemiser(std::move(phonemiser))
    , m_letterToSoundVoice(std::move(letterToSoundVoice))
    , m_costly(std::move(costly))
{
    m_dictation->beginUtterance();
    addLoopPhones(std::vector<std::string>(kEnglishPhones.begin(), kEnglishPhones.end()));
}

void PhraseDecoder::measurePhrases(WordList& list)
{
    std::lock_guard lock(m_grammarLock);
    for (auto& phrase : list.phrases)
        for (const auto& token : phrase.tokens) {
            const auto phones = splitPhones(m_grammar->lookup(token).value_or(""));
            phrase.phones += phones.size();
            phrase.syllables +=
                static_cast<std::size_t>(std::count_if(phones.begin(), phones.end(), isVowel));
            addLoopPhones(phones);
        }
}

void PhraseDecoder::addLoopPhones(const std::vector<std::string>& phones)
{
    std::lock_guard lock(m_loopLock);
    bool added = false;
    for (const auto& phone : phones) {
        if (std::find(m_loopPhones.begin(), m_loopPhones.end(), phone) != m_loopPhones.end())
            continue;
        // a phone the model lacks is refused here and stays out of the loop
        if (isPlainToken(tokenForPhones(phone)) && m_loop->addWord(tokenForPhones(phone), phone)) {
            m_loopPhones.push_back(phone);
            added = true;
        }
    }
    if (!added)
        return;
    m_loopGrammar = "#JSGF V1.0;\ngrammar phoneloop;\npublic <loop> = <phone>+;\n<phone> = ";
    for (std::size_t i = 0; i < m_loopPhones.size(); ++i)
        m_loopGrammar += (i ? " | " : "") + tokenForPhones(m_loopPhones[i]);
    m_loopGrammar += ";\n";
}

PhraseDecoder::~PhraseDecoder()
{
    endLoopPass();
}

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

bool PhraseDecoder::setWordList(const app::GbkTexts& items, std::stop_token stop)
{
    app::GbkTexts kept = items;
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
    std::map<app::GbkText, std::optional<WordSpelling>> known;
    auto list = buildWordList(kept, [&](const app::GbkText& word) -> std::optional<WordSpelling> {
        if (stop.stop_requested())
            return std::nullopt;
        if (const auto it = known.find(word); it != known.end())
            return it->second;
        auto spelling = addToGrammar(word, sources);
        known.emplace(word, spelling);
        return spelling;
    });
    if (stop.stop_requested())
        return false;
    measurePhrases(list);
    for (const auto& item : list.skipped)
        qCInfo(lcRecognizer) << "word-list item skipped, it cannot be said:" << app::toQString(item);
    qCDebug(lcRecognizer) << "word list loaded:" << list.phrases.size() << "phrases," << list.skipped.size()
                          << "items skipped";
    std::lock_guard lock(m_listLock);
    m_wordList = std::make_shared<const WordList>(std::move(list));
    return true;
}

std::optional<WordSpelling> PhraseDecoder::addToGrammar(const app::GbkText& word,
                                                        const PronunciationSources& sources)
{
    auto spelling = pronounceWord(word, sources);
    if (!spelling || spelling->token.empty())
        return spelling;
    // worked out before the lock is taken: the sources look words up under it
    const auto variants = pronunciationVariants(word, sources);
    std::lock_guard lock(m_grammarLock);
    if (!spelling->phones.empty() && !m_grammar->addWord(spelling->token, spelling->phones)) {
        qCDebug(lcRecognizer) << "the model refuses the phones" << QString::fromStdString(spelling->phones)
                              << "of" << app::toQString(word);
        return std::nullopt;
    }
    for (const auto& phones : variants) {
        const bool added = m_grammar->addPronunciation(spelling->token, phones);
        qCDebug(lcRecognizer) << "word-list word" << app::toQString(word)
                              << (added ? "may also be said" : "cannot be said")
                              << QString::fromStdString(phones);
    }
    return spelling;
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

std::optional<app::GbkText> PhraseDecoder::feed(std::span<const std::int16_t> samples)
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

std::optional<app::GbkText> PhraseDecoder::flush()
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

std::optional<app::GbkText> PhraseDecoder::finishUtterance()
{
    if (m_abandoned)
        return std::nullopt;
    // The phone loop does not depend on what dictation hears: its pass, the longest of the
    // verification, runs beside dictation's final pass and the grammar pass instead of after them.
    startLoopPass();
    std::string hypothesis = m_dictation->endUtterance();
    if (!m_ownMeanTaken && !hypothesis.empty()) {
        m_ownMeanTaken = true;
        hypothesis = decodeAgainFromOwnMean().value_or(hypothesis);
    }
    std::optional<app::GbkText> phrase;
    // a cough or a noise decodes to nothing and raises nothing
    if (!hypothesis.empty() && !m_abandoned)
        phrase = decide(hypothesis);
    endLoopPass();
    m_utterance.clear();
    m_dictation->beginUtterance();
    if (m_abandoned)
        return std::nullopt;
    return phrase;
}

std::optional<std::string> PhraseDecoder::decodeAgainFromOwnMean()
{
    // The live normalisation starts from a mean learnt before, on another day, microphone or
    // speaker (or the model's default), and moves only slowly towards the voice it hears: a first
    // utterance decoded from it came out worse than the same audio heard again later (37 % of words
    // wrong against 31 % on the benchmark's real recordings). The mean of the utterance's own speech
    // frames is what the model was trained with. Only the first time: the live mean follows the voice
    // from there on, and a second pass over every utterance would double the decoding time. The
    // frames are the front end's speech frames only, so the quiet or noise around the utterance leaves
    // the mean alone.
    const auto mean = m_dictation->speechMean(m_utterance);
    if (mean.empty() || !m_dictation->beginUtterance())
        return std::nullopt;
    if (!m_dictation->setCepstralMean(mean)) {
        m_dictation->endUtterance();
        return std::nullopt;
    }
    const std::size_t chunk = static_cast<std::size_t>(m_sampleRate) / 10;
    for (std::size_t at = 0; at < m_utterance.size(); at += chunk) {
        if (m_abandoned)
            return std::nullopt;
        m_dictation->process(std::span(m_utterance).subspan(at, std::min(chunk, m_utterance.size() - at)));
    }
    qCDebug(lcRecognizer) << "first utterance decoded again from its own cepstral mean";
    return m_dictation->endUtterance();
}

app::GbkText PhraseDecoder::decide(const std::string& hypothesis)
{
    app::GbkText dictated = app::gbkFromUtf8(hypothesis); // not const: each return moves it out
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
    const WordListPhrase* phrase = matchPhrase(*list, hypothesisTokens(*result));
    if (!phrase)
        return dictated;
    if (!verify(*phrase, m_grammar->lastPathScore(), tokens))
        return dictated;
    return phrase->item;
}

double PhraseDecoder::threshold(const WordListPhrase& phrase) const
{
    // Margins per frame, calibrated on the word-list benchmark's recordings (items of both
    // languages spoken, and free sentences of synthetic and real speakers, many beginning like an
    // item), among the items whose words span the speech (kLeastCoverage). The closest sentence
    // that is not an item reaches -4.6 for an English item ("open the window a little" for "open
    // Baidu"), and the bar sits just above it. Hanzi spelled with English phones fit their own
    // recordings loosely (-15 to +11), but once the item must span the speech no sentence came
    // closer to them than -14; their bar keeps some room from that. A started program costs more
    // than a wrong word in the transcript: its bar, whatever the item's language, stays where no
    // sentence reached, and verify() also wants it to beat the dictation's words. One syllable is
    // matched by a piece of nearly any sentence, so it needs more on any bar.
    const bool hanzi = containsHanzi(phrase.item);
    const bool costly = m_costly && m_costly(phrase.item);
    double bar = costly ? kCostlyBar : hanzi ? kHanziBar : kEnglishBar;
    if (phrase.syllables <= 1)
        bar = costly ? kCostlyBar + kOneSyllableExtra : std::max(bar, kOneSyllableBar);
    return bar;
}

std::optional<Decoder::PathScore> PhraseDecoder::passScore(Decoder& decoder, const std::string& jsgf,
                                                           const std::function<bool()>& stopped)
{
    if (jsgf.empty() || !decoder.setGrammar(jsgf))
        return std::nullopt;
    const auto result =
        decoder.decodeInPieces(m_utterance, static_cast<std::size_t>(m_sampleRate) / 10, stopped);
    // a search that reached no end of its grammar has no score to compare
    if (!result || result->empty())
        return std::nullopt;
    return decoder.lastPathScore();
}

void PhraseDecoder::startLoopPass()
{
    if (const auto list = wordList(); !list || list->phrases.empty() || m_utterance.empty())
        return;
    m_loopPassGivenUp = false;
    try {
        m_loopPass = std::async(std::launch::async, [this] {
            std::lock_guard lock(m_loopLock);
            return passScore(*m_loop, m_loopGrammar,
                             [this] { return m_abandoned.load() || m_loopPassGivenUp.load(); });
        });
    } catch (const std::system_error& error) {
        // no thread to spare: verification runs the pass itself when it needs it
        qCDebug(lcRecognizer) << "the phone loop's pass runs after the others:" << error.what();
    }
}

std::optional<Decoder::PathScore> PhraseDecoder::loopScore()
{
    if (m_loopPass.valid())
        return m_loopPass.get();
    std::lock_guard lock(m_loopLock);
    return passScore(*m_loop, m_loopGrammar, [this] { return m_abandoned.load(); });
}

void PhraseDecoder::endLoopPass()
{
    if (!m_loopPass.valid())
        return;
    m_loopPassGivenUp = true;
    m_loopPass.wait();
    m_loopPass = {};
}

bool PhraseDecoder::verify(const WordListPhrase& phrase, const Decoder::PathScore& itemPath,
                           const std::vector<std::string>& hypothesis)
{
    // The alternatives the item is measured against, each given the whole utterance without any
    // bias: a loop of phones, which can say anything, and what dictation heard.
    Verdict verdict{.item = phrase.item, .threshold = threshold(phrase)};
    if (itemPath.frames <= 0)
        return false;
    const auto loop = loopScore();
    if (m_abandoned || !loop)
        return false;
    // what dictation heard is needed only where it decides: for items that start a program
    const bool costly = m_costly && m_costly(phrase.item);
    const auto dictated =
        costly ? passScore(*m_grammar, plainGrammarText(hypothesis), [this] { return m_abandoned.load(); })
               : std::nullopt;
    verdict.margin = static_cast<double>(itemPath.score - loop->score) / itemPath.frames;
    verdict.dictationMargin =
        dictated ? static_cast<double>(itemPath.score - dictated->score) / itemPath.frames : 1e9;
    // The front end drops silence by itself, and not always the same frames from one pass to the
    // next, so the passes are compared by the share of their own frames that speech takes: the
    // item's words against the phones of the loop, which spells out whatever is heard.
    const auto share = [](const Decoder::PathScore& path) {
        return path.frames > 0 ? (path.speechEnd - path.speechStart) / static_cast<double>(path.frames) : 0.0;
    };
    verdict.coverage = share(*loop) > 0 ? share(itemPath) / share(*loop) : 0;
    verdict.phoneShare = loop->words > 0 ? static_cast<double>(phrase.phones) / loop->words : 0;
    // a program is started only for an item that beats even what dictation heard
    // an item said over a piece of the speech, with silence over the rest, was not said
    // and English words stretched over a longer sentence were not said either
    verdict.taken = verdict.coverage >= kLeastCoverage && verdict.margin >= verdict.threshold &&
                    (!costly || verdict.dictationMargin >= 0) &&
                    (containsHanzi(phrase.item) || verdict.phoneShare > kMorePhonesThan);
    qCDebug(lcRecognizer) << "word-list item" << app::toQString(phrase.item) << "margin" << verdict.margin
                          << "against the phone loop, needs" << verdict.threshold << "; spans"
                          << verdict.coverage << "of the speech, phone share" << verdict.phoneShare << ","
                          << (verdict.taken ? "taken" : "left to dictation");
    const bool taken = verdict.taken;
    if (m_verdicts.size() < kKeptVerdicts)
        m_verdicts.push_back(std::move(verdict));
    return taken;
}

std::vector<float> PhraseDecoder::cepstralMean() const
{
    return m_dictation->cepstralMean();
}

bool PhraseDecoder::setCepstralMean(const std::vector<float>& mean)
{
    return m_dictation->setCepstralMean(mean);
}

app::GbkTexts PhraseDecoder::decodeRecording(std::span<const std::int16_t> samples)
{
    app::GbkTexts phrases;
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
