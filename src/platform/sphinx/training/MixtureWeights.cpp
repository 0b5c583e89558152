#include "platform/sphinx/training/MixtureWeights.h"

#include <cmath>
#include <cstring>

namespace platform::sphinx::training {

namespace {

class Reader
{
public:
    explicit Reader(const app::ByteBlock& data)
        : m_data(data)
    {
    }
    bool int32(std::int32_t& value)
    {
        if (m_data.size() - m_position < 4)
            return false;
        std::uint32_t raw = 0;
        std::memcpy(&raw, m_data.data() + m_position, 4);
        if (m_swapped)
            raw = __builtin_bswap32(raw);
        value = static_cast<std::int32_t>(raw);
        m_position += 4;
        return true;
    }
    bool bytes(std::size_t count, std::string& out)
    {
        if (m_data.size() - m_position < count)
            return false;
        out = m_data.substr(m_position, count);
        m_position += count;
        return true;
    }
    std::size_t remaining() const { return m_data.size() - m_position; }
    const unsigned char* here() const
    {
        return reinterpret_cast<const unsigned char*>(m_data.data()) + m_position;
    }
    void setSwapped(bool swapped) { m_swapped = swapped; }

private:
    const app::ByteBlock& m_data;
    std::size_t m_position = 0;
    bool m_swapped = false;
};

std::optional<MixtureWeights> fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// a header string longer than this means the file was written with the other byte order
constexpr std::int32_t kMaxHeaderString = 1 << 16;

void appendInt32(app::ByteBlock& out, std::int32_t value)
{
    char raw[4];
    std::memcpy(raw, &value, 4);
    out.append(raw, 4);
}

} // namespace

std::optional<MixtureWeights> readSendump(const app::ByteBlock& data, std::string* error)
{
    Reader reader(data);
    std::int32_t first = 0;
    if (data.size() >= 4) {
        std::memcpy(&first, data.data(), 4);
        reader.setSwapped(first < 0 || first > kMaxHeaderString);
    }
    std::int32_t features = 1;
    std::int32_t clusters = 0;
    for (;;) {
        std::int32_t length = 0;
        if (!reader.int32(length))
            return fail(error, "header cut short");
        if (length == 0)
            break;
        std::string text;
        if (length < 0 || length > kMaxHeaderString || !reader.bytes(static_cast<std::size_t>(length), text))
            return fail(error, "bad header string");
        text = text.c_str(); // the stored strings carry their terminating zero
        const auto space = text.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string key = text.substr(0, space);
        const std::string value = text.substr(space + 1);
        try {
            if (key == "feature_count")
                features = std::stoi(value);
            else if (key == "cluster_count")
                clusters = std::stoi(value);
        } catch (...) {
            return fail(error, "bad header value");
        }
    }
    if (clusters != 0)
        return fail(error, "clustered weights are not supported");
    std::int32_t codewords = 0;
    std::int32_t senones = 0;
    if (!reader.int32(codewords) || !reader.int32(senones))
        return fail(error, "counts cut short");
    if (features <= 0 || codewords <= 0 || senones <= 0 || features > 64 || codewords > 4096 ||
        senones > (1 << 24))
        return fail(error, "bad counts");
    const std::size_t total = static_cast<std::size_t>(features) * codewords * senones;
    if (reader.remaining() != total)
        return fail(error, "weight data does not match the counts");

    // one table lookup per byte value: 1.0001^(-1024·q)
    float probability[256];
    for (int q = 0; q < 256; ++q)
        probability[q] = static_cast<float>(std::pow(1.0001, -1024.0 * q));

    MixtureWeights weights;
    weights.senones = senones;
    weights.features = features;
    weights.codewords = codewords;
    weights.weights.assign(total, 0.0f);
    const unsigned char* bytes = reader.here();
    for (std::int32_t f = 0; f < features; ++f)
        for (std::int32_t c = 0; c < codewords; ++c)
            for (std::int32_t s = 0; s < senones; ++s) {
                const unsigned char q = bytes[(static_cast<std::size_t>(f) * codewords + c) * senones + s];
                weights.weights[(static_cast<std::size_t>(s) * features + f) * codewords + c] =
                    probability[q];
            }
    for (std::size_t row = 0; row < static_cast<std::size_t>(senones) * features; ++row) {
        float* begin = weights.weights.data() + row * codewords;
        double sum = 0;
        for (std::int32_t c = 0; c < codewords; ++c)
            sum += begin[c];
        for (std::int32_t c = 0; c < codewords; ++c)
            begin[c] = static_cast<float>(begin[c] / sum);
    }
    return weights;
}

app::ByteBlock mixtureWeightsFile(const MixtureWeights& weights)
{
    app::ByteBlock out = "s3\nversion 1.0\n  endhdr\n";
    appendInt32(out, 0x11223344);
    appendInt32(out, weights.senones);
    appendInt32(out, weights.features);
    appendInt32(out, weights.codewords);
    appendInt32(out, static_cast<std::int32_t>(weights.weights.size()));
    out.append(reinterpret_cast<const char*>(weights.weights.data()), weights.weights.size() * sizeof(float));
    return out;
}

} // namespace platform::sphinx::training
