#pragma once

#include <iconv.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// An iconv-based converter for the tests, independent of the application's own codec.
namespace testdata {

/** The text converted between two iconv encodings, or nothing when any of it does not convert. */
inline std::optional<std::string> convertText(std::string_view input, const char* to, const char* from)
{
    iconv_t handle = iconv_open(to, from);
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    std::string output(input.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const bool ok =
        iconv(handle, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    iconv_close(handle);
    if (!ok) {
        return std::nullopt;
    }
    output.resize(output.size() - outLeft);
    return output;
}

/** UTF-8 text as GB2312 bytes; throws when the text is not in GB2312, so a typo in a test fails loudly. */
inline std::string gb(std::string_view utf8)
{
    std::optional<std::string> bytes = convertText(utf8, "GB2312", "UTF-8");
    if (!bytes) {
        throw std::invalid_argument("not GB2312: " + std::string(utf8));
    }
    return *bytes;
}

/** The character at a GB2312 code in UTF-8, or nothing for an unassigned code. */
inline std::optional<std::string> characterAt(unsigned lead, unsigned trail)
{
    const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
    return convertText(bytes, "UTF-8", "GB2312");
}

} // namespace testdata
