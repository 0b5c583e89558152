/*
 * Reads a whole file into a string and writes a string over a file, both in binary mode so no
 * newline translation changes the bytes.
 */
#include "Bytes.h"

#include <fstream>
#include <iterator>

namespace testsupport {

std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so the iterator pair is empty and so
    // is the result.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    // Checked after close(), so a failed open, write or flush all give false.
    return bool(out);
}

} // namespace testsupport
