// Built as a part of platform: a call up to the kind table of formats, which platform must not
// be able to make.
#include "formats/module_kind.h"

bool plantedCallUp() {
    return bw::findKind("MOD") != nullptr;
}
