#pragma once

#include <optional>
#include <sys/types.h>

namespace testsupport {

struct UserIds
{
    uid_t uid = 0;
    gid_t gid = 0;
};

/** The unprivileged user nobody and its group; nothing when the system has no such user. */
std::optional<UserIds> nobodyUser();

/** In a child process: becomes the user for good, with no supplementary groups. False when it could not. */
bool becomeUser(const UserIds& user);

} // namespace testsupport
