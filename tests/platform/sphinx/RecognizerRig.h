#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "platform/sphinx/AudioSource.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/SessionRetirement.h"
#include "platform/sphinx/SphinxSpeechRecognizer.h"

namespace sphinxtest {

using platform::sphinx::Engine;
using platform::sphinx::SphinxSpeechRecognizer;

/** A word list written in the test: ASCII phrases, the same bytes in GBK. */
inline app::GbkTexts words(std::initializer_list<const char*> phrases)
{
    app::GbkTexts list;
    for (const char* phrase : phrases)
        list.push_back(app::GbkText::fromBytes(phrase));
    return list;
}

inline std::vector<Engine> englishEngines()
{
    return platform::sphinx::findEngines("/usr/share/pocketsphinx/model/en-us", "/nonexistent");
}

// The factory makes a new source per connection; the test keeps talking to the same microphone.
struct SharedSource : platform::sphinx::AudioSource
{
    explicit SharedSource(std::shared_ptr<platform::sphinx::SampleAudioSource> mic)
        : mic(std::move(mic))
    {
    }
    bool open(std::int32_t rate) override { return mic->open(rate); }
    bool read(std::span<std::int16_t> samples) override { return mic->read(samples); }
    std::shared_ptr<platform::sphinx::SampleAudioSource> mic;
};

// A recognizer on a fresh host window, listening to a fake microphone.
struct Rig
{
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    std::shared_ptr<platform::sphinx::SampleAudioSource> mic =
        std::make_shared<platform::sphinx::SampleAudioSource>(4.0);
    int factoryCalls = 0;
    std::unique_ptr<SphinxSpeechRecognizer> recognizer;
    std::vector<std::string> heard; ///< the phrases' GBK bytes

    explicit Rig(std::function<std::vector<Engine>()> engines = englishEngines,
                 std::filesystem::path meanFile = {},
                 const std::function<void(SphinxSpeechRecognizer::Options&)>& adjust = {})
    {
        SphinxSpeechRecognizer::Options options;
        options.engines = std::move(engines);
        options.meanFile = std::move(meanFile);
        options.retryInterval = std::chrono::milliseconds(50);
        options.audio = [this]() -> std::unique_ptr<platform::sphinx::AudioSource> {
            ++factoryCalls;
            return std::make_unique<SharedSource>(mic);
        };
        if (adjust)
            adjust(options);
        recognizer = std::make_unique<SphinxSpeechRecognizer>(host.get(), options);
        recognizer->setRecognizedHandler(
            [this](const app::GbkText& phrase) { heard.push_back(phrase.bytes()); });
    }
    ~Rig()
    {
        recognizer.reset();
        host.reset();
        // a stopped session still ends on its own thread, reading from this rig's microphone
        platform::sphinx::SessionRetirement::instance().drain();
    }
};

} // namespace sphinxtest
