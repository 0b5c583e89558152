#include "speech/SpeechVoice.h"

#include <algorithm>
#include <chrono>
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
app::GbkText lowerCaseGbk(const app::GbkText& text)
{
    std::string lowered = text.bytes();
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        const auto byte = static_cast<unsigned char>(lowered[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < lowered.size())
            ++i;
        else if (byte >= 'A' && byte <= 'Z')
            lowered[i] = static_cast<char>(byte - 'A' + 'a');
    }
    return app::GbkText::fromBytes(std::move(lowered));
}

std::optional<app::GbkText> descriptionOf(const VoiceToken& voice)
{
    if (!voice.description)
        return std::nullopt;
    return app::gbkFromUtf8(*voice.description);
}

/** The first voice that matches becomes current: by exact description, or by the Chinese preference. */
std::int32_t chooseVoice(SpeechEngine& engine, const app::GbkText* wanted)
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

SpeechVoice::SpeechVoice(std::function<std::unique_ptr<SpeechEngine>()> makeEngine,
                         std::optional<std::vector<VoiceToken>> rememberedVoices)
    : m_makeEngine(std::move(makeEngine))
    , m_rememberedVoices(std::move(rememberedVoices))
{
}

SpeechVoice::~SpeechVoice() = default;

void SpeechVoice::startEngine()
{
    launchEngine();
}

void SpeechVoice::launchEngine() const
{
    if (!m_makeEngine)
        return;
    m_comingEngine = std::async(std::launch::async, [make = std::move(m_makeEngine), made = m_engineMade] {
        auto engine = make();
        if (made)
            made();
        return engine;
    });
    m_makeEngine = nullptr;
}

void SpeechVoice::whenEngineMade(std::function<void()> made)
{
    m_engineMade = std::move(made);
}

bool SpeechVoice::engineStillToCome() const
{
    return m_makeEngine || (m_comingEngine.valid() &&
                            m_comingEngine.wait_for(std::chrono::seconds(0)) != std::future_status::ready);
}

SpeechEngine* SpeechVoice::engine() const
{
    launchEngine();
    if (m_comingEngine.valid()) {
        m_engine = m_comingEngine.get();
        if (m_engine) {
            chooseVoice(*m_engine, nullptr);
            if (m_voiceChosenEarly)
                chooseVoice(*m_engine, &*m_voiceChosenEarly);
        }
        m_voiceChosenEarly.reset();
    }
    return m_engine.get();
}

std::int32_t SpeechVoice::isAvailable() const
{
    return engine() ? 1 : 0;
}

app::GbkTexts SpeechVoice::listVoices()
{
    app::GbkTexts descriptions;
    SpeechEngine* const engine = this->engine();
    if (!engine)
        return descriptions;
    const auto voices = engine->voices();
    if (!voices)
        return descriptions;
    for (const VoiceToken& voice : *voices)
        descriptions.push_back(descriptionOf(voice).value_or(app::GbkText()));
    return descriptions;
}

std::optional<app::GbkTexts> SpeechVoice::rememberedVoices() const
{
    if (!m_rememberedVoices || !engineStillToCome())
        return std::nullopt;
    app::GbkTexts descriptions;
    for (const VoiceToken& voice : *m_rememberedVoices)
        descriptions.push_back(descriptionOf(voice).value_or(app::GbkText()));
    return descriptions;
}

std::int32_t SpeechVoice::selectVoice(const app::GbkText& description)
{
    // Chosen for the engine to come, which takes it when it is made, after its Chinese preference.
    if (const auto remembered = rememberedVoices()) {
        if (description.empty() ||
            std::find(remembered->begin(), remembered->end(), description) == remembered->end())
            return 0;
        m_voiceChosenEarly = description;
        return 1;
    }
    SpeechEngine* const engine = this->engine();
    return engine ? chooseVoice(*engine, &description) : 0;
}

bool SpeechVoice::isChineseDescription(const app::GbkText& description)
{
    static const app::GbkText chineseWord = app::gbkFromUtf8("中文");
    static const app::GbkText chineseName = app::GbkText::fromBytes("chinese");
    const app::GbkText lowered = lowerCaseGbk(description);
    return lowered.find(chineseName) != std::string::npos || lowered.find(chineseWord) != std::string::npos;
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

std::int32_t SpeechVoice::speak(std::int32_t mode, const app::GbkText& text)
{
    SpeechEngine* const engine = this->engine();
    if (!engine)
        return 0;
    app::GbkText content;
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
        content = app::GbkText::fromBytes(app::readFile(path)); // a text file is in the code page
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
    if (kind == TextKind::Plain && !content.empty() && content.bytes().front() == '<')
        kind = TextKind::Markup;
    return engine->speak(app::toUtf8(content), kind) ? 1 : 0;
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
    auto voice = std::make_shared<SpeechVoice>(createSpeechEngine, rememberedSpeechVoices());
    // With no voices to show meanwhile, the window will wait for the engine's: it starts right away.
    if (!voice->rememberedVoices())
        voice->startEngine();
    return voice;
}

} // namespace speech
