// allReadings on any bytes.
// - Only the first two bytes count; outside rows 0xB0..0xF7, cells 0xA1..0xFE there is no reading.
// - At most three readings, each an optional initial followed by one final, in lowercase ASCII.
#include <array>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "pinyin/PronunciationDictionary.h"

namespace {

// The readings' bytes: the tables hold ASCII letters, compared here as plain strings.
std::vector<std::string> readingsOf(const std::string& gbkBytes)
{
    std::vector<std::string> readings;
    for (const app::GbkText& reading : pinyin::allReadings(app::GbkText::fromBytes(gbkBytes)))
        readings.push_back(reading.bytes());
    return readings;
}

constexpr std::array<std::string_view, 23> kInitials = {"zh", "ch", "sh", "b", "p", "m", "f", "d",
                                                        "t",  "n",  "l",  "g", "k", "h", "j", "q",
                                                        "x",  "r",  "z",  "c", "s", "y", "w"};
constexpr std::array<std::string_view, 32> kFinals = {
    "ang", "eng",  "an",   "ai",   "ao",  "ou",  "er",  "en",  "ei",  "a",   "o",
    "e",   "uang", "iang", "iong", "ing", "ong", "uai", "uan", "iao", "ian", "ui",
    "iu",  "ie",   "ue",   "in",   "un",  "ia",  "ua",  "uo",  "i",   "u"};

bool isFinal(std::string_view text)
{
    for (const std::string_view final : kFinals)
        if (text == final)
            return true;
    return false;
}

/** A final alone, or one initial followed by one final. */
bool isSyllable(std::string_view reading)
{
    if (isFinal(reading))
        return true;
    for (const std::string_view initial : kInitials)
        if (reading.substr(0, initial.size()) == initial && isFinal(reading.substr(initial.size())))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> readings = readingsOf(text);

    fuzz::check(readings.size() <= 3, "at most three readings");
    fuzz::check(readings == readingsOf(text.substr(0, 2)), "only the first two bytes count");
    const bool inTable =
        size >= 2 && data[0] >= 0xB0 && data[0] <= 0xF7 && data[1] >= 0xA1 && data[1] <= 0xFE;
    if (!inTable)
        fuzz::check(readings.empty(), "no reading outside the GB2312 hanzi rows");
    for (const std::string& reading : readings) {
        fuzz::check(!reading.empty() && reading.size() <= 6, "a reading is 1 to 6 letters");
        for (const char c : reading)
            fuzz::check(c >= 'a' && c <= 'z', "a reading is lowercase ASCII");
        fuzz::check(isSyllable(reading), "a reading is an initial and a final, or a final");
    }
    return 0;
}
