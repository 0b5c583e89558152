#include "app/TextOps.h"

#include <gtest/gtest.h>
#include <random>

#include <QStringDecoder>
#include <QStringEncoder>

#include "Gbk.h"
#include "app/GbkCodec.h"

using testsupport::gbk;
using testsupport::gbkBytes;

namespace {

struct SplitCase
{
    const char* name;
    std::string text;
    std::string delimiter;
    std::optional<std::int32_t> limit;
    std::vector<std::string> expected;
};

void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.name;
}

class SplitTextTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTextTest, SplitsAsTheWordListReaderExpects)
{
    const SplitCase& c = GetParam();
    std::vector<std::string> pieces;
    for (const app::GbkText& piece : app::splitText(gbkBytes(c.text), gbkBytes(c.delimiter), c.limit))
        pieces.push_back(piece.bytes());
    EXPECT_EQ(pieces, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextTest,
    testing::Values(SplitCase{"EmptyText", "", "\r\n", std::nullopt, {}},
                    SplitCase{"TwoLines", "a\r\nb", "\r\n", std::nullopt, {"a", "b"}},
                    SplitCase{"EmptyMiddleLine", "a\r\n\r\nb", "\r\n", std::nullopt, {"a", "", "b"}},
                    SplitCase{"FinalLineEndAddsNothing", "a\r\nb\r\n", "\r\n", std::nullopt, {"a", "b"}},
                    SplitCase{"OnlyALineEnd", "\r\n", "\r\n", std::nullopt, {""}},
                    SplitCase{"LeadingDelimiter", ",a", ",", std::nullopt, {"", "a"}},
                    SplitCase{"LoneLineFeedsStayInside", "a\nb\nc", "\r\n", std::nullopt, {"a\nb\nc"}},
                    SplitCase{"LimitDropsTheRest", "a,b,c", ",", 2, {"a", "b"}},
                    SplitCase{"LimitZero", "a,b", ",", 0, {}},
                    SplitCase{"NegativeLimitIsZero", "a,b", ",", -3, {}},
                    SplitCase{"LimitLargerThanPieces", "a,b", ",", 5, {"a", "b"}},
                    SplitCase{"EmptyDelimiterGivesWholeText", "a,b", "", std::nullopt, {"a,b"}},
                    SplitCase{"DefaultComma", "x,y", ",", std::nullopt, {"x", "y"}},
                    // 0xB1 0x5C is one double-byte character whose second byte is a backslash.
                    SplitCase{"NoMatchInsideADoubleByteCharacter",
                              "\xB1\x5C"
                              "a\\b",
                              "\\",
                              std::nullopt,
                              {"\xB1\x5C"
                               "a",
                               "b"}},
                    SplitCase{"LeadByteAtEndStopsTheWalk", "a,\xB1", ",", std::nullopt, {"a", "\xB1"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(TextToInteger, ReadsLikeAtoiAfterFullWidthForms)
{
    const std::vector<std::pair<std::string, std::int32_t>> cases{
        {"", 0},
        {" 7x", 7},
        {"1", 1},
        {gbk("１２"), 12},
        {gbk("－４２"), -42},
        {gbk("　３"), 3}, // ideographic space is skipped like a blank
        {"  +15abc", 15},
        {"-0", 0},
        {"abc", 0},
        {"\t\n 9", 9},
        {"12"
         "\xB1",
         12},                 // a lead byte at the end is dropped
        {gbk("中") + "5", 0}, // other double-byte characters stay and stop the digits
        {"4294967297", 1},    // out of range wraps, nothing crashes
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(app::textToInteger(gbkBytes(text)), expected) << "text: " << text;
}

TEST(Trimmed, RemovesLineBlanksAtTheEndsOnly)
{
    const struct
    {
        std::string_view text;
        std::string_view left, right, both;
    } cases[] = {
        {"", "", "", ""},
        {" \t\r", "", "", ""},
        {" \t a  b \r", "a  b \r", " \t a  b", "a  b"},
        {"\na\n", "\na\n", "\na\n", "\na\n"}, // a line end is the reader's to cut
        {"\va\f", "\va\f", "\va\f", "\va\f"}, // other control bytes stay
        // GBK bytes, the ideographic space included, are never blanks
        {"\xa1\xa1\xc4\xe3 ", "\xa1\xa1\xc4\xe3 ", "\xa1\xa1\xc4\xe3", "\xa1\xa1\xc4\xe3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::trimmedLeft(c.text), c.left) << c.text;
        EXPECT_EQ(app::trimmedRight(c.text), c.right) << c.text;
        EXPECT_EQ(app::trimmed(c.text), c.both) << c.text;
    }
}

TEST(Trimmed, TakesTheCallersBlanks)
{
    const auto isControlOrSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    EXPECT_EQ(app::trimmed("\x01\x0b a\tb \n", isControlOrSpace), "a\tb");
    EXPECT_EQ(app::trimmedLeft("\x1f a ", isControlOrSpace), "a ");
    EXPECT_EQ(app::trimmedRight(" a\x7f", isControlOrSpace), " a\x7f");
    static_assert(app::trimmed("  a  ") == "a", "usable at compile time");
}

TEST(BytesToText, CutsAtTheFirstZero)
{
    using namespace std::string_literals;
    EXPECT_EQ(app::bytesToText("").bytes(), "");
    EXPECT_EQ(app::bytesToText("\0abc"s).bytes(), "");
    EXPECT_EQ(app::bytesToText("ab\0cd"s).bytes(), "ab");
    EXPECT_EQ(app::bytesToText("abcd").bytes(), "abcd");
    // A UTF-16 file gives at most its first byte.
    EXPECT_EQ(app::bytesToText("\xFF\xFE"
                               "a\0b\0"s)
                  .bytes(),
              "\xFF\xFE"
              "a");
}

TEST(DateTimeText, DropsTrailingZeroParts)
{
    auto at = [](int h, int m, int s) {
        std::tm t{};
        t.tm_year = 2021 - 1900;
        t.tm_mon = 5;
        t.tm_mday = 1;
        t.tm_hour = h;
        t.tm_min = m;
        t.tm_sec = s;
        return app::dateTimeText(t).bytes();
    };
    EXPECT_EQ(at(8, 5, 9), gbk("2021年6月1日8时5分9秒"));
    EXPECT_EQ(at(8, 5, 0), gbk("2021年6月1日8时5分"));
    EXPECT_EQ(at(8, 0, 0), gbk("2021年6月1日8时"));
    EXPECT_EQ(at(0, 0, 0), gbk("2021年6月1日"));
    EXPECT_EQ(at(8, 0, 1), gbk("2021年6月1日8时0分1秒"));
    EXPECT_EQ(at(0, 0, 1), gbk("2021年6月1日0时0分1秒"));
    EXPECT_EQ(at(0, 7, 0), gbk("2021年6月1日0时7分"));
}

TEST(DecimalText, IsPrintfD)
{
    EXPECT_EQ(app::decimalText(0).bytes(), "0");
    EXPECT_EQ(app::decimalText(-12).bytes(), "-12");
    EXPECT_EQ(app::decimalText(2147483647).bytes(), "2147483647");
}

TEST(GbkCodec, ConvertsAndSubstitutes)
{
    EXPECT_EQ(testsupport::gbk(QStringLiteral("行")), "\xD0\xD0");
    EXPECT_EQ(testsupport::qStringFromGbk("\xD0\xD0"), QStringLiteral("行"));
    // A character GBK lacks becomes "?", half a surrogate pair too, even at the very end; an
    // invisible one is left out.
    EXPECT_EQ(testsupport::gbk(QStringLiteral("a😀b")), "a?b");
    EXPECT_EQ(testsupport::gbk(QString::fromUtf16(u"a\xD800")), "a?");
    EXPECT_EQ(testsupport::gbk(QString::fromUtf16(u"a\xDC00z")), "a?z");
    EXPECT_EQ(testsupport::gbk(QString::fromUtf16(u"a\u00AD\u200Bb")), "ab");
    // A lone lead byte at the end does not vanish.
    EXPECT_EQ(testsupport::qStringFromGbk("a\xD0").size(), 2);
    EXPECT_EQ(testsupport::utf8FromGbk(testsupport::gbk("2021年6月1日8时5分9秒.txt")),
              "2021年6月1日8时5分9秒.txt");
}

// What one text leaves half done (a lead byte, half a surrogate pair) must not reach the next.
TEST(GbkCodec, EachTextStandsAlone)
{
    const struct
    {
        std::string before;
        std::string gbk;
        QString text;
    } cases[] = {
        {"a\xD0", "\xD0\xD0", QStringLiteral("行")},
        {"\x81", "b", QStringLiteral("b")},
        {"\xD0\x7F", "\xD0\xD0", QStringLiteral("行")},
        {"\xFF\xFF", "c\xD0\xD0", QStringLiteral("c行")},
    };
    for (const auto& c : cases) {
        testsupport::qStringFromGbk(c.before);
        EXPECT_EQ(testsupport::qStringFromGbk(c.gbk), c.text) << testing::PrintToString(c.before);
    }
    testsupport::gbk(QStringLiteral("😀\xD800"));
    EXPECT_EQ(testsupport::gbk(QStringLiteral("行")), "\xD0\xD0");
}

// The built-in tables give what the platform's GBK converter gives, which every stored file was
// written with: every byte pair, every character, and mixed texts.
class GbkCodecAgainstPlatform : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!decoder_.isValid() || !encoder_.isValid())
            GTEST_SKIP() << "this Qt has no GBK converter";
    }

    QString platformDecode(const std::string& bytes)
    {
        decoder_.resetState();
        return decoder_.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }

    std::string platformEncode(const QString& text)
    {
        encoder_.resetState();
        const QByteArray bytes = encoder_.encode(text);
        return std::string(bytes.constData(), std::size_t(bytes.size()));
    }

private:
    QStringDecoder decoder_{"GBK", QStringConverter::Flag::Stateless};
    QStringEncoder encoder_{"GBK", QStringConverter::Flag::Stateless};
};

// Each text ends in "0": the platform converter drops a lead byte left at the very end, where the
// codec shows U+FFFD (ConvertsAndSubstitutes).
TEST_F(GbkCodecAgainstPlatform, DecodesEveryBytePair)
{
    int mismatches = 0;
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            const std::string bytes{char(first), char(second), '0'};
            if (testsupport::qStringFromGbk(bytes) != platformDecode(bytes) && ++mismatches <= 5)
                ADD_FAILURE() << "bytes " << std::hex << first << " " << second;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(GbkCodecAgainstPlatform, EncodesEveryCharacter)
{
    int mismatches = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString text = QString::fromUcs4(&c, 1);
        if (testsupport::gbk(text) != platformEncode(text) && ++mismatches <= 5)
            ADD_FAILURE() << "U+" << std::hex << unsigned(c);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(GbkCodecAgainstPlatform, ConvertsMixedTexts)
{
    // Bytes and characters where the rules meet: lead bytes, bytes that cannot follow one, the
    // single bytes above ASCII, surrogate halves, characters left out or written as "?".
    const unsigned char bytes[] = {0x00, 0x30, 0x3F, 0x40, 0x7E, 0x7F, 0x80,
                                   0x81, 0xA1, 0xA4, 0xB0, 0xD0, 0xFE, 0xFF};
    const char16_t characters[] = {u'a',   0x00AD, 0x00B7, 0x20AC, 0x3000, 0x4E00, 0x884C, 0xE000,
                                   0xF8F5, 0xFEFF, 0xFFFD, 0xD83D, 0xDE00, 0xDB40, 0xDC01};
    std::mt19937 random(20261216);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t length = random() % 12;
        std::string gbk;
        QString text;
        for (std::size_t i = 0; i < length; ++i) {
            gbk += char(bytes[random() % std::size(bytes)]);
            text += QChar(characters[random() % std::size(characters)]);
        }
        gbk += '0';
        text += u'z'; // the platform drops a high surrogate at the very end (ConvertsAndSubstitutes)
        ASSERT_EQ(testsupport::qStringFromGbk(gbk), platformDecode(gbk)) << testing::PrintToString(gbk);
        ASSERT_EQ(testsupport::gbk(text), platformEncode(text)) << text.toStdString();
    }
}

} // namespace
