// marqeth-pinyin: the readings of the built-in pronunciation dictionary, for scripts.
//   marqeth-pinyin 行 中国   one line per argument: the readings of its first character
//   marqeth-pinyin --table   every position of the hanzi rows: code, character, readings
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <optional>
#include <string>
#include <string_view>

#include "app/Utf8.h"
#include "pinyin/PinyinTables.h"
#include "pinyin/PronunciationDictionary.h"

namespace {

constexpr const char* kUsage =
    "usage: marqeth-pinyin [--] CHARACTERS...\n"
    "       marqeth-pinyin --table\n"
    "Prints one line per argument with the pinyin readings of its first character,\n"
    "separated by spaces (an empty line when it has none). With --table, prints\n"
    "every position of the GB2312 hanzi rows: code, tab, character, tab, readings\n"
    "separated by commas. Text is UTF-8 in and out.\n";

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

std::string joined(const app::TextArray& readings, char separator)
{
    std::string line;
    for (const app::Text& reading : readings) {
        if (!line.empty()) {
            line += separator;
        }
        line += reading;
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
    return joined(pinyin::allReadings(*gbk), ' ');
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
            out += joined(pinyin::allReadings(bytes), ',');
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

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    bool tableMode = false;
    if (argc > 1) {
        const std::string_view option = argv[1];
        if (option == "--help" || option == "-h") {
            return writeOut(kUsage);
        }
        if (option == "--table") {
            if (argc != 2) {
                std::fputs(kUsage, stderr);
                return 2;
            }
            tableMode = true;
        } else if (option == "--") {
            first = 2;
        } else if (option.size() > 1 && option[0] == '-') {
            std::fprintf(stderr, "marqeth-pinyin: unknown option %s\n%s", argv[1], kUsage);
            return 2;
        }
    }
    if (argc <= first && !tableMode) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    std::string out;
    if (tableMode) {
        Converter fromGb2312("UTF-8", "GB2312");
        if (!fromGb2312.valid()) {
            return fail("iconv cannot convert from GB2312");
        }
        out = table(fromGb2312);
    } else {
        Converter toGbk("GBK", "UTF-8");
        if (!toGbk.valid()) {
            return fail("iconv cannot convert to GBK");
        }
        for (int i = first; i < argc; ++i) {
            out += lookUp(argv[i], toGbk);
            out += '\n';
        }
    }
    return writeOut(out);
}
