// marqeth-pinyin: the readings of the built-in pronunciation dictionary, for scripts.
//   marqeth-pinyin 行 中国   one line per argument: the readings of its first character
//   marqeth-pinyin --table   every position of the hanzi rows: code, character, readings
//   marqeth-pinyin --text    whole texts (arguments or standard input), each character read in context
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "TextOutput.h"
#include "app/Utf8.h"
#include "pinyin/PinyinTables.h"
#include "pinyin/PronunciationDictionary.h"
#include "pinyin/TextReadings.h"

namespace {

constexpr const char* kUsage =
    "usage: marqeth-pinyin [--] CHARACTERS...\n"
    "       marqeth-pinyin --table\n"
    "       marqeth-pinyin --text [--tone=mark|number|none] [--format=text|json] [--sandhi] [--] [TEXT...]\n"
    "Prints one line per argument with the pinyin readings of its first character,\n"
    "separated by spaces (an empty line when it has none). With --table, prints\n"
    "every position of the GB2312 hanzi rows: code, tab, character, tab, readings\n"
    "separated by commas. With --text, reads each TEXT, or standard input when there\n"
    "is none, and prints one line of pinyin per line, each character read as its\n"
    "context wants: tone marks by default, digits with --tone=number (lv4), none with\n"
    "--tone=none; --format=json gives each character with its reading and all its\n"
    "readings; --sandhi applies the tone changes of yi and bu. Text is UTF-8 in and out.\n";

/** One iconv conversion direction; a text that does not convert completely yields nothing. */
class Converter
{
public:
    Converter(const char* to, const char* from)
        : m_handle(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (valid()) {
            iconv_close(m_handle);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value is (iconv_t)-1
    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    std::optional<std::string> convert(std::string_view input)
    {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        std::string output(input.size() * 4 + 8, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        if (iconv(m_handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
            iconv(m_handle, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        output.resize(output.size() - outLeft);
        return output;
    }

private:
    iconv_t m_handle;
};

// The readings are ASCII letters, so their GBK bytes are the UTF-8 the tool prints.
std::string joined(const app::GbkTexts& readings, char separator)
{
    std::string line;
    for (const app::GbkText& reading : readings) {
        if (!line.empty()) {
            line += separator;
        }
        line += reading.bytes();
    }
    return line;
}

/** The readings line of one argument: empty for malformed UTF-8 or a first character outside GBK. */
std::string lookUp(std::string_view argument, Converter& toGbk)
{
    if (!app::isWellFormedUtf8(argument) || argument.empty()) {
        return {};
    }
    const std::optional<std::string> gbk =
        toGbk.convert(argument.substr(0, app::utf8SequenceLength(argument)));
    if (!gbk) {
        return {};
    }
    return joined(pinyin::allReadings(app::GbkText::fromBytes(*gbk)), ' ');
}

std::string table(Converter& fromGb2312)
{
    std::string out;
    char code[8];
    for (unsigned lead = pinyin::kFirstLeadByte; lead <= pinyin::kLastLeadByte; ++lead) {
        for (unsigned trail = pinyin::kFirstTrailByte; trail <= pinyin::kLastTrailByte; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            std::snprintf(code, sizeof code, "%02X%02X", lead, trail);
            out += code;
            out += '\t';
            out += fromGb2312.convert(bytes).value_or(std::string());
            out += '\t';
            out += joined(pinyin::allReadings(app::GbkText::fromBytes(bytes)), ',');
            out += '\n';
        }
    }
    return out;
}

int fail(const char* message)
{
    std::fprintf(stderr, "marqeth-pinyin: %s\n", message);
    return 1;
}

/** Prints the whole output; 1 with the reason on standard error when it cannot be written. */
int writeOut(std::string_view out)
{
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        return fail(std::strerror(errno));
    }
    return 0;
}

/** What the command line asks for. */
struct CommandLine
{
    enum class Mode
    {
        LookUp,
        Table,
        Text,
        Help,
        UsageError
    };
    Mode mode = Mode::LookUp;
    TextOutputOptions text;
    std::vector<std::string_view> arguments; // the characters, or the texts
    std::string problem;                     // for a usage error: what was wrong, or empty
};

bool isTextOption(std::string_view option)
{
    return option == "--text" || option == "--sandhi" || option.starts_with("--tone=") ||
           option.starts_with("--format=");
}

/** Applies one option of the text form; false with the problem set when it is not one. */
bool takeTextOption(std::string_view option, CommandLine& line)
{
    if (option == "--text") {
        line.mode = CommandLine::Mode::Text;
    } else if (option == "--sandhi") {
        line.text.reading.toneSandhi = true;
    } else if (option == "--tone=mark") {
        line.text.tones = pinyin::ToneStyle::Mark;
    } else if (option == "--tone=number") {
        line.text.tones = pinyin::ToneStyle::Number;
    } else if (option == "--tone=none") {
        line.text.tones = pinyin::ToneStyle::None;
    } else if (option == "--format=text") {
        line.text.json = false;
    } else if (option == "--format=json") {
        line.text.json = true;
    } else {
        line.problem = "unknown option " + std::string(option);
        return false;
    }
    return true;
}

/** The text form: options up to the first text or "--", then the texts. */
CommandLine parseTextCommandLine(int argc, char** argv)
{
    CommandLine line;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--") {
            ++i;
            break;
        }
        if (!option.starts_with("-") || option == "-") {
            break;
        }
        if (!takeTextOption(option, line)) {
            line.mode = CommandLine::Mode::UsageError;
            return line;
        }
    }
    if (line.mode != CommandLine::Mode::Text) {
        line.mode = CommandLine::Mode::UsageError;
        line.problem = "--tone, --format and --sandhi go with --text";
        return line;
    }
    line.arguments.assign(argv + i, argv + argc);
    return line;
}

/** Only the first argument can be an option of the look-up form; every later one is a character. */
CommandLine parseCommandLine(int argc, char** argv)
{
    CommandLine line;
    const std::string_view option = argc > 1 ? argv[1] : "";
    int first = 1;
    if (option == "--help" || option == "-h") {
        line.mode = CommandLine::Mode::Help;
        return line;
    }
    if (isTextOption(option)) {
        return parseTextCommandLine(argc, argv);
    }
    if (option == "--table") {
        line.mode = argc == 2 ? CommandLine::Mode::Table : CommandLine::Mode::UsageError;
        return line;
    }
    if (option == "--") {
        first = 2;
    } else if (option.size() > 1 && option[0] == '-') {
        line.mode = CommandLine::Mode::UsageError;
        line.problem = "unknown option " + std::string(option);
        return line;
    }
    if (argc <= first) {
        line.mode = CommandLine::Mode::UsageError;
        return line;
    }
    line.arguments.assign(argv + first, argv + argc);
    return line;
}

int usageError(const std::string& problem)
{
    if (!problem.empty()) {
        std::fprintf(stderr, "marqeth-pinyin: %s\n", problem.c_str());
    }
    std::fputs(kUsage, stderr);
    return 2;
}

int printTable()
{
    Converter fromGb2312("UTF-8", "GB2312");
    if (!fromGb2312.valid()) {
        return fail("iconv cannot convert from GB2312");
    }
    return writeOut(table(fromGb2312));
}

int printLookUps(const std::vector<std::string_view>& arguments)
{
    Converter toGbk("GBK", "UTF-8");
    if (!toGbk.valid()) {
        return fail("iconv cannot convert to GBK");
    }
    std::string out;
    for (const std::string_view argument : arguments) {
        out += lookUp(argument, toGbk);
        out += '\n';
    }
    return writeOut(out);
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.mode) {
    case CommandLine::Mode::Help:
        return writeOut(kUsage);
    case CommandLine::Mode::UsageError:
        return usageError(line.problem);
    case CommandLine::Mode::Table:
        return printTable();
    case CommandLine::Mode::Text:
        return line.arguments.empty() ? convertStream(STDIN_FILENO, line.text)
                                      : convertArguments(line.arguments, line.text);
    case CommandLine::Mode::LookUp:
        break;
    }
    return printLookUps(line.arguments);
}
