/*
 * Checks that GbkText holds GBK bytes reachable only through named conversions: the static asserts
 * fail the build if std::string, C strings or QString convert to or from it implicitly. The tests
 * cover conversion to Qt and UTF-8, the codec's substitutions, and byte-wise joining, searching
 * and ordering.
 */
#include <gtest/gtest.h>
#include <string>
#include <type_traits>

#include <QString>

#include "app/GbkCodec.h"
#include "app/Text.h"

namespace app {
namespace {

// Mixing a GBK text with UTF-8, Qt's strings or raw bytes does not compile: each way goes through a
// named conversion.
static_assert(!std::is_convertible_v<std::string, GbkText>);
static_assert(!std::is_convertible_v<const char*, GbkText>);
static_assert(!std::is_convertible_v<GbkText, std::string>);
static_assert(!std::is_constructible_v<GbkText, std::string>);
static_assert(!std::is_constructible_v<GbkText, QString>);
static_assert(!std::is_constructible_v<QString, GbkText>);
static_assert(!std::is_convertible_v<GbkText, QString>);

const std::string kZhongwenGbk = "\xd6\xd0\xce\xc4"; // 中文
// The UTF-8 bytes of the same two characters, checked against kZhongwenGbk in both directions.
const std::string kZhongwenUtf8 = "\xe4\xb8\xad\xe6\x96\x87";

TEST(GbkTextTest, ConvertsToAndFromQtAndUtf8AsThePlainBytesDo)
{
    const GbkText zhongwen = GbkText::fromBytes(kZhongwenGbk);
    EXPECT_EQ(toQString(zhongwen), QStringLiteral("中文"));
    EXPECT_EQ(gbkFromQString(QStringLiteral("中文")), zhongwen);
    EXPECT_EQ(toUtf8(zhongwen), kZhongwenUtf8);
    EXPECT_EQ(gbkFromUtf8(kZhongwenUtf8), zhongwen);
    // the substitutions are the codec's own: a character GBK lacks, an undecodable byte
    EXPECT_EQ(gbkFromQString(QStringLiteral("a😀b")).bytes(), "a?b");
    EXPECT_EQ(toQString(GbkText::fromBytes("a\xd0")), QStringLiteral("a\ufffd"));
}

TEST(GbkTextTest, JoinsFindsAndComparesByteForByte)
{
    const GbkText zhongwen = GbkText::fromBytes(kZhongwenGbk);
    const GbkText english = GbkText::fromBytes("English");
    const GbkText joined = english + GbkText::fromBytes(" ") + zhongwen;
    EXPECT_EQ(joined.bytes(), "English " + kZhongwenGbk);
    EXPECT_EQ(joined.size(), 8u + kZhongwenGbk.size());
    // "English" plus the space is 8 bytes, so the first character's bytes start at offset 8.
    EXPECT_EQ(joined.find(zhongwen), 8u);
    // These bytes are the second character followed by the first one's lead byte; nothing follows
    // the second character in joined, so the search must fail.
    EXPECT_EQ(joined.find(GbkText::fromBytes("\xce\xc4\xd6")), std::string::npos);
    EXPECT_NE(english, GbkText::fromBytes("english")) << "no case folding";
    EXPECT_LT(english, zhongwen) << "ordered by bytes, ASCII before double-byte characters";
    EXPECT_TRUE(GbkText().empty());
    EXPECT_EQ(GbkText(), GbkText::fromBytes(""));
}

} // namespace
} // namespace app
