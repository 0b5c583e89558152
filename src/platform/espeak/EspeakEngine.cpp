#include "platform/espeak/EspeakEngine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/Files.h"
#include "app/Logging.h"
#include "platform/espeak/EspeakLibrary.h"
#include "platform/espeak/PulseSink.h"
#include "platform/espeak/VoiceListCache.h"

namespace platform::espeak {

namespace {

constexpr int kNormalWordsPerMinute = 175;
constexpr int kSlowestWordsPerMinute = 80;
constexpr int kFastestWordsPerMinute = 449; // from 450 espeak-ng's speed-up stage makes speech slower
constexpr int kSynthesisChunkMs = 20;       // how much audio each callback carries: the streaming grain

class EspeakEngine;
std::atomic<bool> espeakClaimed{false}; // espeak-ng's state is global: one engine at a time
std::atomic<EspeakEngine*> activeEngine{nullptr};

// espeak-ng is not thread-safe: synthesis on the engine's thread and letter-to-sound on the
// recognizer's take turns under this lock. The voice the engine last set is kept beside it, so
// that letter-to-sound can put it back.
std::timed_mutex& espeakLock()
{
    static std::timed_mutex lock;
    return lock;
}
std::string voiceInUse;                  // guarded by espeakLock()
const EspeakLibrary* espeakNg = nullptr; // once loaded; called only after espeak-ng is initialised

class EspeakEngine final : public speech::SpeechEngine
{
public:
    EspeakEngine(std::vector<speech::VoiceToken> voices, std::unique_ptr<speech::AudioSink> sink)
        : m_voices(std::move(voices))
        , m_sink(std::move(sink))
    {
        activeEngine = this;
        m_thread = std::thread([this] { synthesisLoop(); });
    }

    ~EspeakEngine() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
            m_queue.clear();
            m_firstKept = m_nextText;
        }
        m_wake.notify_all();
        // Unblocks a synthesis that waits for room in the sink, so the thread can be joined.
        if (m_sink)
            m_sink->purge(m_firstKept);
        m_thread.join();
        m_sink.reset();
        // espeak-ng stays initialised for the process: its Terminate can hang waiting for an
        // internal thread, and it cannot be initialised a second time.
        activeEngine = nullptr;
        espeakClaimed = false;
    }

    std::optional<std::vector<speech::VoiceToken>> voices() override { return m_voices; }

    bool setVoice(const speech::VoiceToken& voice) override
    {
        const bool known = std::any_of(m_voices.begin(), m_voices.end(),
                                       [&](const speech::VoiceToken& v) { return v.id == voice.id; });
        if (!known)
            return false;
        std::lock_guard lock(m_mutex);
        m_voiceId = voice.id;
        return true;
    }

    bool setRate(int wordsPerMinute) override
    {
        if (wordsPerMinute < kSlowestWordsPerMinute || wordsPerMinute > kFastestWordsPerMinute)
            return false;
        std::lock_guard lock(m_mutex);
        m_wordsPerMinute = wordsPerMinute;
        return true;
    }

    bool speak(const std::string& utf8, speech::TextKind kind) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_closing)
                return false;
            m_queue.push_back({m_nextText++, utf8, kind, m_voiceId, m_wordsPerMinute});
        }
        m_wake.notify_one();
        return true;
    }

    bool purge() override
    {
        std::uint64_t firstKept;
        {
            std::lock_guard lock(m_mutex);
            m_queue.clear();
            firstKept = m_nextText;
            m_firstKept = firstKept;
        }
        m_sink->purge(firstKept);
        return true;
    }

    /** espeak-ng's synthesis callback: hands the samples on; 1 stops the synthesis of a purged text. */
    static int onSamples(short* samples, int count, espeak_EVENT*)
    {
        EspeakEngine* self = activeEngine;
        if (!self || !samples)
            return 0;
        if (self->m_speaking < self->m_firstKept)
            return 1;
        if (count > 0 && !self->m_sink->submit(std::span<const std::int16_t>(samples, std::size_t(count)),
                                               self->m_speaking))
            return 1;
        return 0;
    }

private:
    struct Request
    {
        std::uint64_t text;
        std::string utf8;
        speech::TextKind kind;
        std::string voiceId;
        int wordsPerMinute;
    };

    void synthesisLoop()
    {
        for (;;) {
            Request request;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
                if (m_closing)
                    return;
                request = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (request.text < m_firstKept)
                continue;
            std::lock_guard espeak(espeakLock());
            if (!request.voiceId.empty() && request.voiceId != voiceInUse &&
                espeakNg->espeak_ng_SetVoiceByName(request.voiceId.c_str()) == ENS_OK)
                voiceInUse = request.voiceId;
            if (voiceInUse.empty() && espeakNg->espeak_ng_SetVoiceByName("en") == ENS_OK)
                voiceInUse = "en";
            espeakNg->espeak_ng_SetParameter(espeakRATE, request.wordsPerMinute, 0);
            m_speaking = request.text;
            unsigned flags = espeakCHARS_UTF8 | espeakENDPAUSE;
            if (request.kind == speech::TextKind::Markup)
                flags |= espeakSSML;
            espeakNg->espeak_ng_Synthesize(request.utf8.c_str(), request.utf8.size() + 1, 0, POS_CHARACTER, 0,
                                           flags, nullptr, nullptr);
            m_sink->finishText(request.text);
        }
    }

    const std::vector<speech::VoiceToken> m_voices; // read once: espeak-ng cannot list voices while it speaks
    std::unique_ptr<speech::AudioSink> m_sink;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_queue;
    bool m_closing = false;
    std::uint64_t m_nextText = 0;
    std::string m_voiceId;
    int m_wordsPerMinute = kNormalWordsPerMinute;

    std::atomic<std::uint64_t> m_firstKept{0};
    std::atomic<std::uint64_t> m_speaking{0};
    std::thread m_thread;
};

std::vector<speech::VoiceToken> listedVoices()
{
    std::vector<speech::VoiceToken> voices;
    for (const espeak_VOICE** voice = espeakNg->espeak_ListVoices(nullptr); voice && *voice; ++voice) {
        speech::VoiceToken token;
        token.id = (*voice)->identifier ? (*voice)->identifier : "";
        if ((*voice)->name && *(*voice)->name)
            token.description = std::string((*voice)->name);
        if (!token.id.empty())
            voices.push_back(std::move(token));
    }
    return voices;
}

void putMandarinFirst(std::vector<speech::VoiceToken>& voices)
{
    const auto mandarin = std::find_if(voices.begin(), voices.end(), [](const speech::VoiceToken& v) {
        return v.description == std::string(kMandarinPinyinVoice);
    });
    if (mandarin != voices.end())
        std::rotate(voices.begin(), mandarin, mandarin + 1);
}

// espeak-ng lists its voices by reading and parsing every file of its voice folders, some 300 of
// them, which was the longest part of the engine's start: the list is kept in the cache file and read
// from there for as long as nothing in those folders changes.
std::vector<speech::VoiceToken> installedVoices(const std::filesystem::path& cacheFile)
{
    std::vector<speech::VoiceToken> voices;
    std::string fingerprint;
    if (!cacheFile.empty()) {
        const char* dataFolder = nullptr;
        const char* version = espeakNg->espeak_Info(&dataFolder);
        fingerprint = voiceDataFingerprint(dataFolder ? dataFolder : "", version ? version : "");
        if (auto cached = readVoiceList(cacheFile, fingerprint))
            voices = std::move(*cached);
        else if (voices = listedVoices(); !writeVoiceList(cacheFile, fingerprint, voices))
            qCDebug(lcSpeech).noquote()
                << "the voice list could not be kept in" << QString::fromStdString(cacheFile.string());
    } else {
        voices = listedVoices();
    }
    putMandarinFirst(voices);
    return voices;
}

bool espeakTried = false;
bool espeakInitialized = false;

/**
 * Initialises espeak-ng once per process; later calls give the first outcome (another folder: false).
 * Called under espeakLock().
 */
bool initializeEspeak(const std::string& dataFolder)
{
    bool& tried = espeakTried;
    bool& initialized = espeakInitialized;
    static std::string initializedFolder;
    if (tried && (initialized || dataFolder == initializedFolder))
        return initialized && dataFolder == initializedFolder;
    tried = true;
    initializedFolder = dataFolder;
    const EspeakLibrary* library = espeakLibrary();
    if (!library)
        return initialized = false;
    espeakNg = library;
    espeakNg->espeak_ng_InitializePath(dataFolder.empty() ? nullptr : dataFolder.c_str());
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeakNg->espeak_ng_Initialize(&context);
    if (status == ENS_OK)
        status = espeakNg->espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kSynthesisChunkMs, nullptr);
    initialized = status == ENS_OK;
    if (!initialized) {
        char message[512] = {};
        espeakNg->espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
        qCDebug(lcSpeech).noquote() << "espeak-ng could not start, the voice stays silent:" << message
                                    << (dataFolder.empty()
                                            ? QString()
                                            : "(data folder " + QString::fromStdString(dataFolder) + ")");
    }
    espeakNg->espeak_ng_ClearErrorContext(&context);
    return initialized;
}

} // namespace

std::unique_ptr<speech::SpeechEngine> createEngine(const AudioSinkFactory& makeSink,
                                                   const std::string& dataFolder,
                                                   const std::filesystem::path& voiceCache)
{
    bool claimed = false;
    if (!espeakClaimed.compare_exchange_strong(claimed, true))
        return nullptr;
    std::unique_lock espeak(espeakLock());
    std::unique_ptr<speech::AudioSink> sink;
    if (initializeEspeak(dataFolder) && makeSink)
        sink = makeSink(espeakNg->espeak_ng_GetSampleRate());
    if (!sink) {
        espeakClaimed = false;
        return nullptr;
    }
    qCDebug(lcSpeech) << "espeak-ng started at" << espeakNg->espeak_ng_GetSampleRate() << "samples a second";
    espeakNg->espeak_SetSynthCallback(&EspeakEngine::onSamples);
    // No voice is chosen yet: the first text loads its own, or English when it names none. Loading
    // English here cost every start a voice and its dictionary, which the voice list's choice replaces.
    voiceInUse.clear();
    espeakNg->espeak_ng_SetParameter(espeakRATE, kNormalWordsPerMinute, 0);
    auto voices = installedVoices(voiceCache);
    espeak.unlock();
    return std::make_unique<EspeakEngine>(std::move(voices), std::move(sink));
}

std::optional<std::vector<speech::VoiceToken>> lastListedVoices(const std::filesystem::path& voiceCache)
{
    auto voices = readVoiceList(voiceCache, std::nullopt);
    if (voices)
        putMandarinFirst(*voices);
    return voices;
}

std::optional<std::string> phonemes(const std::string& utf8, const std::string& voice, std::stop_token stop)
{
    // waits in slices, so a stop request is seen while a long text is being spoken
    std::unique_lock espeak(espeakLock(), std::defer_lock);
    while (!espeak.try_lock_for(std::chrono::milliseconds(20)))
        if (stop.stop_requested())
            return std::nullopt;
    if (!(espeakTried ? espeakInitialized : initializeEspeak({})))
        return std::nullopt;
    if (espeakNg->espeak_ng_SetVoiceByName(voice.c_str()) != ENS_OK) {
        if (!voiceInUse.empty())
            espeakNg->espeak_ng_SetVoiceByName(voiceInUse.c_str());
        return std::nullopt;
    }
    std::string phonemes;
    const void* text = utf8.c_str();
    // phonememode: ASCII mnemonics, a space between phonemes (bits 8-23 hold the separator)
    while (text) {
        const char* clause = espeakNg->espeak_TextToPhonemes(&text, espeakCHARS_UTF8, ' ' << 8);
        if (!clause || !*clause)
            continue;
        if (!phonemes.empty())
            phonemes += ' ';
        phonemes += clause;
    }
    if (!voiceInUse.empty())
        espeakNg->espeak_ng_SetVoiceByName(voiceInUse.c_str());
    return phonemes;
}

} // namespace platform::espeak

namespace speech {

namespace {

std::filesystem::path voiceCacheFile()
{
    return app::userCacheDirectory() / "espeak-voices";
}

} // namespace

std::unique_ptr<SpeechEngine> createSpeechEngine()
{
    return platform::espeak::createEngine(
        [](int sampleRate) { return platform::espeak::createPulseSink(sampleRate); }, {}, voiceCacheFile());
}

std::optional<std::vector<VoiceToken>> rememberedSpeechVoices()
{
    return platform::espeak::lastListedVoices(voiceCacheFile());
}

} // namespace speech
