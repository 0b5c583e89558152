#include "skins/SkinSwitcher.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include <QString>

#include "app/FatalError.h"
#include "app/Files.h"
#include "app/Logging.h"
#include "app/RunDirectoryRule.h"
#include "app/TrustedPlaces.h"
#include "skins/BuiltinData.h"
#include "skins/EngineLoader.h"
#include "skins/SkinCatalog.h"

namespace skins {

namespace {

using AttachFunction = std::int32_t (*)(const unsigned char* skin, std::int32_t length, const char* key,
                                        std::int32_t, std::int32_t, std::int32_t);

struct LoadedEngine
{
    void* module = nullptr;
    AttachFunction attach = nullptr;
};

LoadedEngine g_engine;

std::string lastLoaderError()
{
    const char* message = dlerror();
    return message ? message : "unknown reason";
}

// RTLD_NODELETE: Qt keeps the engine's style and palette after the engine is unloaded at
// shut-down; its pages stay mapped so that nothing Qt still holds can point into a hole.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;

/** Why the last deployment could not put our engine in place; empty when it did or had no need to. */
std::string& deploymentProblem()
{
    static std::string problem;
    return problem;
}

bool isCarriedEngine(const app::ByteBlock& bytes)
{
    const auto carried = skinEngineLibrary();
    return bytes.size() == carried.size() && std::memcmp(bytes.data(), carried.data(), carried.size()) == 0;
}

enum class Found
{
    Nothing,
    OurEngine,
    SomethingElse
};

/** The file last found to hold our engine; any change to it (a new inode, a write, a chmod) shows. */
struct VerifiedFile
{
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified = {};
    timespec changed = {};

    bool operator==(const VerifiedFile& other) const
    {
        return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
               changed.tv_nsec == other.changed.tv_nsec;
    }
};

std::optional<VerifiedFile>& lastVerified()
{
    static std::optional<VerifiedFile> file;
    return file;
}

// Size first: a file of another size is not ours and is never read. A FIFO or device of that name
// is neither opened nor read. A file verified before and untouched since is not read again, so a
// click on a skin costs no reading.
Found whatIsDeployed(const std::filesystem::path& path)
{
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? Found::Nothing : Found::SomethingElse;
    // the loader refuses what others could patch once it is mapped; such a file is replaced
    if (!S_ISREG(st.st_mode) || std::size_t(st.st_size) != skinEngineLibrary().size() ||
        !app::isTrustedOwner(st.st_uid) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Found::SomethingElse;
    const VerifiedFile identity{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
    if (lastVerified() == identity)
        return Found::OurEngine;
    const app::FileRead read = app::readRegularFile(path, skinEngineLibrary().size());
    if (read.status != app::ReadStatus::Read || !isCarriedEngine(read.content))
        return Found::SomethingElse;
    lastVerified() = identity;
    return Found::OurEngine;
}

// Tried when the copy in the run directory is missing or cannot be mapped (a home mounted noexec):
// the installed program's own copy, by the absolute path fixed at build time. A copied program has
// none: a search beside wherever it was copied to would find whatever others put there.
skins::LoadedLibrary loadInstalledEngine(const skins::LoadedLibrary& first)
{
    const std::filesystem::path folder = app::installedPrivateLibraries();
    if (folder.empty() || first.outcome == LoadedLibrary::Outcome::Refused)
        return first;
    qCDebug(lcSkins).noquote() << QStringLiteral(
                                      "the skin engine in the run directory cannot be loaded (%1); "
                                      "trying the installed one in %2")
                                      .arg(QString::fromLocal8Bit(first.failure.c_str()),
                                           QString::fromStdString(folder.string()));
    // the installed copy is the package's, as trusted as the program itself; its bytes may differ
    // from the carried ones only by what packaging strips
    return loadVerifiedLibrary(folder / kEngineFileName, {}, kOpenFlags);
}

AttachFunction attachFunction()
{
    if (g_engine.attach)
        return g_engine.attach;

    const std::filesystem::path path = app::runPath(app::GbkText::fromBytes(kEngineFileName));
    LoadedLibrary loaded = loadVerifiedLibrary(path, skinEngineLibrary(), kOpenFlags);
    // A foreign file that could not be replaced is not passed over for a library of that name found
    // elsewhere: the user must see that it stands there.
    std::string reason = deploymentProblem().empty() ? loaded.failure : deploymentProblem();
    if (!loaded.module)
        loaded = loadInstalledEngine(loaded);
    if (loaded.module) {
        dlerror();
        if (auto* function = reinterpret_cast<AttachFunction>(dlsym(loaded.module, "SkinH_AttachRes"))) {
            g_engine = {loaded.module, function};
            return function;
        }
        reason = lastLoaderError();
        dlclose(loaded.module);
    }
    app::fatalError(QStringLiteral("The skin engine library %1 could not be loaded:\n%2\n\n%3")
                        .arg(QString::fromStdString(path.string()), QString::fromLocal8Bit(reason.c_str()),
                             QStringLiteral("Marqeth cannot run without it and ends now.")));
}

} // namespace

void deploySkinEngine()
{
    const std::filesystem::path path = app::runPath(app::GbkText::fromBytes(kEngineFileName));
    const Found found = whatIsDeployed(path);
    if (found == Found::OurEngine) {
        deploymentProblem().clear();
        return;
    }
    errno = 0;
    if (found == Found::SomethingElse) {
        qCInfo(lcSkins) << path.c_str() << "is not the program's own skin engine; replacing it";
        // Removed rather than written over: a read-only file would refuse the write, and a link
        // would be written through to wherever it points. A folder of that name is left alone.
        struct stat st = {};
        if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            ::unlink(path.c_str());
    }
    const std::span<const unsigned char> library = skinEngineLibrary();
    struct stat remaining = {};
    // Only ever written as a new file: rewriting one in place (where the folder forbids a rename)
    // would change the pages of every process that has it mapped. The loader's descriptor check
    // refuses what stays in the way. Never writable by others, whatever the umask.
    const bool inTheWay = found == Found::SomethingElse && ::lstat(path.c_str(), &remaining) == 0;
    if (!inTheWay &&
        app::writeFile(path, app::ByteBlock(reinterpret_cast<const char*>(library.data()), library.size()),
                       app::FileAccess::OwnerWrites)) {
        app::setFileAttributes(path, 2);
        deploymentProblem().clear();
        return;
    }
    const int writeError = errno;
    deploymentProblem() =
        found == Found::SomethingElse
            ? "a file that is not the program's own skin engine stands there and cannot be replaced"
            : "the library cannot be written";
    if (writeError != 0)
        deploymentProblem() += std::string(": ") + std::strerror(writeError);
    qCInfo(lcSkins) << path.c_str() << ":" << deploymentProblem().c_str();
}

void applySkin(std::int32_t skinNumber)
{
    deploySkinEngine();
    const std::span<const unsigned char> builtin = builtinSkin(skinNumber);
    // the engine gets a copy that lives only for the call
    const std::vector<unsigned char> copy(builtin.begin(), builtin.end());
    attachFunction()(copy.empty() ? nullptr : copy.data(), std::int32_t(copy.size()), "", 0, 0, 0);
}

void unloadSkinEngine()
{
    if (!g_engine.module)
        return;
    dlclose(g_engine.module);
    g_engine = {};
}

} // namespace skins
