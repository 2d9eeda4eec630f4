/*
 * Renders a module through libopenmpt into interleaved 16-bit stereo and compares two such
 * buffers, with a failure that names the first sample out of tolerance.
 */
#include "support/render_check.h"

#include <cstdlib>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

namespace bw::test {

std::vector<int16_t> referenceRender(const std::string& module, int rate, std::size_t frames) {
    std::ostringstream log;
    openmpt::module m(module.data(), module.size(), log);
    // Two values a frame: 480 frames need 960. The resize at the end drops what a module that ends
    // early left unfilled.
    std::vector<int16_t> out(2 * frames);
    std::size_t done = 0;
    while (done < frames) {
        std::size_t n = m.read_interleaved_stereo(rate, frames - done, out.data() + 2 * done);
        // Zero frames means the module has ended; without the break a short module would keep this
        // loop going forever.
        if (n == 0) break;
        done += n;
    }
    out.resize(2 * done);
    return out;
}

::testing::AssertionResult sameRender(const std::vector<int16_t>& got,
                                      const std::vector<int16_t>& expected) {
    if (got.size() != expected.size())
        return ::testing::AssertionFailure()
               << got.size() << " samples where the render has " << expected.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (std::abs(got[i] - expected[i]) > 2)
            return ::testing::AssertionFailure()
                   << "sample " << i << " is " << got[i] << " where the render has " << expected[i];
    return ::testing::AssertionSuccess();
}

} // namespace bw::test
