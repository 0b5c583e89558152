// Loads like any library but exports no SkinH_AttachRes.
extern "C" int skinsTestSomethingElse()
{
    return 7;
}
