// textToInteger on any bytes.
// - A text ends at its zero byte: whatever follows one changes nothing.
// - On ASCII it reads like atoi (checked against strtoll where the value fits in 32 bits).
// - The GBK full-width forms of the same characters give the same number.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "FuzzCheck.h"
#include "app/TextOps.h"

namespace {

bool isAscii(const std::string& text)
{
    for (const char c : text)
        if (fuzz::isLeadByte(c))
            return false;
    return true;
}

/** Printable ASCII as GBK full-width forms (row 3, and the ideographic space); the rest unchanged. */
std::string fullWidth(const std::string& ascii)
{
    std::string wide;
    for (const char c : ascii) {
        if (c == ' ')
            wide += "\xA1\xA1";
        else if (c > ' ' && c < 0x7F)
            wide += {'\xA3', char(c + 0x80)};
        else
            wide += c;
    }
    return wide;
}

std::int32_t integerOf(const std::string& gbkBytes)
{
    return app::textToInteger(app::GbkText::fromBytes(gbkBytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::int32_t value = integerOf(text);

    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        fuzz::check(integerOf(text.substr(0, zero)) == value, "bytes after a zero byte are ignored");
    fuzz::check(integerOf(text + '\0' + text) == value, "bytes after a zero byte are ignored");

    if (!isAscii(text))
        return 0;
    fuzz::check(integerOf(fullWidth(text)) == value, "full-width forms read like ASCII");
    errno = 0;
    const long long reference = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == 0 && reference >= std::numeric_limits<std::int32_t>::min() &&
        reference <= std::numeric_limits<std::int32_t>::max())
        fuzz::check(value == reference, "ASCII reads like atoi");
    return 0;
}
