/*
 * Checks the files of a pocketsphinx engine before they are loaded. Each must be an existing
 * regular file, reached through links app::linksAreTrusted accepts, owned by a user
 * app::isTrustedOwner accepts, and within a size limit. acousticModelProblem walks the known names
 * in the model folder and passes feat.params to featureParamsProblem. That function validates each
 * option against a rule table and then checks the filter band. engineFilesProblem runs these over
 * a whole Engine and stops at the first problem. usableTransform vets a stored speaker transform,
 * reading stream lengths from the model's means header and comparing the transform's dimensions
 * with them.
 */
#include "platform/sphinx/ModelFiles.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "app/Files.h"
#include "app/Logging.h"
#include "app/TrustedPlaces.h"
#include "platform/sphinx/training/Adaptation.h"

namespace platform::sphinx {

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path)
{
    // built by appending: gcc 12 warns (-Wrestrict) on a literal + a temporary string in release builds
    std::string text(1, '\'');
    text += path.string();
    text += '\'';
    return text;
}

// Only text that is wholly a finite number is accepted. from_chars must consume every character
// and ignores the locale, so '12abc', ' 12', '+12' and an empty string give nothing; 'inf' parses
// but isfinite refuses it.
std::optional<double> number(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string shown(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

bool isWhole(double value)
{
    return value == std::floor(value);
}

/** One option of feat.params: nothing when its value is acceptable, else why not. */
using OptionRule = std::function<std::optional<std::string>(const std::string& value)>;

// With whole set, a fraction fails as not a number: -frate 100.5 is refused although 100.5 lies
// within 10 to 1000.
OptionRule inRange(double lowest, double highest, bool whole = true)
{
    return [=](const std::string& value) -> std::optional<std::string> {
        const auto parsed = number(value);
        if (!parsed || (whole && !isWhole(*parsed)))
            return "is not a number";
        if (*parsed < lowest || *parsed > highest)
            return "is outside " + shown(lowest) + " to " + shown(highest);
        return std::nullopt;
    };
}

OptionRule oneOf(std::set<std::string> words)
{
    return [words = std::move(words)](const std::string& value) -> std::optional<std::string> {
        // The match is exact and case-sensitive, so 'Yes' is refused.
        if (words.count(value))
            return std::nullopt;
        return "is not one of the values pocketsphinx knows";
    };
}

OptionRule powerOfTwo(int lowest, int highest)
{
    return [=](const std::string& value) -> std::optional<std::string> {
        const auto parsed = number(value);
        if (!parsed || !isWhole(*parsed) || *parsed < lowest || *parsed > highest)
            return "is outside " + shown(lowest) + " to " + shown(highest);
        const auto n = static_cast<unsigned>(*parsed);
        // A power of two has a single bit set, which n & (n - 1) clears: 1024 & 1023 = 0 passes,
        // while 96 & 95 = 64 is refused.
        if ((n & (n - 1)) != 0)
            return "is not a power of two";
        return std::nullopt;
    };
}

// numbers separated by any of `separators`, each within the bound
OptionRule numberList(const char* separators, double largest, std::size_t most)
{
    return [=](const std::string& value) -> std::optional<std::string> {
        std::size_t count = 0;
        // The loop runs once more after the last separator, so an empty value or a trailing
        // separator yields an empty piece, which number() refuses: '1,2,' fails. Example: -cmninit
        // '40,3,-1' gives three pieces, each within 1e4, and a count of 3 within 64.
        for (std::size_t at = 0; at <= value.size();) {
            const std::size_t end = std::min(value.find_first_of(separators, at), value.size());
            const auto parsed = number(value.substr(at, end - at));
            if (!parsed || std::fabs(*parsed) > largest)
                return "holds something other than numbers within " + shown(largest);
            if (++count > most)
                return "holds too many numbers";
            at = end + 1;
        }
        return std::nullopt;
    };
}

// The map is built on the first call; featureParamsProblem ignores options absent from it rather
// than refusing them.
const std::map<std::string, OptionRule>& featureOptions()
{
    static const OptionRule yesNo = oneOf({"yes", "no", "true", "false", "1", "0"});
    static const std::map<std::string, OptionRule> options = {
        {"-samprate", inRange(8000, 48000, false)},
        {"-frate", inRange(10, 1000)},
        {"-wlen", inRange(0.001, 0.1, false)},
        {"-nfft", powerOfTwo(64, 8192)},
        {"-nfilt", inRange(1, 128)},
        {"-ncep", inRange(1, 64)},
        {"-ceplen", inRange(1, 64)},
        {"-lowerf", inRange(0, 24000, false)},
        {"-upperf", inRange(1, 24000, false)},
        {"-lifter", inRange(0, 1000)},
        {"-alpha", inRange(0, 1, false)},
        {"-ldadim", inRange(0, 1000)},
        {"-cmninit", numberList(",", 1e4, 64)},
        {"-svspec", numberList(",-/", 1000, 1000)},
        {"-warp_params", numberList(" ,", 1e4, 16)},
        {"-feat", oneOf({"1s_c_d_dd", "s2_4x", "s3_1x39", "1s_c", "1s_c_d", "1s_c_dd", "1s_c_d_ld_dd",
                         "1s_c_wd_dd", "1s_12c_12d_3p_12dd"})},
        {"-agc", oneOf({"none", "max", "emax", "noise"})},
        {"-cmn", oneOf({"none", "batch", "live", "current", "prior"})},
        {"-transform", oneOf({"legacy", "dct", "htk"})},
        {"-warp_type", oneOf({"inverse_linear", "affine", "piecewise_linear"})},
        {"-input_endian", oneOf({"little", "big"})},
        {"-model", oneOf({"ptm", "semi", "cont"})},
        {"-varnorm", yesNo},
        {"-dither", yesNo},
        {"-remove_dc", yesNo},
        {"-remove_noise", yesNo},
        {"-remove_silence", yesNo},
        {"-doublebw", yesNo},
        {"-unit_area", yesNo},
        {"-round_filters", yesNo},
        {"-logspec", yesNo},
        {"-smoothspec", yesNo},
    };
    return options;
}

// options through which a feat.params would make pocketsphinx open a file nobody has checked
const std::set<std::string> kFileOptions = {
    "-lda",       "-mllr",      "-hmm",       "-dict",       "-fdict", "-lm",       "-lmctl",
    "-jsgf",      "-fsg",       "-kws",       "-mdef",       "-mean",  "-var",      "-tmat",
    "-mixw",      "-sendump",   "-senmgau",   "-featparams", "-logfn", "-allphone", "-keyphrase",
    "-rawlogdir", "-mfclogdir", "-senlogdir", "-cepdir",
};

std::vector<std::string> featureTokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Only a '#' in the first column makes a comment line; a '#' later in a line stays a
        // token.
        if (line.starts_with('#'))
            continue;
        std::istringstream words(line);
        for (std::string word; words >> word;)
            tokens.push_back(word);
    }
    return tokens;
}

std::optional<std::string> bandProblem(const std::map<std::string, double>& numbers, std::int32_t sampleRate)
{
    auto valueOf = [&](const char* key, double fallback) {
        const auto it = numbers.find(key);
        return it == numbers.end() ? fallback : it->second;
    };
    const double rate = valueOf("-samprate", sampleRate);
    const double lower = valueOf("-lowerf", 133.33334);
    const double upper = valueOf("-upperf", 6855.4976);
    if (lower >= upper || upper > rate / 2)
        return "the filter band -lowerf " + shown(lower) + " to -upperf " + shown(upper) +
               " does not fit a rate of " + shown(rate);
    // Defaults of 13 for -ncep and 40 for -nfilt apply when either is missing.
    if (valueOf("-ncep", 13) > valueOf("-nfilt", 40))
        return std::string("-ncep is larger than -nfilt");
    return std::nullopt;
}

std::optional<std::string> checkedFile(const fs::path& path, std::uintmax_t limit, const char* what)
{
    if (auto problem = modelFileProblem(path, limit))
        return std::string(what) + " " + *problem;
    return std::nullopt;
}

// the names pocketsphinx opens in an acoustic model folder, with what each may hold at most
const std::pair<const char*, std::uintmax_t> kAcousticFiles[] = {
    {"mdef", ModelLimits::kAcousticFile},
    {"means", ModelLimits::kAcousticFile},
    {"variances", ModelLimits::kAcousticFile},
    {"transition_matrices", ModelLimits::kAcousticFile},
    {"mixture_weights", ModelLimits::kAcousticFile},
    {"sendump", ModelLimits::kAcousticFile},
    {"noisedict", ModelLimits::kAcousticFile},
    {"feature_transform", ModelLimits::kAcousticFile},
    {"senmgau", ModelLimits::kAcousticFile},
    {"feat.params", ModelLimits::kFeatureParams},
};
const std::set<std::string> kRequiredAcousticFiles = {"mdef", "means", "variances", "transition_matrices"};

std::optional<std::string> acousticModelProblem(const fs::path& folder, std::int32_t sampleRate)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return "acoustic model " + quoted(folder) + " is not a folder";
    for (const auto& [name, limit] : kAcousticFiles) {
        const fs::path file = folder / name;
        // Optional names are skipped only when nothing is there. symlink_status sees a dangling
        // link, which then fails modelFileProblem as missing.
        if (!kRequiredAcousticFiles.count(name) && !fs::exists(fs::symlink_status(file, ec)))
            continue;
        if (auto problem = checkedFile(file, limit, "acoustic model file"))
            return problem;
    }
    // feat.params has already passed the size and owner checks above and is read again here for
    // its content.
    const fs::path params = folder / "feat.params";
    if (!fs::exists(fs::symlink_status(params, ec)))
        return std::nullopt;
    const app::FileRead read = app::readRegularFile(params, ModelLimits::kFeatureParams);
    if (read.status != app::ReadStatus::Read)
        return quoted(params) + " cannot be read";
    if (auto problem = featureParamsProblem(read.content, sampleRate))
        return quoted(params) + ": " + *problem;
    return std::nullopt;
}

// reads 32-bit numbers in the byte order the file's mark gave
class BinaryReader
{
public:
    // The reader keeps a reference to data, which must outlive it; at is the byte offset of the
    // first number.
    BinaryReader(const std::string& data, std::size_t at)
        : m_data(data)
        , m_at(at)
    {
    }
    bool next(std::uint32_t& value)
    {
        // With fewer than four bytes left it returns false and leaves the position where it was.
        if (m_data.size() < m_at + 4)
            return false;
        std::memcpy(&value, m_data.data() + m_at, 4);
        if (m_swapped)
            value = __builtin_bswap32(value);
        m_at += 4;
        return true;
    }
    void setSwapped(bool swapped) { m_swapped = swapped; }

private:
    const std::string& m_data;
    std::size_t m_at;
    bool m_swapped = false;
};

constexpr std::uint32_t kByteOrderMark = 0x11223344;
constexpr std::uint32_t kMostStreams = 64;
constexpr std::uint32_t kLongestStream = 1024;

} // namespace

std::optional<std::string> modelFileProblem(const fs::path& path, std::uintmax_t limit)
{
    std::error_code ec;
    // fs::status follows links, so a link to a regular file passes here and its link chain is
    // judged next.
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status))
        return quoted(path) + " is missing";
    if (!fs::is_regular_file(status))
        return quoted(path) + " is not a regular file";
    // pocketsphinx opens the file by its name: what another user could plant or swap is never named
    if (!app::linksAreTrusted(path))
        return quoted(path) + " is reached through another user's link";
    // If stat fails, the owner check is skipped and the size check below decides.
    if (struct stat st = {}; ::stat(path.c_str(), &st) == 0 && !app::isTrustedOwner(st.st_uid))
        return quoted(path) + " belongs to another user";
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec)
        return quoted(path) + " cannot be read";
    // A file exactly at the limit passes.
    if (size > limit)
        return quoted(path) + " holds " + std::to_string(size) + " bytes, more than the " +
               std::to_string(limit) + " such a file may";
    return std::nullopt;
}

std::optional<std::string> featureParamsProblem(const std::string& text, std::int32_t sampleRate)
{
    const auto tokens = featureTokens(text);
    std::map<std::string, double> numbers;
    // Tokens are taken as key/value pairs; a key not starting with '-' is quoted, cut to 32
    // characters.
    for (std::size_t i = 0; i < tokens.size(); i += 2) {
        const std::string& key = tokens[i];
        if (!key.starts_with('-')) {
            std::string problem(1, '\'');
            problem.append(key, 0, 32);
            return problem + "' is not an option";
        }
        if (i + 1 == tokens.size())
            return "option " + key + " has no value";
        const std::string& value = tokens[i + 1];
        // File options are refused before any rule lookup, since none of them has a rule.
        if (kFileOptions.count(key))
            return "option " + key + " names a file of its own";
        const auto& rules = featureOptions();
        const auto rule = rules.find(key);
        if (rule == rules.end())
            continue; // pocketsphinx takes only the options it knows from this file
        if (auto problem = rule->second(value))
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): built once, on the way out
            return "option " + key + " " + value + " " + *problem;
        // Only values that parse as numbers are kept for bandProblem; words such as 'yes' are not.
        if (const auto parsed = number(value))
            numbers[key] = *parsed;
    }
    return bandProblem(numbers, sampleRate);
}

std::optional<std::string> engineFilesProblem(const Engine& engine)
{
    // The checks run in order, and only the first problem found is reported.
    if (auto problem = acousticModelProblem(engine.acousticModel, engine.sampleRate))
        return problem;
    if (auto problem = checkedFile(engine.dictionary, ModelLimits::kDictionary, "dictionary"))
        return problem;
    if (auto problem = checkedFile(engine.languageModel, ModelLimits::kLanguageModel, "language model"))
        return problem;
    // An empty pinyinTable, or the name 'builtin-english', names no file, so nothing is checked.
    if (!engine.pinyinTable.empty() && engine.pinyinTable != "builtin-english")
        if (auto problem = checkedFile(engine.pinyinTable, ModelLimits::kPinyinTable, "pinyin table"))
            return problem;
    return std::nullopt;
}

std::optional<std::vector<std::int32_t>> modelStreams(const fs::path& acousticModel)
{
    // the header is a few lines of text ended by "endhdr", then the mark and the counts
    const app::FileRead read = app::readRegularFile(acousticModel / "means", 64u << 10);
    if (read.status != app::ReadStatus::Read && read.status != app::ReadStatus::Cut)
        return std::nullopt;
    const std::string& data = read.content;
    if (!data.starts_with("s3\n"))
        return std::nullopt;
    const auto end = data.find("endhdr\n");
    if (end == std::string::npos)
        return std::nullopt;
    // The reader skips the seven characters of 'endhdr\n' to reach the mark.
    BinaryReader reader(data, end + 7);
    std::uint32_t mark = 0;
    // The mark is accepted in either byte order; when it arrives swapped, every later number is
    // swapped back.
    if (!reader.next(mark) || (mark != kByteOrderMark && __builtin_bswap32(mark) != kByteOrderMark))
        return std::nullopt;
    reader.setSwapped(mark != kByteOrderMark);
    std::uint32_t mixtures = 0;
    std::uint32_t streams = 0;
    std::uint32_t densities = 0;
    // The mixture and density counts are read only to step past them; streams must be 1 to 64.
    if (!reader.next(mixtures) || !reader.next(streams) || !reader.next(densities) || streams == 0 ||
        streams > kMostStreams)
        return std::nullopt;
    std::vector<std::int32_t> lengths;
    for (std::uint32_t i = 0; i < streams; ++i) {
        std::uint32_t length = 0;
        // Each length must be 1 to 1024, and a header cut before all the lengths gives nothing.
        if (!reader.next(length) || length == 0 || length > kLongestStream)
            return std::nullopt;
        lengths.push_back(static_cast<std::int32_t>(length));
    }
    return lengths;
}

std::optional<std::string> transformProblem(const std::string& text, const std::vector<std::int32_t>& streams)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::string token;
    // Each call reads one whitespace-separated token; the end of the text and a non-numeric or
    // non-finite token both give nothing.
    auto nextNumber = [&]() -> std::optional<double> { return in >> token ? number(token) : std::nullopt; };
    const auto classes = nextNumber();
    if (!classes || !isWhole(*classes) || *classes < 1 || *classes > 256)
        return std::string("the number of classes is not 1 to 256");
    const auto count = nextNumber();
    // The second number must equal the stream count exactly, e.g. 1 for a model with one stream.
    if (!count || *count != static_cast<double>(streams.size()))
        return "it is made for another number of streams than the model's " + std::to_string(streams.size());
    for (const std::int32_t length : streams) {
        const auto given = nextNumber();
        if (!given || *given != length)
            return "a stream length differs from the model's " + std::to_string(length);
        // per class: the rotation (length × length), the bias and the variance scale (length each)
        const auto size = static_cast<std::size_t>(length);
        // Example: one class and a stream of length 39 expect 39 × 39 + 2 × 39 = 1599 values.
        const auto values = static_cast<std::size_t>(*classes) * (size * size + 2 * size);
        for (std::size_t i = 0; i < values; ++i)
            if (!nextNumber())
                return std::string("it holds a value that is not a finite number, or too few values");
    }
    // Any token after the expected values is refused, so the count of values must match exactly.
    if (in >> token)
        return std::string("it holds more values than its dimensions say");
    return std::nullopt;
}

std::optional<fs::path> usableTransform(const Engine& engine)
{
    auto transform = training::storedTransform(engine); // not const: moved out at the end
    if (!transform)
        return std::nullopt;
    // Logs why the transform is skipped and yields nothing, so the engine runs without it.
    auto refuse = [&](const std::string& why) -> std::optional<fs::path> {
        qCInfo(lcRecognizer).noquote() << "speaker transform" << QString::fromStdString(transform->string())
                                       << "not used:" << QString::fromStdString(why);
        return std::nullopt;
    };
    // The checks run from cheap to costly: the file rules, then reading, then the model's streams,
    // then the transform's values.
    if (auto problem = modelFileProblem(*transform, ModelLimits::kTransform))
        return refuse(*problem);
    const app::FileRead read = app::readRegularFile(*transform, ModelLimits::kTransform);
    if (read.status != app::ReadStatus::Read)
        return refuse("it cannot be read");
    const auto streams = modelStreams(engine.acousticModel);
    if (!streams)
        return refuse("the model's means do not say its streams");
    if (auto problem = transformProblem(read.content, *streams))
        return refuse(*problem);
    return transform;
}

} // namespace platform::sphinx
