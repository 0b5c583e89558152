#include "speech/SpeechVoice.h"

#include <filesystem>
#include <future>
#include <system_error>

#include "app/Files.h"
#include "app/GbkCodec.h"

namespace speech {

namespace {

constexpr std::int32_t kSlowestRate = -10;
constexpr std::int32_t kFastestRate = 10;
constexpr int kNormalWordsPerMinute = 175;

// Lower-cases ASCII letters only, stepping over both bytes of every GBK character: the second byte
// of one may look like an upper-case letter, and folding it would make a different character.
app::Text lowerCaseGbk(const app::Text& text)
{
    app::Text lowered = text;
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        const auto byte = static_cast<unsigned char>(lowered[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < lowered.size())
            ++i;
        else if (byte >= 'A' && byte <= 'Z')
            lowered[i] = static_cast<char>(byte - 'A' + 'a');
    }
    return lowered;
}

std::optional<app::Text> descriptionOf(const VoiceToken& voice)
{
    if (!voice.description)
        return std::nullopt;
    return app::utf8ToGbk(*voice.description);
}

/** The first voice that matches becomes current: by exact description, or by the Chinese preference. */
std::int32_t chooseVoice(SpeechEngine& engine, const app::Text* wanted)
{
    const auto voices = engine.voices();
    if (!voices)
        return 0;
    for (const VoiceToken& voice : *voices) {
        const auto description = descriptionOf(voice);
        if (!description)
            continue;
        const bool matches =
            wanted ? *description == *wanted : SpeechVoice::isChineseDescription(*description);
        if (matches)
            return engine.setVoice(voice) ? 1 : 0;
    }
    return 0;
}

} // namespace

SpeechVoice::SpeechVoice(std::unique_ptr<SpeechEngine> engine)
    : m_engine(std::move(engine))
{
    if (m_engine)
        chooseVoice(*m_engine, nullptr);
}

SpeechVoice::SpeechVoice(std::future<std::unique_ptr<SpeechEngine>> comingEngine)
    : m_comingEngine(std::move(comingEngine))
{
}

SpeechVoice::~SpeechVoice() = default;

SpeechEngine* SpeechVoice::engine() const
{
    if (m_comingEngine.valid()) {
        m_engine = m_comingEngine.get();
        if (m_engine)
            chooseVoice(*m_engine, nullptr);
    }
    return m_engine.get();
}

std::int32_t SpeechVoice::isAvailable() const
{
    return engine() ? 1 : 0;
}

app::TextArray SpeechVoice::listVoices()
{
    app::TextArray descriptions;
    SpeechEngine* const engine = this->engine();
    if (!engine)
        return descriptions;
    const auto voices = engine->voices();
    if (!voices)
        return descriptions;
    for (const VoiceToken& voice : *voices)
        descriptions.push_back(descriptionOf(voice).value_or(app::Text()));
    return descriptions;
}

std::int32_t SpeechVoice::selectVoice(const app::Text& description)
{
    SpeechEngine* const engine = this->engine();
    return engine ? chooseVoice(*engine, &description) : 0;
}

bool SpeechVoice::isChineseDescription(const app::Text& description)
{
    static const app::Text chineseWord = app::utf8ToGbk("中文");
    const app::Text lowered = lowerCaseGbk(description);
    return lowered.find("chinese") != app::Text::npos || lowered.find(chineseWord) != app::Text::npos;
}

int SpeechVoice::wordsPerMinute(std::int32_t rate)
{
    // Above the normal speed the engine speeds up steadily to 449; from 450 on its speed-up stage
    // takes over and speech gets slower again, so 10 stops just below. Below, it is linear to 80.
    if (rate >= 0)
        return kNormalWordsPerMinute + (274 * rate + 5) / 10;
    return kNormalWordsPerMinute - (95 * -rate + 5) / 10;
}

std::int32_t SpeechVoice::setRate(std::int32_t rate)
{
    SpeechEngine* const engine = this->engine();
    if (!engine || rate < kSlowestRate || rate > kFastestRate)
        return 0;
    return engine->setRate(wordsPerMinute(rate)) ? 1 : 0;
}

std::int32_t SpeechVoice::speak(std::int32_t mode, const app::Text& text)
{
    SpeechEngine* const engine = this->engine();
    if (!engine)
        return 0;
    app::Text content;
    TextKind kind = TextKind::Plain;
    switch (mode) {
    case kSpeakText:
        content = text;
        break;
    case kSpeakFile: {
        const std::filesystem::path path = app::nativeName(text);
        std::error_code error;
        if (text.empty() || !std::filesystem::is_regular_file(path, error))
            return 0;
        content = app::readFile(path);
        break;
    }
    case kSpeakMarkup:
        content = text;
        kind = TextKind::Markup;
        break;
    case kSpeakNothing:
        return 1;
    default:
        return 0;
    }
    // Plain texts and files are taken as markup when they look like it, as the platform's detection does.
    if (kind == TextKind::Plain && !content.empty() && content.front() == '<')
        kind = TextKind::Markup;
    return engine->speak(app::gbkToUtf8(content), kind) ? 1 : 0;
}

std::int32_t SpeechVoice::stopSpeaking()
{
    SpeechEngine* const engine = this->engine();
    if (!engine)
        return 0;
    return engine->purge() ? 1 : 0;
}

std::shared_ptr<SpeechVoice> createSpeechVoice()
{
    return std::make_shared<SpeechVoice>(std::async(std::launch::async, createSpeechEngine));
}

} // namespace speech
