/*
 * Runs the marqeth-pinyin executable as a child process through posix_spawn and checks its
 * standard output and exit status. runCli connects the child's standard output to a pipe and its
 * standard input to a named file or /dev/null. It then drains the pipe with poll until end of file
 * or a 20-second deadline, kills the child on timeout, and reaps it with waitpid.
 * exitCodeWritingTo instead points standard output at an existing file and reports only the exit
 * status. Parameterised suites compare the whole output for argument lists and input files, while
 * single tests cover the --table listing, option errors, a long line and output that cannot be
 * written.
 */
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn so the child runs with the test's own environment.
extern char** environ;

namespace {

// Outcome of one run; exitCode stays -1 unless the child exited normally.
struct ChildResult
{
    std::string out;
    int exitCode = -1;
    std::string problem; // why the run did not complete, empty when it did
};

/** Starts marqeth-pinyin with the arguments; posix_spawn's result. */
int spawnCli(pid_t* pid, const posix_spawn_file_actions_t* actions, const std::vector<std::string>& arguments)
{
    // argv[0] is the CLI path, which comes from MARQETH_PINYIN_CLI at build time; the caller's
    // arguments follow it.
    std::vector<std::string> args{MARQETH_PINYIN_CLI};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // posix_spawn takes non-const char pointers, so argv points into the local copies in args,
    // which stay alive until posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // The argument vector must end with a null pointer.
    argv.push_back(nullptr);
    return posix_spawn(pid, argv[0], actions, nullptr, argv.data(), environ);
}

/**
 * Runs marqeth-pinyin with the arguments and collects its standard output, within a deadline; its
 * standard input reads the file when one is named.
 */
ChildResult runCli(const std::vector<std::string>& arguments, const char* inputFile = nullptr)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once for the whole read loop, so each poll below waits only for the
    // time that is left.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    ChildResult result;

    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the write end still reaches it through the
    // dup2 onto standard output, which clears close-on-exec on the new descriptor.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.problem = "pipe failed";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // Without an input file, standard input reads /dev/null, so a mode that reads standard input
    // gets end of file at once instead of waiting on the test's own input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputFile ? inputFile : "/dev/null", O_RDONLY,
                                     0);

    pid_t pid = 0;
    const int spawnError = spawnCli(&pid, &actions, arguments);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed, or read would never see end of file while
    // this process still holds a writer open.
    close(pipeFds[1]);
    if (spawnError != 0) {
        close(pipeFds[0]);
        result.problem = std::string("cannot start ") + MARQETH_PINYIN_CLI;
        return result;
    }

    // Output is read in chunks of up to 64 KiB and appended as it arrives.
    char buffer[65536];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{pipeFds[0], POLLIN, 0};
        // Once the deadline has passed, poll is skipped and ready is 0, so the case is handled as
        // a timeout.
        const int ready = left > 0 ? poll(&fd, 1, static_cast<int>(left)) : 0;
        // An interrupted poll is retried, and the remaining time is recomputed at the top of the
        // loop.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            result.problem = "marqeth-pinyin did not finish its output within 20 s";
            // After SIGKILL, the waitpid below still reaps the child, and its signal is not
            // reported because problem is already set.
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 means end of file, because every writer has closed the pipe; a read error
        // also ends the loop.
        if (got <= 0) {
            break;
        }
        result.out.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);

    int status = 0;
    // Retries waitpid while it is interrupted by a signal; the body is empty on purpose.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A normal exit gives exitCode. A death by signal leaves it at -1 and records the signal,
    // unless the timeout message is already there.
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (result.problem.empty()) {
        result.problem = "marqeth-pinyin died from signal " + std::to_string(WTERMSIG(status));
    }
    return result;
}

/** The exit status of marqeth-pinyin run with its standard output going to the file; -1 when it did not exit.
 */
int exitCodeWritingTo(const char* output, const std::vector<std::string>& arguments)
{
    // stdout is opened write-only without O_CREAT, so the file must already exist, as /dev/full
    // does; stderr goes to /dev/null.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawnError = spawnCli(&pid, &actions, arguments);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        // -1 stands both for a failed spawn and for a child that did not exit normally.
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits text at '\n'. getline yields no empty piece after a final newline, so "a\nb\n" gives two
// lines and "" gives none.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct LookupCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::string expected;
};

// Makes gtest print only the case name instead of a byte dump of the whole struct.
void PrintTo(const LookupCase& c, std::ostream* out)
{
    *out << c.name;
}

class PinyinCliLookup : public ::testing::TestWithParam<LookupCase>
{
};

// In lookup mode each argument yields one line, holding the space-separated readings of its first
// character, or an empty line.
TEST_P(PinyinCliLookup, PrintsOneLinePerArgument)
{
    const LookupCase& c = GetParam();
    const ChildResult run = runCli(c.arguments);
    ASSERT_TRUE(run.problem.empty()) << run.problem;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, c.expected);
}

// Every malformed or unsupported argument gets an empty line, and later arguments are still looked
// up. After "--", "--table" is an argument whose first character has no reading, so it gives an
// empty line.
INSTANTIATE_TEST_SUITE_P(
    PinyinCli, PinyinCliLookup,
    ::testing::Values(LookupCase{"ReadingsOfTheFirstCharacter", {"行", "中国"}, "xing hang heng\nzhong\n"},
                      LookupCase{"NoReadingGivesEmptyLine", {"扌", "a中", ""}, "\n\n\n"},
                      LookupCase{"InvalidUtf8", {"\xFF", "\xE4\xB8", "\xD6\xD0", "\xC0\xAF"}, "\n\n\n\n"},
                      LookupCase{"InvalidUtf8AfterTheFirstCharacter", {"中\xFF"}, "\n"},
                      LookupCase{"EncodedSurrogate", {"\xED\xA0\x80"}, "\n"},
                      LookupCase{"OutsideGbk", {"\xF0\x9F\x98\x80", "\xE2\x82\xAC"}, "\n\n"},
                      LookupCase{"GbkButNotGb2312", {"丂"}, "\n"},
                      LookupCase{"BadInputBetweenGoodInput", {"的", "\xFF", "绿"}, "de di\n\nlu\n"},
                      LookupCase{"OptionsEndAtDoubleDash", {"--", "--table", "乐"}, "\nle yue\n"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// The table has one line per position in rows B0 to F7 with trails A1 to FE: 72 × 94 = 6768 lines
// of code, tab, character, tab and comma-joined readings.
TEST(PinyinCli, TableListsEveryPositionInCodeOrder)
{
    const ChildResult run = runCli({"--table"});
    ASSERT_TRUE(run.problem.empty()) << run.problem;
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 6768u);
    std::size_t index = 0;
    for (unsigned lead = 0xB0; lead <= 0xF7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail, ++index) {
            char code[8];
            // For lead B0 and trail A1 this gives "B0A1\t"; rfind(code, 0) == 0 checks that the
            // line starts with it.
            std::snprintf(code, sizeof code, "%02X%02X\t", lead, trail);
            ASSERT_EQ(lines[index].rfind(code, 0), 0u) << "line " << index << ": " << lines[index];
        }
    }
    const auto row = [&](unsigned lead, unsigned trail) {
        // The index is (lead − 0xB0) × 94 + (trail − 0xA1). For D0D0 that is 32 × 94 + 47 = 3055.
        return lines[(lead - 0xB0) * 94 + (trail - 0xA1)];
    };
    EXPECT_EQ(row(0xB0, 0xA1), "B0A1\t啊\ta");
    EXPECT_EQ(row(0xB0, 0xBC), "B0BC\t凹\tao,wa");
    EXPECT_EQ(row(0xD0, 0xD0), "D0D0\t行\txing,hang,heng");
    // An unassigned code has both fields empty, while a form with no reading keeps its character
    // and has empty readings.
    EXPECT_EQ(row(0xD7, 0xFA), "D7FA\t\t");
    EXPECT_EQ(row(0xDE, 0xD0), "DED0\t扌\t");
    EXPECT_EQ(row(0xF7, 0xFE), "F7FE\t齄\tzha");
}

TEST(PinyinCli, UnknownOptionIsAnErrorWithoutOutput)
{
    // A misspelt option must give exit status 2 and print nothing on standard output.
    const ChildResult run = runCli({"--tabel"});
    ASSERT_TRUE(run.problem.empty()) << run.problem;
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
}

struct TextCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::string input; // standard input, when the arguments hold no text
    std::string expected;
    // The exit status expected from the run.
    int exitCode;
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.name;
}

class PinyinCliText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(PinyinCliText, PrintsOneLineOfPinyinPerLine)
{
    const TextCase& c = GetParam();
    // mkstemp creates a file with a unique suffix in place of XXXXXX. Each case, even one whose
    // text is in its arguments, gets such a file as its standard input.
    char path[] = "/tmp/marqeth-pinyin-input-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
    close(fd);
    const ChildResult run = runCli(c.arguments, path);
    // The file is removed before the checks below, so their failure does not leave it behind.
    unlink(path);
    ASSERT_TRUE(run.problem.empty()) << run.problem;
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.expected);
}

// Text mode uses tone marks by default. --tone=number writes ü as v with a digit, and the neutral
// tone as 5. Non-Chinese runs pass through. Invalid lines or arguments are dropped with exit
// status 1. Text after "--" is taken as text, and tone or format options without --text give exit
// status 2.
INSTANTIATE_TEST_SUITE_P(
    PinyinCli, PinyinCliText,
    ::testing::Values(
        TextCase{"MarksByDefault", {"--text", "银行行长"}, "", "yín háng háng zhǎng\n", 0},
        TextCase{"EachArgumentALine", {"--text", "绿", "女儿"}, "", "lǜ\nnǚ ér\n", 0},
        TextCase{"NumbersWriteUmlautAsV", {"--text", "--tone=number", "绿女了"}, "", "lv4 nv3 le5\n", 0},
        TextCase{"NoTones", {"--tone=none", "--text", "绿色"}, "", "lü se\n", 0},
        TextCase{
            "NonChineseRunsKept", {"--text", "用Qt 6写了3个，好！"}, "", "yòng Qt 6 xiě le 3 gè，hǎo！\n", 0},
        TextCase{"StandardInputLineByLine", {"--text"}, "中国\n\nabc\n好", "zhōng guó\n\nabc\nhǎo\n", 0},
        TextCase{"InvalidLineLeftOut", {"--text"}, "中\n\xFF\xFE\n国\n", "zhōng\nguó\n", 1},
        TextCase{"InvalidArgumentLeftOut", {"--text", "\xE4\xB8", "国"}, "", "guó\n", 1},
        TextCase{"Json",
                 {"--text", "--format=json", "--tone=number", "了a\""},
                 "",
                 "[{\"character\":\"了\",\"reading\":\"le5\",\"readings\":[\"le5\",\"liao3\",\"liao4\"]},"
                 "{\"character\":\"a\",\"reading\":null,\"readings\":[]},"
                 "{\"character\":\"\\\"\",\"reading\":null,\"readings\":[]}]\n",
                 0},
        TextCase{"OptionsAfterTextAreText", {"--text", "--", "--tone=none"}, "", "--tone=none\n", 0},
        TextCase{"UnknownTextOption", {"--text", "--tone=pitch", "中"}, "", "", 2},
        TextCase{"ToneNeedsText", {"--tone=number", "中"}, "", "", 2}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Blocks of 4000 bytes ("中a" 1000 times) are written while characters < 786432. After 393 blocks
// characters is 786000, so a 394th block is written, ending at 788000.
TEST(PinyinCli, LongLineWithoutNewlineStreams)
{
    // three megabytes on one line: converted in pieces, the line still comes out whole
    char path[] = "/tmp/marqeth-pinyin-long-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string block;
    for (int i = 0; i < 1000; ++i) {
        block += "中a";
    }
    std::size_t characters = 0;
    while (characters < 3u * 1024 * 1024 / 4) {
        ASSERT_EQ(write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
        characters += 2000;
    }
    close(fd);
    const ChildResult run = runCli({"--text"}, path);
    unlink(path);
    ASSERT_TRUE(run.problem.empty()) << run.problem;
    EXPECT_EQ(run.exitCode, 0);
    // A line with no final newline must still come out as exactly one line.
    ASSERT_EQ(linesOf(run.out).size(), 1u);
    std::string expected;
    // Expects characters / 2 = 394000 "zhōng a" pairs joined by single spaces, then the newline
    // the CLI adds.
    for (std::size_t i = 0; i < characters / 2; ++i) {
        expected += i == 0 ? "zhōng a" : " zhōng a";
    }
    EXPECT_EQ(run.out, expected + "\n");
}

TEST(PinyinCli, EveryOutputThatCannotBeWrittenExitsWithOne)
{
    // /dev/full takes the open and fails every write with ENOSPC
    const std::vector<std::vector<std::string>> runs{
        {"中"}, {"--table"}, {"--help"}, {"-h"}, {"--text", "中"}};
    for (const std::vector<std::string>& arguments : runs) {
        // Labels any failure with the run's first argument.
        SCOPED_TRACE(arguments.front());
        // The help output is included: every mode must report the failed write with exit status 1.
        EXPECT_EQ(exitCodeWritingTo("/dev/full", arguments), 1);
    }
}

} // namespace
