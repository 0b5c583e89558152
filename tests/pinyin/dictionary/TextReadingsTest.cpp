/*
 * Checks that readText gives each character of a text the reading its context calls for, and that
 * its items cover the text byte for byte. The numbered helper turns a text's items into numbered
 * syllables so that a whole sentence is compared as one string. Tone sandhi is applied only when
 * TextReadingOptions asks for it. A second suite picks a character's reading from hanziReadings by
 * its numbered spelling, then checks the marked and toneless spellings of that same reading. A
 * reading id of 0 stands for no reading throughout.
 */
#include "pinyin/TextReadings.h"

#include <gtest/gtest.h>
#include <string>

#include "pinyin/Utf8.h"

namespace {

/** The readings of a text as numbered syllables, one per character, "-" for none, space separated. */
std::string numbered(std::string_view text, const pinyin::TextReadingOptions& options = {})
{
    std::string out;
    // Each item becomes exactly one token, including punctuation, Latin letters and invalid bytes,
    // so token positions line up with the text's characters.
    for (const pinyin::CharacterReading& item : pinyin::readText(text, options)) {
        if (!out.empty()) {
            out += ' ';
        }
        // An item with reading 0 prints "-", as the full-width comma in "重庆很重要，重新开始" does.
        out += item.reading == 0 ? "-" : pinyin::spellReading(item.reading, pinyin::ToneStyle::Number);
    }
    return out;
}

// The name field becomes the gtest instance name and the printed parameter, text is the UTF-8
// input, and readings is the expected output of numbered.
struct SentenceCase
{
    const char* name;
    const char* text;
    const char* readings;
};

// gtest calls this to print a failing parameter, so the report shows the case name instead of the
// struct's raw bytes.
void PrintTo(const SentenceCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReadText : public ::testing::TestWithParam<SentenceCase>
{
};

TEST_P(ReadText, ReadsEachCharacterAsItsContextWants)
{
    // Streaming the text adds the input sentence to the failure message next to the two reading
    // strings.
    EXPECT_EQ(numbered(GetParam().text), GetParam().readings) << GetParam().text;
}

// The final lambda names each instance after its name field, and gtest needs those names to be
// unique and made of letters, digits or underscores, as all of these are.
INSTANTIATE_TEST_SUITE_P(
    TextReadings, ReadText,
    ::testing::Values(
        SentenceCase{"BankAndGrowing", "银行行长长大了", "yin2 hang2 hang2 zhang3 zhang3 da4 le5"},
        SentenceCase{"HeavyAndAgain", "重庆很重要，重新开始",
                     "chong2 qing4 hen3 zhong4 yao4 - chong2 xin1 kai1 shi3"},
        SentenceCase{"LongWall", "长城很长", "chang2 cheng2 hen3 chang2"},
        SentenceCase{"StillAndReturn", "他还是要还钱", "ta1 hai2 shi4 yao4 huan2 qian2"},
        SentenceCase{"BecauseAndBecome", "因为他成为了老师", "yin1 wei4 ta1 cheng2 wei2 le5 lao3 shi1"},
        SentenceCase{"ToBeAfterAVerb", "此地原为荒地", "ci3 di4 yuan2 wei2 huang1 di4"},
        SentenceCase{"AspectAndAnxious", "他看着我，很着急", "ta1 kan4 zhe5 wo3 - hen3 zhao2 ji2"},
        SentenceCase{"ForAtTheHeadOfASentence", "为人民服务", "wei4 ren2 min2 fu2 wu4"},
        SentenceCase{"PassiveAtTheHeadOfASentence", "为人所知", "wei2 ren2 suo3 zhi1"},
        SentenceCase{"MustAfterAPerson", "我得走了", "wo3 dei3 zou3 le5"},
        SentenceCase{"ForSomeoneAndTired", "他为你高兴，太累了", "ta1 wei4 ni3 gao1 xing4 - tai4 lei4 le5"},
        SentenceCase{"MeasureWordRow", "一行字", "yi1 hang2 zi4"},
        SentenceCase{"MeasureWordAfterANumber", "一只猫只有两只眼睛",
                     "yi1 zhi1 mao1 zhi3 you3 liang3 zhi1 yan3 jing1"},
        SentenceCase{"ParticleAndPurpose", "我的目的的确达到了", "wo3 de5 mu4 di4 di2 que4 da2 dao4 le5"},
        SentenceCase{"GoodAndFondOf", "爱好是好事", "ai4 hao4 shi4 hao3 shi4"},
        SentenceCase{"MusicAndHappy", "音乐让人快乐", "yin1 yue4 rang4 ren2 kuai4 le4"},
        SentenceCase{"HandleAndEverywhere", "到处都要处理", "dao4 chu4 dou1 yao4 chu3 li3"},
        SentenceCase{"SurveyAndAirConditioner", "调查空调", "diao4 cha2 kong1 tiao2"},
        SentenceCase{"UnderstandAndDone", "我了解了", "wo3 liao3 jie3 le5"},
        SentenceCase{"ObtainAndComplement", "得到的跑得快", "de2 dao4 de5 pao3 de5 kuai4"},
        SentenceCase{"GroundAndAdverbial", "土地上慢慢地走", "tu3 di4 shang4 man4 man4 de5 zou3"},
        SentenceCase{"SurnameAndOnce", "曾国藩曾经来过", "zeng1 guo2 fan1 ceng2 jing1 lai2 guo4"},
        SentenceCase{"PlaceNameAsTodaysStandardReadsIt", "阆中", "lang4 zhong1"},
        SentenceCase{"NeutralToneOnlyInsideItsWord", "萝卜和卜先生", "luo2 bo5 he2 bu3 xian1 sheng1"},
        SentenceCase{"WordsAsTheMainlandReadsThem", "诸葛亮这个角色", "zhu1 ge3 liang4 zhe4 ge4 jue2 se4"},
        SentenceCase{"WordsTheContextModelCorrects", "蒸馏水的兴起", "zheng1 liu2 shui3 de5 xing1 qi3"},
        // one simplified character for several traditional ones: each word keeps the reading of its own
        SentenceCase{"DryAndCadreShareOneCharacter", "干部把饼干擦干净",
                     "gan4 bu4 ba3 bing3 gan1 ca1 gan1 jing4"},
        SentenceCase{"HairAndIssueShareOneCharacter", "她去理发，头发别着发卡",
                     "ta1 qu4 li3 fa4 - tou2 fa4 bie2 zhe5 fa4 qia3"},
        SentenceCase{"CoverAsSimplifiedTextWritesIt", "被蒙蔽", "bei4 meng2 bi4"},
        SentenceCase{"IdiomThatOneWordListSpellsWithAnotherSyllable", "叶公好龙", "ye4 gong1 hao4 long2"},
        SentenceCase{"AWordKeepsItsReadingBesideTheParticle", "他高兴地说", "ta1 gao1 xing4 de5 shuo1"},
        SentenceCase{"Umlaut", "绿色的女孩", "lv4 se4 de5 nv3 hai2"},
        SentenceCase{"NonChinesePassesThrough", "Qt 6.4版", "- - - - - - ban3"},
        SentenceCase{"InvalidBytesAreItemsOfTheirOwn", "中\xFF\xE4\xB8国", "zhong1 - - - guo2"},
        SentenceCase{"OutsideTheMainBlock", "〇㐀", "ling2 qiu1"}),
    [](const ::testing::TestParamInfo<SentenceCase>& info) { return std::string(info.param.name); });

TEST(TextReadings, ToneSandhiOnlyWhenAsked)
{
    // Without options, 一 and 不 keep their citation tones 1 and 4.
    EXPECT_EQ(numbered("一个不是"), "yi1 ge4 bu4 shi4");
    pinyin::TextReadingOptions sandhi;
    sandhi.toneSandhi = true;
    // With sandhi on, 一 before fourth-tone 个 becomes yi2, 不 before shi4 becomes bu2, 一 before
    // first-tone 天 becomes yi4, and the ordinal 一 after 第 stays yi1.
    EXPECT_EQ(numbered("一个不是一天第一", sandhi), "yi2 ge4 bu2 shi4 yi4 tian1 di4 yi1");
}

TEST(TextReadings, ItemsCoverTheTextByteForByte)
{
    // Mixes one-, three- and four-byte sequences with bytes that are not valid UTF-8, so every
    // kind of item must still tile the text.
    const std::string text = "a中\xC0\xAF文\xF0\x9F\x98\x80";
    std::size_t next = 0;
    for (const pinyin::CharacterReading& item : pinyin::readText(text)) {
        // Each item must start where the previous one ended, so that no byte is skipped or counted
        // twice.
        EXPECT_EQ(item.offset, next);
        // An item of length 0 would fail to advance next.
        EXPECT_GT(item.length, 0u);
        next = item.offset + item.length;
    }
    // The last item must end exactly at the end of the text.
    EXPECT_EQ(next, text.size());
}

// One reading spelled three ways: with a tone number, with a tone mark, and without a tone.
struct SpellingCase
{
    const char* character;
    const char* numbered;
    const char* marked;
    const char* toneless;
};

class SpellReading : public ::testing::TestWithParam<SpellingCase>
{
};

TEST_P(SpellReading, PutsTheMarkOnTheVowelThatCarriesIt)
{
    const SpellingCase& c = GetParam();
    const char32_t character = pinyin::decodeUtf8(c.character).character;
    // Stays 0 unless a reading of the character spells to the numbered form; 嗯 has both ng4 and
    // n2, so the numbered form chooses between them.
    pinyin::ReadingId found = 0;
    for (const pinyin::ReadingId reading : pinyin::hanziReadings(character)) {
        if (pinyin::spellReading(reading, pinyin::ToneStyle::Number) == c.numbered) {
            found = reading;
        }
    }
    // ASSERT stops the test here, so the spellings below are never asked for reading 0.
    ASSERT_NE(found, 0) << c.character << " has no reading " << c.numbered;
    // The mark must fall on the vowel that carries it, for example liu4 gives liù, gui4 gives guì,
    // and lve4 gives lüè, with v written as ü.
    EXPECT_EQ(pinyin::spellReading(found, pinyin::ToneStyle::Mark), c.marked);
    // The toneless form still writes ü, as in lv4 to lü, and the neutral tone de5 gives de in both
    // the marked and toneless styles.
    EXPECT_EQ(pinyin::spellReading(found, pinyin::ToneStyle::None), c.toneless);
}

INSTANTIATE_TEST_SUITE_P(
    TextReadings, SpellReading,
    ::testing::Values(SpellingCase{"中", "zhong1", "zhōng", "zhong"},
                      SpellingCase{"好", "hao3", "hǎo", "hao"}, SpellingCase{"都", "dou1", "dōu", "dou"},
                      SpellingCase{"贵", "gui4", "guì", "gui"}, SpellingCase{"六", "liu4", "liù", "liu"},
                      SpellingCase{"略", "lve4", "lüè", "lüe"}, SpellingCase{"绿", "lv4", "lǜ", "lü"},
                      SpellingCase{"女", "nv3", "nǚ", "nü"}, SpellingCase{"学", "xue2", "xué", "xue"},
                      SpellingCase{"儿", "er2", "ér", "er"}, SpellingCase{"的", "de5", "de", "de"},
                      SpellingCase{"嗯", "ng4", "ǹg", "ng"}, SpellingCase{"嗯", "n2", "ń", "n"},
                      SpellingCase{"呣", "m2", "ḿ", "m"}));

} // namespace
