/*
 * Supplies the fake platform that the program's factory functions hand out. The speech engine
 * reports the same two voices on every call and accepts only those two ids. The recognizer tracks
 * only whether it was started. The hotkey service and key injector are function-local statics, so
 * every caller shares one instance and whatever it has recorded.
 */
#include "FakePlatform.h"

#include <algorithm>

namespace fakeplatform {

std::optional<std::vector<speech::VoiceToken>> SilentSpeechEngine::voices()
{
    return std::vector<speech::VoiceToken>{{"cmn", std::string("Chinese (Mandarin)")},
                                           {"en-us", std::string("English (America)")}};
}

bool SilentSpeechEngine::setVoice(const speech::VoiceToken& voice)
{
    const auto known = voices();
    return std::any_of(known->begin(), known->end(),
                       [&voice](const auto& token) { return token.id == voice.id; });
}

bool DeafRecognizer::start(std::int32_t language, std::int32_t scope)
{
    const bool known = (language == voice::kLanguageChinese || language == voice::kLanguageEnglish) &&
                       (scope == voice::kScopeSystem || scope == voice::kScopeProgram);
    // A start with unknown codes, or a second start without a stop in between, fails and leaves
    // the started state as it was.
    if (!known || m_started)
        return false;
    m_started = true;
    return true;
}

bool DeafRecognizer::stop()
{
    const bool wasStarted = m_started;
    m_started = false;
    return wasStarted;
}

} // namespace fakeplatform

std::unique_ptr<speech::SpeechEngine> speech::createSpeechEngine()
{
    return std::make_unique<fakeplatform::SilentSpeechEngine>();
}

std::optional<std::vector<speech::VoiceToken>> speech::rememberedSpeechVoices()
{
    return std::nullopt;
}

std::unique_ptr<voice::SpeechRecognizer> voice::createSpeechRecognizer(QWidget*)
{
    return std::make_unique<fakeplatform::DeafRecognizer>();
}

voice::HotkeyService& voice::hotkeyService()
{
    static fakeplatform::GrantingHotkeyService service;
    return service;
}

voice::KeyInjector& voice::keyInjector()
{
    static fakeplatform::RecordingKeyInjector injector;
    return injector;
}
