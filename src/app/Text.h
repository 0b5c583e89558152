#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace app {

/**
 * A text in the system's code page (GBK), as files, settings, the word list and the recognizer's
 * phrases hold it, and as the comparisons that go byte for byte see it. A type of its own, so that
 * it is never taken for UTF-8, a QString or a file's raw bytes: it is made only from bytes said to be
 * GBK (fromBytes) or by a conversion (GbkCodec.h), and gives its bytes only when asked by name.
 * The empty text and an absent text are the same.
 */
class GbkText
{
public:
    GbkText() = default;

    /** The bytes, taken as they are: they are GBK already (read from a file or a setting, or ASCII). */
    static GbkText fromBytes(std::string bytes)
    {
        GbkText text;
        text.m_bytes = std::move(bytes);
        return text;
    }

    const std::string& bytes() const noexcept { return m_bytes; }
    bool empty() const noexcept { return m_bytes.empty(); }
    void clear() noexcept { m_bytes.clear(); }
    std::size_t size() const noexcept { return m_bytes.size(); }

    /** Where `part` starts, byte for byte, or std::string::npos. */
    std::size_t find(const GbkText& part, std::size_t from = 0) const
    {
        return m_bytes.find(part.m_bytes, from);
    }

    GbkText& operator+=(const GbkText& more)
    {
        m_bytes += more.m_bytes;
        return *this;
    }
    friend GbkText operator+(GbkText text, const GbkText& more) { return text += more; }

    friend bool operator==(const GbkText&, const GbkText&) = default;
    friend std::strong_ordering operator<=>(const GbkText&, const GbkText&) = default;

private:
    std::string m_bytes;
};

/** GBK texts in order. */
using GbkTexts = std::vector<GbkText>;

/** An owned run of bytes of any value; empty and absent are the same. */
using ByteBlock = std::string;

} // namespace app
