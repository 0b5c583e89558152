#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "app/HostServices.h"
#include "speech/SpeechEngine.h"
#include "speech/SpeechVoice.h"
#include "voice/HotkeyService.h"
#include "voice/KeyInjector.h"

// Fakes for long runs: they count instead of keeping a journal, so that nothing they hold grows
// with the number of calls and hides (or fakes) a leak of the code under load.
namespace loadtest {

class CountingHost : public app::HostServices
{
public:
    bool setClipboardText(const QString&) override { return ++clipboard, true; }
    void clearClipboard() override { ++clears; }
    std::int32_t messageBox(const QString&, app::MessageBoxStyle, const QString&) override
    {
        return ++messages, app::kOk;
    }
    bool runProgram(const app::GbkText&, bool, std::int32_t) override { return ++programs, false; }

    long clipboard = 0, clears = 0, messages = 0, programs = 0;
};

class NoHotkeys : public voice::HotkeyService
{
public:
    std::int32_t registerHotkey(QObject*, Qt::Key, Qt::KeyboardModifiers, voice::HotkeyHandler) override
    {
        return 0;
    }
};

class NoKeys : public voice::KeyInjector
{
public:
    bool pressKeys(const QList<Qt::Key>&) override { return ++presses, true; }
    long presses = 0;
};

/** One Chinese voice that accepts everything and remembers only how much it was asked to say. */
class CountingEngine : public speech::SpeechEngine
{
public:
    std::optional<std::vector<speech::VoiceToken>> voices() override
    {
        return std::vector<speech::VoiceToken>{{"cmn", std::string("Chinese (Mandarin)")}};
    }
    bool setVoice(const speech::VoiceToken&) override { return true; }
    bool setRate(int) override { return true; }
    bool speak(const std::string& utf8, speech::TextKind) override
    {
        ++*spoken;
        *lastLength = utf8.size();
        return true;
    }
    bool purge() override { return ++*purges, true; }

    std::shared_ptr<long> spoken = std::make_shared<long>(0);
    std::shared_ptr<long> purges = std::make_shared<long>(0);
    std::shared_ptr<std::size_t> lastLength = std::make_shared<std::size_t>(0);
};

/** Resident set size of this process in kB, from /proc/self/status (0 if it cannot be read). */
inline long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

} // namespace loadtest
