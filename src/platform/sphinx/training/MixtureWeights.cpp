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

namespace {

/** What the header says of the layout; the reason when it is unusable. */
struct SendumpHeader
{
    std::int32_t features = 1;
    std::int32_t clusters = 0;
    const char* error = nullptr;
};

// "key value" strings; only the two counts matter, everything else (comments, versions) is skipped
void takeHeaderString(const std::string& stored, SendumpHeader& header)
{
    const std::string text = stored.c_str(); // the stored strings carry their terminating zero
    const auto space = text.find(' ');
    if (space == std::string::npos)
        return;
    const std::string key = text.substr(0, space);
    const std::string value = text.substr(space + 1);
    try {
        if (key == "feature_count")
            header.features = std::stoi(value);
        else if (key == "cluster_count")
            header.clusters = std::stoi(value);
    } catch (...) {
        header.error = "bad header value";
    }
}

SendumpHeader readHeader(Reader& reader)
{
    SendumpHeader header;
    for (;;) {
        std::int32_t length = 0;
        if (!reader.int32(length)) {
            header.error = "header cut short";
            return header;
        }
        if (length == 0)
            return header;
        std::string text;
        if (length < 0 || length > kMaxHeaderString ||
            !reader.bytes(static_cast<std::size_t>(length), text)) {
            header.error = "bad header string";
            return header;
        }
        takeHeaderString(text, header);
        if (header.error)
            return header;
    }
}

// the file stores (feature, codeword, senone); the weights are wanted by (senone, feature, codeword)
void decodeWeights(const unsigned char* bytes, MixtureWeights& weights)
{
    // one table lookup per byte value: 1.0001^(-1024·q)
    float probability[256];
    for (int q = 0; q < 256; ++q)
        probability[q] = static_cast<float>(std::pow(1.0001, -1024.0 * q));
    const std::size_t features = static_cast<std::size_t>(weights.features);
    const std::size_t codewords = static_cast<std::size_t>(weights.codewords);
    const std::size_t senones = static_cast<std::size_t>(weights.senones);
    weights.weights.assign(features * codewords * senones, 0.0f);
    for (std::size_t f = 0; f < features; ++f)
        for (std::size_t c = 0; c < codewords; ++c)
            for (std::size_t s = 0; s < senones; ++s)
                weights.weights[(s * features + f) * codewords + c] =
                    probability[bytes[(f * codewords + c) * senones + s]];
}

void normaliseRows(MixtureWeights& weights)
{
    const std::size_t codewords = static_cast<std::size_t>(weights.codewords);
    for (std::size_t at = 0; at < weights.weights.size(); at += codewords) {
        float* row = weights.weights.data() + at;
        double sum = 0;
        for (std::size_t c = 0; c < codewords; ++c)
            sum += row[c];
        for (std::size_t c = 0; c < codewords; ++c)
            row[c] = static_cast<float>(row[c] / sum);
    }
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
    const SendumpHeader header = readHeader(reader);
    if (header.error)
        return fail(error, header.error);
    if (header.clusters != 0)
        return fail(error, "clustered weights are not supported");
    MixtureWeights weights;
    weights.features = header.features;
    if (!reader.int32(weights.codewords) || !reader.int32(weights.senones))
        return fail(error, "counts cut short");
    if (weights.features <= 0 || weights.codewords <= 0 || weights.senones <= 0 || weights.features > 64 ||
        weights.codewords > 4096 || weights.senones > (1 << 24))
        return fail(error, "bad counts");
    const std::size_t total =
        static_cast<std::size_t>(weights.features) * weights.codewords * weights.senones;
    if (reader.remaining() != total)
        return fail(error, "weight data does not match the counts");
    decodeWeights(reader.here(), weights);
    normaliseRows(weights);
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
