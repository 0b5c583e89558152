/*
 * Tests systemLibraryTable, which opens a shared library by file name and lets a callback fill a
 * table of function pointers through SystemLibrary::resolve. Each test collects the reported
 * reasons in a vector, so it can count how often a failure is reported. The same lambda is called
 * twice to show what is expected on a second use: the same table pointer when every entry
 * resolved, and null again with no second reason when one did not.
 */
#include "platform/SystemLibrary.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace platform {
namespace {

// Each entry takes its type from the C library's own declaration, so it has the exact type of the
// function it is resolved to.
struct MathTable
{
    decltype(&::cos) cos = nullptr;
    decltype(&::sqrt) sqrt = nullptr;
};

struct TableWithAMissingFunction
{
    decltype(&::cos) cos = nullptr;
    // Resolved below to a name libm does not export, so this entry cannot be filled and the whole
    // table must be refused.
    void (*absent)() = nullptr;
};

TEST(SystemLibrary, AFullTableCallsIntoTheLibraryAndReportsNothing)
{
    std::vector<std::string> reasons;
    auto table = [&] {
        return systemLibraryTable<MathTable>(
            "libm.so.6",
            [](SystemLibrary& library, MathTable& table) {
                library.resolve(table.cos, "cos");
                library.resolve(table.sqrt, "sqrt");
            },
            [&](const std::string& reason) { reasons.push_back(reason); });
    };
    const MathTable* math = table();
    ASSERT_NE(math, nullptr);
    EXPECT_EQ(math->cos(0.0), 1.0);
    EXPECT_EQ(math->sqrt(16.0), 4.0);
    EXPECT_EQ(table(), math) << "the library is opened once";
    EXPECT_TRUE(reasons.empty());
}

// A table with a null entry must never be handed out: its first call would crash far from here.
TEST(SystemLibrary, AMissingFunctionOrLibraryGivesNoTableAndItsReasonOnce)
{
    std::vector<std::string> reasons;
    auto lacking = [&] {
        return systemLibraryTable<TableWithAMissingFunction>(
            "libm.so.6",
            [](SystemLibrary& library, TableWithAMissingFunction& table) {
                library.resolve(table.cos, "cos");
                library.resolve(table.absent, "marqeth_no_such_function");
            },
            [&](const std::string& reason) { reasons.push_back(reason); });
    };
    EXPECT_EQ(lacking(), nullptr);
    EXPECT_EQ(lacking(), nullptr);
    ASSERT_EQ(reasons.size(), 1u) << "the reason is given once, not at every use";
    // The reason names the missing symbol, not the library, in exactly this wording.
    EXPECT_EQ(reasons[0], "it lacks marqeth_no_such_function");

    reasons.clear();
    // A library file that does not exist. The single reason must mention its file name.
    const MathTable* absent = systemLibraryTable<MathTable>(
        "libmarqeth-absent.so.0",
        [](SystemLibrary& library, MathTable& table) { library.resolve(table.cos, "cos"); },
        [&](const std::string& reason) { reasons.push_back(reason); });
    EXPECT_EQ(absent, nullptr);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find("libmarqeth-absent.so.0"), std::string::npos) << reasons[0];
}

} // namespace
} // namespace platform
