/*
 * Gives the player a callback that reads archive members within fixed limits.
 */
#include "driver/packed_playing.h"

#include "archives/archive_members.h"

namespace bw {

Player::MemberReader memberReaderFor(Os& os) {
    // os must outlive the returned reader.
    return [&os](const std::string& archive, const std::string& member,
                 const std::function<bool()>& cancelled) {
        return readMember(os, archive, member, moduleMemberLimit, lookBudget, cancelled);
    };
}

} // namespace bw
