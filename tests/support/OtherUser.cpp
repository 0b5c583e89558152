/*
 * Finds the nobody account's user and group ids and drops a process to them permanently.
 */
#include "OtherUser.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace testsupport {

std::optional<UserIds> nobodyUser()
{
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return std::nullopt;
    return UserIds{nobody->pw_uid, nobody->pw_gid};
}

bool becomeUser(const UserIds& user)
{
    // Groups and the gid are dropped first, because once the uid is given up, setgroups and
    // setresgid would be refused.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(user.gid, user.gid, user.gid) == 0 &&
           ::setresuid(user.uid, user.uid, user.uid) == 0;
}

} // namespace testsupport
