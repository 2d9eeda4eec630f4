/*
 * Builds the fixed list of small modules that the demo directory, the screenshot and the fuzz
 * seeds are made of. Each entry ties a file name to a maker from module_makers.h and to the Song
 * for that maker, and no module bytes exist until a caller runs file.make(file.song). The list is
 * built anew on every call and belongs to the caller, so there is no shared state and no order of
 * calls to keep.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "module_makers.h"

namespace bw::tools {

// One file of the demo directory.
struct DemoFile {
    // Has to be unique: forEachModuleSeed builds its seed names from it, and a second entry of the
    // same name would overwrite the first one's files.
    const char* name;
    std::function<std::string(const Song&)> make;
    // Filled by position, so the entries depend on the field order of Song: Nebula Drift spells
    // out 64 rows and 512 sample bytes to reach the instruments and the message behind them.
    Song song;
};

inline std::vector<DemoFile> demoFiles() {
    return {
        {"harbour.mod",
         makeMod,
         {"Neon Harbour",
          {"kick drum 1", "snare tight", "hihat closed", "bass pluck", "pad warm", "lead saw", "",
           "composed by a.k. 1994", "greets to the harbour crew"},
          4}},
        {"chrome.mod",
         makeMod,
         {"Chrome Gardens",
          {"909 kick", "clap roomy", "acid line", "string ensemble", "vocal oh", "noise riser"},
          6}},
        {"lowtide.mod",
         makeMod,
         {"Lowtide Express",
          {"brush snare", "upright bass", "rhodes chord", "muted trumpet", "ride cymbal",
           "crowd ambience", "train whistle", "tape hiss"},
          8}},
        {"drift.s3m",
         makeS3m,
         {"Drift Compiler",
          {"bd: deep 808", "sd: gated", "hh: open/closed", "bass: reese", "pad: glassy choir",
           "arp: square 25%", "fx: downlifter", "made with scream tracker 3"},
          8}},
        {"amber.stm",
         makeStm,
         {"Amber Relay", {"kick.smp", "snare.smp", "hats.smp", "bass.smp", "piano.smp"}, 4}},
        {"glass.669",
         make669,
         {"Glass Tidewater", {"marimba", "glass harp", "sub bass", "shaker", "bell tree"}, 8}},
        {"quartz.mtm",
         makeMtm,
         {"Quartz Lantern",
          {"flute breathy", "harp pluck", "cello long", "timpani", "choir aah", "triangle"},
          6}},
        {"velvet.xm",
         makeXm,
         {"Velvet Circuit",
          {"lead: supersaw", "bass: fm growl", "", "drums: kit 1", "pad: velvet strings",
           "fx: vinyl crackle", "vox: chopped"},
          12,
          2}},
        {"paper.ult",
         makeUlt,
         {"Paper Satellites", {"orbit drone", "tin can snare", "radio static", "morse beep"}, 4}},
        {"lights.far", makeFar, {"Harbour Lights", {}, 5}},
        {"nebula.it",
         makeIt,
         {"Nebula Drift",
          {"kick: round 909", "snare: tape", "hats: shuffled", "bass: sub sine", "pad: choir",
           "lead: detuned saw"},
          12,
          4,
          64,
          512,
          {"Drums", "Sub Bass", "Choir Pad", "Saw Lead"},
          "Nebula Drift\r\rwritten on a rainy sunday in impulse tracker 2.14, for the harbour "
          "crew\rgreets: a.k., zeblin, the tidewater gang"}},
    };
}

} // namespace bw::tools
