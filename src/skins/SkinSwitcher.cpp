#include "skins/SkinSwitcher.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include <QString>

#include "app/FatalError.h"
#include "app/Files.h"
#include "app/Logging.h"
#include "skins/BuiltinData.h"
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

// The loader maps segments beyond the end of a truncated file and dies of SIGBUS when it touches
// them, so a file that cannot hold what its headers promise is refused before it is loaded.
bool isWholeSharedObject(const std::filesystem::path& path, std::string& reason)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || !std::filesystem::is_regular_file(path, error)) {
        reason = "not a readable regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::string_view(reinterpret_cast<const char*>(header.e_ident), SELFMAG) != ELFMAG ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_type != ET_DYN || header.e_machine != EM_X86_64 ||
        header.e_phentsize != sizeof(Elf64_Phdr)) {
        reason = "not a 64-bit x86-64 ELF shared object";
        return false;
    }
    if (header.e_phoff > size || header.e_phnum * sizeof(Elf64_Phdr) > size - header.e_phoff) {
        reason = "the file is cut short";
        return false;
    }
    in.seekg(std::streamoff(header.e_phoff));
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment) ||
            (segment.p_type == PT_LOAD &&
             (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))) {
            reason = "the file is cut short";
            return false;
        }
    }
    return true;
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
    if (!S_ISREG(st.st_mode) || std::size_t(st.st_size) != skinEngineLibrary().size())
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

AttachFunction attachFunction()
{
    if (g_engine.attach)
        return g_engine.attach;

    const std::filesystem::path path = app::runPath(kEngineFileName);
    std::string reason = deploymentProblem();
    void* module = nullptr;
    const Found found = whatIsDeployed(path);
    if (found == Found::OurEngine && isWholeSharedObject(path, reason)) {
        module = dlopen(path.c_str(), kOpenFlags);
        if (!module)
            reason = lastLoaderError();
    } else if (reason.empty()) {
        reason =
            found == Found::Nothing ? "the file is missing" : "the file is not the program's own skin engine";
    }
    // A foreign file that could not be replaced is not passed over for a library of that name found
    // elsewhere: the user must see that it stands there.
    if (!module && found != Found::SomethingElse) {
        qCDebug(lcSkins).noquote() << QStringLiteral("the skin engine %1 cannot be loaded (%2); trying the "
                                                     "system's library path")
                                          .arg(QString::fromStdString(path.string()),
                                               QString::fromLocal8Bit(reason.c_str()));
        module = dlopen(kEngineFileName, kOpenFlags);
    }
    if (module) {
        dlerror();
        if (auto* function = reinterpret_cast<AttachFunction>(dlsym(module, "SkinH_AttachRes"))) {
            g_engine = {module, function};
            return function;
        }
        reason = lastLoaderError();
        dlclose(module);
    }
    app::fatalError(QStringLiteral("The skin engine library %1 could not be loaded:\n%2\n\n%3")
                        .arg(QString::fromStdString(path.string()), QString::fromLocal8Bit(reason.c_str()),
                             QStringLiteral("Marqeth cannot run without it and ends now.")));
}

} // namespace

void deploySkinEngine()
{
    const std::filesystem::path path = app::runPath(kEngineFileName);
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
    if (app::writeFile(path, app::ByteBlock(reinterpret_cast<const char*>(library.data()), library.size()))) {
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
