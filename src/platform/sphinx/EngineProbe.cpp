/*
 * Trial-loads a speech engine in a separate process, so a model that makes pocketsphinx exit or
 * crash takes down only the child. probeEngine spawns the given program with kEngineProbeFlag and
 * the engine's four settings. It polls the child until it ends, the deadline passes or a stop is
 * requested, then turns the wait status into a ProbeResult. runEngineProbe is the child's entry:
 * it checks its arguments, caps its resources, builds a decoder and feeds it a second of noise.
 * The two sides share exit codes: 0 usable, 2 refused, 64 bad command line.
 */
#include "platform/sphinx/EngineProbe.h"

#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "platform/sphinx/Decoder.h"

extern char** environ;

namespace platform::sphinx {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Turns a wait status into a reason. A signal is named with its number and description, and exit
// code 2 is runEngineProbe's refusal. Any other code, such as 64 for a bad command line, is
// reported by its number.
std::string exitDescription(int status)
{
    if (WIFSIGNALED(status))
        return std::string("the trial load was ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        return "pocketsphinx refused the model in the trial load";
    return "the trial load ended with exit status " + std::to_string(WEXITSTATUS(status));
}

pid_t spawnProbe(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    // argv points into the strings of `arguments`, which live until posix_spawn has returned; the
    // trailing null ends the list as execve expects.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // the child talks to nobody: pocketsphinx's last words would only reach our terminal
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = -1;
    // A failed spawn yields -1 whatever posix_spawn left in pid, which probeEngine takes as its
    // cannot-be-started case.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void limitResources()
{
    // A zero core limit keeps a crashing trial from writing a core file; the cap below is
    // rlim_t(4) << 30 = 4294967296 bytes.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
#ifndef __SANITIZE_ADDRESS__
    // Far beyond what loading a model within ModelLimits needs, far below what would starve the
    // desktop. Not under AddressSanitizer: it has reserved terabytes of shadow address space by now,
    // so under the cap its every later allocation would fail, and the trial of a sound engine with it.
    constexpr rlim_t kProbeAddressSpace = rlim_t(4) << 30;
    const rlimit space{kProbeAddressSpace, kProbeAddressSpace};
    setrlimit(RLIMIT_AS, &space);
#endif
}

} // namespace

ProbeResult probeEngine(const Engine& engine, const std::filesystem::path& program,
                        std::chrono::milliseconds deadline, std::stop_token stop)
{
    // The order matches the indices runEngineProbe reads: argv[0] the program, argv[1] the flag,
    // argv[2] to argv[5] the acoustic model, dictionary, language model and sample rate.
    const pid_t pid = spawnProbe(program, {program.string(), kEngineProbeFlag, engine.acousticModel.string(),
                                           engine.dictionary.string(), engine.languageModel.string(),
                                           std::to_string(engine.sampleRate)});
    if (pid < 0)
        return {false,
                "the trial loader " + program.string() + " cannot be started: " + std::strerror(errno)};
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs, so the loop sleeps 10 ms between checks and a
        // stop is noticed within one poll interval; a wait cut short by a signal (EINTR) is simply
        // retried.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return {false, std::string("the trial load cannot be waited for: ") + std::strerror(errno)};
        const bool late = std::chrono::steady_clock::now() >= until;
        if (late || stop.stop_requested()) {
            // After SIGKILL the child is reaped with a blocking wait, so no zombie is left behind.
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return {false, late
                               ? "the trial load took longer than " + std::to_string(deadline.count()) + " ms"
                               : std::string("the loading was cancelled")};
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {true, {}};
    return {false, exitDescription(status)};
}

int runEngineProbe(int argc, char** argv)
{
    // argc must be exactly 6: the program, the flag and four values.
    if (argc != 6 || std::strcmp(argv[1], kEngineProbeFlag) != 0)
        return 64;
    limitResources();
    Engine engine;
    engine.acousticModel = argv[2];
    engine.dictionary = argv[3];
    engine.languageModel = argv[4];
    const std::string_view rate = argv[5];
    // An empty rate, or one that does not start with digits, makes from_chars fail and the child
    // exit 64.
    if (std::from_chars(rate.data(), rate.data() + rate.size(), engine.sampleRate).ec != std::errc())
        return 64;
    const auto decoder = Decoder::create(engine, Decoder::Search::Dictation, Decoder::Adaptation::None);
    if (!decoder)
        return 2;
    // a model may load and still fail once features reach it: a second of low noise goes through
    std::vector<std::int16_t> noise(static_cast<std::size_t>(engine.sampleRate));
    // The seed is fixed, so every trial feeds the same samples. Each step keeps bits 16 to 25 of
    // the state (0 to 1023) and subtracts 512, giving samples from -512 to 511.
    std::uint32_t seed = 12345;
    for (auto& sample : noise) {
        seed = seed * 1103515245u + 12345u;
        sample = static_cast<std::int16_t>(static_cast<int>(seed >> 16 & 0x3ff) - 512);
    }
    // The result is ignored: all that matters is whether the process gets past decoding and exits
    // 0.
    decoder->decodeWhole(noise);
    return 0;
}

} // namespace platform::sphinx
