/*
 * Tests the voice list cache on its own. writeVoiceList keeps voice ids and descriptions under a
 * fingerprint, readVoiceList gives them back only for a matching fingerprint or for none, and
 * voiceDataFingerprint derives that fingerprint from an espeak-ng data folder and a version
 * string. DataFolder builds a small data folder in a temporary folder, so the fingerprint can be
 * changed one file at a time. Damaged files and unwritable lists are expected to give no list, and
 * an earlier file is expected to stay in place.
 */
#include "platform/espeak/VoiceListCache.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>

#include "TemporaryFolder.h"

namespace platform::espeak {
namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders first. Binary mode keeps the bytes exactly as given.
void writeText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file up to an empty end iterator. A missing file gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

/** A data folder laid out as espeak-ng's, with a voice file in each of its voice folders. */
struct DataFolder
{
    DataFolder()
    {
        // Files under lang and voices are voice files. phontab lies outside both and shows that
        // other data does not move the fingerprint.
        writeText(root() / "lang" / "sit" / "cmn-Latn-pinyin", "name Chinese (Mandarin, latin as Pinyin)\n");
        writeText(root() / "voices" / "!v" / "m1", "name m1\n");
        writeText(root() / "phontab", "not a voice file");
    }
    fs::path root() const { return folder.path() / "espeak-ng-data"; }
    // The version string enters the fingerprint, so 1.52 gives a different one.
    std::string fingerprint() const { return voiceDataFingerprint(root(), "1.51"); }

    testsupport::TemporaryFolder folder;
};

// The third voice has no description, to check that an absent name survives the round trip. An
// empty one is refused, as the last test shows.
const std::vector<speech::VoiceToken> kVoices = {
    {"sit/cmn-Latn-pinyin", "Chinese (Mandarin, latin as Pinyin)"},
    {"gmw/en", "English (Great Britain)"},
    {"mb/mb-en1", std::nullopt}, // a voice whose name could not be read
};

bool sameVoices(const std::vector<speech::VoiceToken>& a, const std::vector<speech::VoiceToken>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].description != b[i].description)
            return false;
    return true;
}

TEST(VoiceListCacheTest, GivesBackTheVoicesKeptForTheSameFingerprintOnly)
{
    DataFolder data;
    const fs::path file = data.folder.path() / "cache" / "marqeth" / "espeak-voices";
    ASSERT_TRUE(writeVoiceList(file, data.fingerprint(), kVoices)) << "the missing folders are made";

    const auto read = readVoiceList(file, data.fingerprint());
    ASSERT_TRUE(read);
    EXPECT_TRUE(sameVoices(*read, kVoices)) << "order, names and the absent name as they were";
    // The fingerprint of another version does not match, so there is no list.
    EXPECT_FALSE(readVoiceList(file, voiceDataFingerprint(data.root(), "1.52")));
    EXPECT_FALSE(readVoiceList(data.folder.path() / "none", data.fingerprint()));
    // With nullopt, any fingerprint on file is accepted.
    const auto lastKept = readVoiceList(file, std::nullopt);
    ASSERT_TRUE(lastKept) << "without a fingerprint, the list kept for any";
    EXPECT_TRUE(sameVoices(*lastKept, kVoices));

    // An empty list is written and read back as a list, not as a failure.
    ASSERT_TRUE(writeVoiceList(file, data.fingerprint(), {}));
    const auto none = readVoiceList(file, data.fingerprint());
    ASSERT_TRUE(none) << "no voices at all is a list too";
    EXPECT_TRUE(none->empty());
}

TEST(VoiceListCacheTest, TheFingerprintFollowsEveryChangeToTheVoiceFiles)
{
    DataFolder data;
    const std::string before = data.fingerprint();
    EXPECT_EQ(data.fingerprint(), before) << "nothing changed";

    writeText(data.root() / "phontab", "other phoneme data");
    EXPECT_EQ(data.fingerprint(), before) << "only the voice folders are listed";

    const fs::path voice = data.root() / "voices" / "!v" / "m1";
    const auto written = fs::last_write_time(voice);
    // The byte count stays the same and the write time is set one second later, so the fingerprint
    // must follow the time even when the size is unchanged.
    writeText(voice, "name m2\n"); // same size
    fs::last_write_time(voice, written + std::chrono::seconds(1));
    const std::string rewritten = data.fingerprint();
    EXPECT_NE(rewritten, before) << "a voice file rewritten";

    writeText(data.root() / "lang" / "sit" / "yue", "name Chinese (Cantonese)\n");
    const std::string added = data.fingerprint();
    EXPECT_NE(added, rewritten) << "a voice added";

    fs::remove(data.root() / "lang" / "sit" / "yue");
    EXPECT_NE(data.fingerprint(), added) << "a voice removed";

    EXPECT_NE(voiceDataFingerprint(data.root(), "1.52"), data.fingerprint()) << "another espeak-ng";
}

TEST(VoiceListCacheTest, ADamagedFileIsNoList)
{
    DataFolder data;
    const fs::path file = data.folder.path() / "espeak-voices";
    ASSERT_TRUE(writeVoiceList(file, data.fingerprint(), kVoices));
    const std::string whole = readText(file);
    // Everything before the first voice line, that is the header and the fingerprint, so each
    // damaged variant below keeps a valid head.
    const std::string head = whole.substr(0, whole.find("sit/"));
    const struct
    {
        const char* what;
        std::string content;
    } damaged[] = {
        {"cut in a line", whole.substr(0, whole.size() - 3)},
        {"empty", ""},
        {"another format", "marqeth espeak-ng voices 2" + whole.substr(whole.find('\n'))},
        {"no tab", head + "sit/cmn-Latn-pinyin Chinese\n"},
        {"no id", head + "\tChinese\n"},
        {"two tabs", head + "sit/cmn\tChinese\tMandarin\n"},
    };
    // Every variant must read as no list at all, not as a shorter one.
    for (const auto& [what, content] : damaged) {
        writeText(file, content);
        EXPECT_FALSE(readVoiceList(file, data.fingerprint())) << what;
    }
}

TEST(VoiceListCacheTest, NamesThatWouldNotReadBackAreNotKept)
{
    DataFolder data;
    const fs::path file = data.folder.path() / "espeak-voices";
    ASSERT_TRUE(writeVoiceList(file, data.fingerprint(), kVoices));
    for (const speech::VoiceToken& voice :
         std::vector<speech::VoiceToken>{{"gmw/en", "English\tGreat Britain"},
                                         {"gmw/en\n", "English"},
                                         {"", "English"},
                                         {"gmw/en", ""}}) {
        // Each token could not be read back once written: a tab or newline inside a field, an
        // empty id or an empty description. writeVoiceList must refuse it and leave the earlier
        // file readable and unchanged.
        EXPECT_FALSE(writeVoiceList(file, data.fingerprint(), {voice})) << voice.id;
        const auto kept = readVoiceList(file, data.fingerprint());
        ASSERT_TRUE(kept) << "the list kept before stays";
        EXPECT_TRUE(sameVoices(*kept, kVoices));
    }
}

} // namespace
} // namespace platform::espeak
