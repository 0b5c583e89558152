// The installed layout as a build without tests compiles it, the package's program among them:
// whatever the environment says, "installed" is where the build put the program, so no variable
// can make another folder's copy take the installed program's place (and, for root, write there).
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/RunDirectoryRule.h"

namespace fs = std::filesystem;

namespace {

TEST(ReleaseLayout, TheTestPrefixVariableChangesNothing)
{
    ::unsetenv("MARQETH_TEST_INSTALL_PREFIX");
    const app::InstallLayout built = app::installLayout();
    ::setenv("MARQETH_TEST_INSTALL_PREFIX", "/tmp/staging/usr", 1);
    const app::InstallLayout withVariable = app::installLayout();
    ::unsetenv("MARQETH_TEST_INSTALL_PREFIX");
    EXPECT_EQ(withVariable.prefix, built.prefix);
    EXPECT_EQ(withVariable.bin, built.bin);
    EXPECT_EQ(withVariable.privateLibraries, built.privateLibraries);
    EXPECT_EQ(built.prefix, fs::path(MARQETH_INSTALL_PREFIX));
}

} // namespace
