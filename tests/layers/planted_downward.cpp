// Built as a part of platform: what platform may use, so that the planted call up fails for
// its include alone.
#include "model/keys.h"
#include "platform/os.h"

bool plantedCallDown() {
    return bw::key::altP != 0;
}
