#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace app {

/**
 * Whose folders, files and links the program uses: those of the user it runs as and root's, nobody
 * else's. Another user who owns something the program reads can make it run that user's settings,
 * programs or code; one who owns a link it writes through can make it overwrite any file.
 */
bool isTrustedOwner(uid_t owner);

/**
 * Why the folder cannot hold the program's files, in Chinese, naming the folder, the reason and the
 * command that mends it; empty when it is a real directory (not a link), owned by a trusted owner,
 * that neither its group nor others may write. A folder that does not exist gives its system reason.
 */
std::string folderDistrust(const std::filesystem::path& folder);

/**
 * Whether the entry at the path may be followed: every link on the way to what it names (the last
 * component and, link after link, what it points to) is owned by a trusted owner, as the kernel's
 * protected_symlinks rule asks in shared folders, here for every folder and for root too. True for
 * a plain entry and for a missing one; the owner of what is finally named is the caller's to check
 * on the descriptor it opens.
 */
bool linksAreTrusted(const std::filesystem::path& path);

} // namespace app
