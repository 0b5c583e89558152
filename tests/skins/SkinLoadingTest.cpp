// Loading the engine: whatever stands in the run directory under the engine's name is used as it
// is, and anything that is not a usable engine ends the process with the fatal error, never a crash.

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>

#include "app/Files.h"
#include "skins/BuiltinData.h"
#include "skins/SkinCatalog.h"
#include "skins/SkinSwitcher.h"

namespace fs = std::filesystem;

namespace {

class SkinLoading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "skins-loading-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_directory = pattern;
        app::setRunDirectoryForTesting(m_directory);
    }
    void TearDown() override { fs::remove_all(m_directory); }

    fs::path enginePath() const { return m_directory / skins::kEngineFileName; }

    void writeEngineFile(const std::string& content) const
    {
        std::ofstream(enginePath(), std::ios::binary | std::ios::trunc) << content;
    }

    fs::path m_directory;
};

std::string carriedEngine()
{
    const auto library = skins::skinEngineLibrary();
    return {reinterpret_cast<const char*>(library.data()), library.size()};
}

std::string fileContent(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where the last loadable segment of the carried engine ends in the file.
std::size_t lastSegmentEnd()
{
    const std::string engine = carriedEngine();
    Elf64_Ehdr header;
    std::memcpy(&header, engine.data(), sizeof header);
    std::size_t end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, engine.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD)
            end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

TEST_F(SkinLoading, AnythingButAnEngineUnderItsNameIsFatal)
{
    const struct
    {
        const char* what;
        std::string content;
    } cases[] = {
        {"a text file", "this is no library\n"},
        {"an empty file", ""},
        {"the engine cut inside its headers", carriedEngine().substr(0, 40)},
        {"the engine cut after its first page", carriedEngine().substr(0, 4096)},
        {"the engine cut one byte short of its last segment",
         carriedEngine().substr(0, lastSegmentEnd() - 1)},
        {"a library without SkinH_AttachRes", fileContent(NOT_AN_ENGINE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeEngineFile(c.content);
        EXPECT_EXIT(skins::applySkin(23), ::testing::ExitedWithCode(1),
                    "skin engine library .*SkinH_EL\\.dll could not be loaded");
        // nothing is rewritten over what was there
        EXPECT_EQ(fileContent(enginePath()), c.content);
    }
}

TEST_F(SkinLoading, ADirectoryUnderItsNameIsFatalAndStaysADirectory)
{
    fs::create_directory(enginePath());
    EXPECT_EXIT(skins::applySkin(1), ::testing::ExitedWithCode(1), "SkinH_EL\\.dll");
    EXPECT_TRUE(fs::is_directory(enginePath()));
}

TEST_F(SkinLoading, TheCarriedEngineLoadsWithoutAWindowSystem)
{
    // no QApplication here: the engine declines the skin, and the program carries on
    EXPECT_EXIT(
        {
            skins::applySkin(23);
            skins::applySkin(0);
            skins::unloadSkinEngine();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fileContent(enginePath()), carriedEngine());
}

} // namespace
