#include "browser/key_wait.h"

#include "browser/panels.h"
#include "browser/playing_status.h"
#include "platform/console_layer.h"
#include "program/playing_control.h"

namespace bw {

namespace {

// How often the wait looks at the player while it plays.
constexpr int lookMs = 250;
// How often a save that waits for another Blurbwright's lock is tried again.
constexpr int retryMs = 200;

} // namespace

KeyCode readKeyWhilePlaying(Program& p) {
    for (;;) {
        followCursor(p);
        bool changing = refreshPlayingStatus(p);
        drawPlayingStatus(p);
        if (auto retry = p.retryKeptSave; retry && !p.console.keyWithin(retryMs)) {
            retry(p);
            drawRealName(p);
            continue;
        }
        if (changing && !p.console.keyWithin(lookMs)) continue;
        KeyCode k = readKeyCode(p.console);
        // Taken here, so that it means the same in both modes and never reaches a field.
        if (k != key::altP) return k;
        togglePlaying(p);
    }
}

} // namespace bw
