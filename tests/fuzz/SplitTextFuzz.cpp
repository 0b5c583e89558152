// splitText(text, delimiter, limit) on any bytes.
// Input: a delimiter of up to 8 bytes (FuzzedDataProvider's random-length string, "\" ends it),
// then the text; the last byte picks the limit: 255 means none, otherwise it is the byte minus 4.
#include <algorithm>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>

#include "FuzzCheck.h"
#include "app/TextOps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto limitByte = input.ConsumeIntegral<std::uint8_t>();
    const std::optional<std::int32_t> limit =
        limitByte == 255 ? std::nullopt : std::optional<std::int32_t>(std::int32_t(limitByte) - 4);
    const std::string delimiter = input.ConsumeRandomLengthString(8);
    const std::string text = input.ConsumeRemainingBytesAsString();

    using app::GbkText;
    const std::vector<std::string> all =
        fuzz::bytesOf(app::splitText(GbkText::fromBytes(text), GbkText::fromBytes(delimiter)));
    const std::vector<std::string> limited =
        fuzz::bytesOf(app::splitText(GbkText::fromBytes(text), GbkText::fromBytes(delimiter), limit));

    if (text.empty()) {
        fuzz::check(all.empty() && limited.empty(), "an empty text gives no pieces");
        return 0;
    }
    if (delimiter.empty()) {
        fuzz::check(all == std::vector<std::string>{text}, "an empty delimiter gives the whole text");
    } else {
        fuzz::checkSplit(text, delimiter, all);
    }

    // A limit keeps the first pieces of the unlimited split and drops the rest.
    const std::size_t keep =
        !limit ? all.size() : std::min<std::size_t>(all.size(), std::size_t(std::max(0, *limit)));
    fuzz::check(limited.size() == keep, "a limit gives min(limit, pieces) pieces");
    fuzz::check(std::equal(limited.begin(), limited.end(), all.begin()), "a limit keeps the first pieces");
    return 0;
}
