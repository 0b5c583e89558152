// No recognised phrase, setting value or command-line text ever reaches a shell. Every hostile text
// below would create the marker file if a shell read it; programs are started through a recorder
// that writes down the arguments it got, which must be the literal words of the command line.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProfileBytes.h"
#include "TemporaryFolder.h"
#include "app/AppState.h"
#include "app/Files.h"
#include "app/HostServices.h"
#include "app/Processes.h"
#include "settings/ProfileFile.h"
#include "voice/KeyInjector.h"
#include "voice/PhraseActions.h"
#include "voice/RecognitionRules.h"

namespace fs = std::filesystem;

namespace {

/** The real services, noting every command line they are asked to start. */
class NotingServices : public app::HostServices
{
public:
    bool runProgram(const app::GbkText& commandLine, bool wait, std::int32_t showMode) override
    {
        commandLines.push_back(commandLine.bytes());
        return app::HostServices::runProgram(commandLine, wait, showMode);
    }
    std::vector<std::string> commandLines; ///< as GBK bytes
};

class ShellSafetyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_marker = m_folder.path() / "marker";
        m_recorder = m_folder.path() / "recorder";
        m_arguments = m_folder.path() / "recorder.args";
        // The recorder quotes every argument it passes on, so nothing it got is ever read as code.
        // It writes beside the arguments file and renames, so a reader never sees a partial list.
        std::ofstream(m_recorder) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > "
                                     "\"$0.part\" && mv -f \"$0.part\" \"$0.args\"\n";
        fs::permissions(m_recorder, fs::perms::owner_all);
        app::resetAppStateForTesting();
    }
    void TearDown() override { app::resetAppStateForTesting(); }

    void actOnPhrase(const std::string& gbkPhrase)
    {
        voice::actOnPhrase(app::GbkText::fromBytes(gbkPhrase), m_services, voice::keyInjector());
    }

    /** The hostile tail with every M replaced by the marker's path. */
    std::string withMarker(const std::string& text) const
    {
        std::string replaced;
        for (const char c : text)
            replaced += c == 'M' ? m_marker.string() : std::string(1, c);
        return replaced;
    }

    /** The arguments the recorder got, once it has written them; nullopt when it never ran. */
    std::optional<std::vector<std::string>> recordedArguments(std::chrono::milliseconds deadline) const
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!fs::exists(m_arguments) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!fs::exists(m_arguments))
            return std::nullopt;
        std::vector<std::string> arguments;
        std::string all = app::readFile(m_arguments);
        for (std::size_t start = 0, zero; (zero = all.find('\0', start)) != std::string::npos;
             start = zero + 1)
            arguments.push_back(all.substr(start, zero - start));
        fs::remove(m_arguments);
        return arguments;
    }

    NotingServices m_services;
    testsupport::TemporaryFolder m_folder{"marqeth-fault"};
    fs::path m_marker, m_recorder, m_arguments;
};

struct HostileCase
{
    const char* tail;                   // after the program, M standing for the marker's path
    std::vector<std::string> arguments; // what the program must get, M likewise
};

const std::vector<HostileCase> kHostile = {
    {"; touch M", {";", "touch", "M"}},
    {"$(touch M)", {"$(touch", "M)"}},
    {"\"$(touch M)\"", {"$(touch M)"}},
    {"`touch M`", {"`touch", "M`"}},
    {"'; touch M; '", {"';", "touch", "M;", "'"}},
    {"a\ntouch M", {"a\ntouch", "M"}},
    {"x | touch M && touch M > M", {"x", "|", "touch", "M", "&&", "touch", "M", ">", "M"}},
    {"\"a\\\"b; touch M\"", {"a\"b; touch M"}},
    {"${IFS}touch${IFS}M", {"${IFS}touch${IFS}M"}},
};

TEST_F(ShellSafetyTest, CommandLineWordsReachTheProgramLiterally)
{
    for (const HostileCase& c : kHostile) {
        SCOPED_TRACE(c.tail);
        ASSERT_TRUE(
            app::runProgram(app::GbkText::fromBytes(m_recorder.string() + " " + withMarker(c.tail)), true));
        std::vector<std::string> expected;
        for (const std::string& argument : c.arguments)
            expected.push_back(withMarker(argument));
        EXPECT_EQ(recordedArguments(std::chrono::seconds(10)), expected);
        EXPECT_FALSE(fs::exists(m_marker));
    }
}

TEST_F(ShellSafetyTest, HostileProgramNamesStartNothing)
{
    for (const char* program : {"$(touch M)", "\"$(touch M)\"", "/bin/true;touch M", "`touch M`",
                                "true&&touch M", "true\ntouch M", "'$(touch M)'"}) {
        SCOPED_TRACE(program);
        EXPECT_FALSE(app::runProgram(app::GbkText::fromBytes(withMarker(program)), true));
        EXPECT_FALSE(fs::exists(m_marker));
    }
}

TEST_F(ShellSafetyTest, RecognisedPhrasesNeverReachACommandLine)
{
    app::appState().chatCommandLine = app::GbkText::fromBytes(m_recorder.string());
    const std::string say = "\xCB\xB5"; // 说, a trigger word
    for (const HostileCase& c : kHostile) {
        for (const std::string& phrase :
             {withMarker(c.tail), say + withMarker(c.tail), withMarker(c.tail) + say}) {
            SCOPED_TRACE(phrase);
            actOnPhrase(phrase);
            EXPECT_FALSE(fs::exists(m_marker));
        }
    }
    EXPECT_EQ(m_services.commandLines, std::vector<std::string>{})
        << "a phrase that is no trigger word started a program";
    // The trigger word starts the chat program with the command line's own words, nothing more.
    actOnPhrase(say);
    EXPECT_EQ(m_services.commandLines, std::vector<std::string>{m_recorder.string()});
    EXPECT_EQ(recordedArguments(std::chrono::seconds(10)), std::vector<std::string>{});
}

TEST_F(ShellSafetyTest, SettingValuesAreStoredAndUsedLiterally)
{
    const fs::path ini = m_folder.path() / "test.ini";
    for (const HostileCase& c : kHostile) {
        const std::string value = m_recorder.string() + " " + withMarker(c.tail);
        SCOPED_TRACE(value);
        const std::string before = app::readFile(ini);
        if (value.find('\n') != std::string::npos) {
            EXPECT_FALSE(testsupport::writeProfileBytes(ini, "sys", "ltcx", value));
            EXPECT_EQ(app::readFile(ini), before);
            continue;
        }
        ASSERT_TRUE(testsupport::writeProfileBytes(ini, "sys", "ltcx", value));
        const std::string stored = testsupport::readProfileBytes(ini, "sys", "ltcx");
        EXPECT_EQ(stored, value);

        // A chat command line taken from the settings file starts the program with literal words.
        app::appState().chatCommandLine = voice::chatCommandLineOf(app::GbkText::fromBytes(stored));
        actOnPhrase("\xCB\xB5");
        std::vector<std::string> expected;
        for (const std::string& argument : c.arguments)
            expected.push_back(withMarker(argument));
        EXPECT_EQ(recordedArguments(std::chrono::seconds(10)), expected);
        EXPECT_FALSE(fs::exists(m_marker));
    }
    for (const char* value : {"a\r\ntouch M", "a\rb", "a\nb"}) {
        const std::string before = app::readFile(ini);
        EXPECT_FALSE(testsupport::writeProfileBytes(ini, "sys", "zdzt", withMarker(value)));
        EXPECT_EQ(app::readFile(ini), before);
    }
}

} // namespace
