#pragma once

#include "platform/os.h"
#include "player/player.h"

namespace bw {

// How the player reads a packed module's member: whole, into memory, up to the module limit.
Player::MemberReader memberReaderFor(Os& os);

} // namespace bw
