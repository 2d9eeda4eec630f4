#pragma once

#include "driver/program.h"

namespace bw {

std::string moduleFileName(const SongRecord& record);
void probeModuleHeader(Program& p, SongRecord& record);

} // namespace bw
