// Loads like any library but exports no SkinH_AttachRes. Loading it runs its constructor, which
// leaves a mark where SKINS_TEST_RAN_MARK points: proof that foreign code ran.
#include <cstdio>
#include <cstdlib>

extern "C" int skinsTestSomethingElse()
{
    return 7;
}

__attribute__((constructor)) static void leaveAMark()
{
    if (const char* mark = std::getenv("SKINS_TEST_RAN_MARK"))
        if (std::FILE* file = std::fopen(mark, "w"))
            std::fclose(file);
}
