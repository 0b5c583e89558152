/*
 * Checks the sendump reader and the mixture-weight writer against byte layouts built in memory.
 * putInt and putString write host-order 32-bit integers and length-prefixed, NUL-terminated
 * strings. sendump() combines them into header strings, a zero, the codeword and senone counts,
 * and one quantum byte per weight. Optional extra header text or bytes cut from the end make
 * broken files. The reader must return normalised weights or refuse with an error text, and the
 * writer's output is decoded back with getInt.
 */
#include "platform/sphinx/training/MixtureWeights.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "app/Files.h"

namespace {

using namespace platform::sphinx::training;

void putInt(app::ByteBlock& out, std::int32_t v)
{
    char raw[4];
    std::memcpy(raw, &v, 4);
    out.append(raw, 4);
}

// The length counts the closing NUL, so "cluster_count 0", 15 characters, is written as the
// integer 16 followed by 16 bytes.
void putString(app::ByteBlock& out, const std::string& s)
{
    putInt(out, static_cast<std::int32_t>(s.size() + 1));
    out += s;
    out += '\0';
}

// memcpy reads the four bytes at any offset, aligned or not, in the host order putInt wrote them.
std::int32_t getInt(const app::ByteBlock& data, std::size_t at)
{
    std::int32_t v = 0;
    std::memcpy(&v, data.data() + at, 4);
    return v;
}

// deliberately unequal counts, so that a swapped nesting order shows
constexpr int kFeatures = 2, kCodewords = 3, kSenones = 4;

// Gives quanta 0 to 5 that vary with every index; for example, f=1, c=2, s=3 gives (7+6+33) % 6 =
// 4.
int quantum(int f, int c, int s)
{
    return (f * 7 + c * 3 + s * 11) % 6;
}

// Weights are written feature outermost and senone innermost, 2 × 3 × 4 = 24 bytes. trimBytes
// removes bytes from the very end, so a trim of 1 cuts only the last weight.
app::ByteBlock sendump(const std::string& extraHeader = {}, int trimBytes = 0)
{
    app::ByteBlock out;
    putString(out, "feature_count " + std::to_string(kFeatures));
    putString(out, "cluster_count 0");
    if (!extraHeader.empty())
        putString(out, extraHeader);
    putInt(out, 0);
    putInt(out, kCodewords);
    putInt(out, kSenones);
    for (int f = 0; f < kFeatures; ++f)
        for (int c = 0; c < kCodewords; ++c)
            for (int s = 0; s < kSenones; ++s)
                out += static_cast<char>(quantum(f, c, s));
    out.resize(out.size() - trimBytes);
    return out;
}

// Each quantum q stands for 1.0001^(-1024 q), normalised over the codewords of one senone and
// feature, so quanta 0 and 1 weigh in the ratio 1 to about 0.9027. Results are read through
// at(senone, feature, codeword), an order different from the file's.
TEST(Sendump, WeightsComeBackPerSenoneFeatureAndCodewordNormalised)
{
    std::string error;
    const auto weights = readSendump(sendump(), &error);
    ASSERT_TRUE(weights) << error;
    EXPECT_EQ(weights->senones, kSenones);
    EXPECT_EQ(weights->features, kFeatures);
    EXPECT_EQ(weights->codewords, kCodewords);
    for (int s = 0; s < kSenones; ++s)
        for (int f = 0; f < kFeatures; ++f) {
            double sum = 0;
            for (int c = 0; c < kCodewords; ++c)
                sum += std::pow(1.0001, -1024.0 * quantum(f, c, s));
            for (int c = 0; c < kCodewords; ++c)
                EXPECT_NEAR(weights->at(s, f, c), std::pow(1.0001, -1024.0 * quantum(f, c, s)) / sum, 1e-6)
                    << "senone " << s << " feature " << f << " codeword " << c;
        }
}

// Each broken input must both fail and leave an error text. The inputs are: nothing at all; one
// weight byte missing; a second cluster_count that is not 0; a string whose declared length 5 runs
// past the 4 text bytes present; and a feature count that is not a number.
TEST(Sendump, BrokenFilesAreRefused)
{
    const struct
    {
        const char* name;
        app::ByteBlock data;
    } cases[] = {
        {"empty", {}},
        {"weights cut short", sendump({}, 1)},
        {"clustered", sendump("cluster_count 256")},
        {"header without end", app::ByteBlock("\x05\0\0\0abcd", 8)},
        {"bad feature count", sendump("feature_count many")},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(readSendump(c.data, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// Uses the installed model, which must give 3 features, 128 codewords and 5126 senones. For the
// first, middle (2563) and last senone, each feature's 128 weights must sum to 1 within 1e-4.
TEST(Sendump, PackagedEnglishModelGivesProperDistributions)
{
    const auto data = app::readFile("/usr/share/pocketsphinx/model/en-us/en-us/sendump");
    ASSERT_FALSE(data.empty()) << "pocketsphinx-en-us is not installed";
    std::string error;
    const auto weights = readSendump(data, &error);
    ASSERT_TRUE(weights) << error;
    EXPECT_EQ(weights->features, 3);
    EXPECT_EQ(weights->codewords, 128);
    EXPECT_EQ(weights->senones, 5126);
    for (int s : {0, 2563, 5125})
        for (int f = 0; f < 3; ++f) {
            double sum = 0;
            for (int c = 0; c < 128; ++c)
                sum += weights->at(s, f, c);
            EXPECT_NEAR(sum, 1.0, 1e-4);
        }
}

// The fixed text header comes first, then the integer 0x11223344 in host order. The three counts
// follow in the order given, then their product 6 as the float count. The size check, header plus
// 20 bytes plus 24, and the last float being 0.7 show the floats follow unchanged in their given
// order.
TEST(MixtureWeightsFile, HeaderCountsAndFloatsInTrainingOrder)
{
    MixtureWeights w{2, 1, 3, {0.5f, 0.25f, 0.25f, 0.1f, 0.2f, 0.7f}};
    const auto file = mixtureWeightsFile(w);
    const std::string header = "s3\nversion 1.0\n  endhdr\n";
    ASSERT_EQ(file.substr(0, header.size()), header);
    std::size_t at = header.size();
    EXPECT_EQ(getInt(file, at), 0x11223344);
    EXPECT_EQ(getInt(file, at + 4), 2);
    EXPECT_EQ(getInt(file, at + 8), 1);
    EXPECT_EQ(getInt(file, at + 12), 3);
    EXPECT_EQ(getInt(file, at + 16), 6);
    ASSERT_EQ(file.size(), at + 20 + 6 * sizeof(float));
    float last = 0;
    std::memcpy(&last, file.data() + file.size() - 4, 4);
    EXPECT_FLOAT_EQ(last, 0.7f);
}

} // namespace
