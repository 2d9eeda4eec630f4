#pragma once

#include <optional>
#include <string_view>

#include "platform/stroke.h"

namespace bw {

// A whole mouse report, in xterm's SGR form (CSI < button ; column ; row M) or the X10 form (CSI
// M and three bytes): a press of the first button or a wheel step; nothing for any other.
std::optional<MouseReport> mouseReportOf(std::string_view sequence);

} // namespace bw
