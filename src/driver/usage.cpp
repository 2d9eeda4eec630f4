/*
 * Builds the help and version texts as strings and leaves the printing to the caller. The help is
 * fixed text followed by the settings places, each looked up through the Os until one exists, so
 * its end depends on the machine it runs on. The version text joins versions fixed at build time,
 * taken from headers that may be absent, with what the library functions report at run time.
 */
#include "driver/usage.h"

#include "libraries/alsa_library.h"
#include "libraries/archive_library.h"
#include "libraries/openmpt_library.h"
#include "platform/curses/curses_version.h"
#include "settings/settings_places.h"

#if __has_include(<libopenmpt/libopenmpt_version.h>)
#include <libopenmpt/libopenmpt_version.h>
#endif
#if __has_include(<alsa/version.h>)
#include <alsa/version.h>
#endif

namespace bw {

std::string helpText(Os& os) {
    std::string text = "Usage: blurbwright [DIR]\n"
                       "       blurbwright --list [--json] [-r] [DIR]\n"
                       "       blurbwright --dupes [--json] [-r] [DIR]\n"
                       "       blurbwright --forget [DIR]\n"
                       "Describe the tracker modules of DIR (the current directory by default)\n"
                       "in FILE_ID.DIZ files and pack each module with its description.\n"
                       "\n"
                       "      --list       print one tab-separated line per module and exit\n"
                       "      --json       print the list as one JSON object per line\n"
                       "  -r, --recursive  list DIR and every directory below it, depth first,\n"
                       "                   each name the path from DIR; links to directories\n"
                       "                   are not followed\n"
                       "      --dupes      print the groups of files that hold the same module:\n"
                       "                   the same file (a packed module by its member) or the\n"
                       "                   same music once titles and names are blanked; one\n"
                       "                   line a file (GROUP SAME NAME MEMBER KIND SIZE TITLE),\n"
                       "                   a blank line between groups; nothing is deleted\n"
                       "      --forget     forget the descriptions kept for DIR and exit\n"
                       "  -h, --help       print this help and exit\n"
                       "  -V, --version    print the version and exit\n"
                       "      --           end the options (before a DIR that begins with -)\n"
                       "\n"
                       "Settings: the first BLURBWRT.CFG found of\n";
    // Both the place found and the flag that one was found: empty until the first hit.
    std::string inUse;
    for (const auto& place : settingsPlaces(os)) {
        text += "  " + place;
        // Once a place is found the later ones are listed without being looked up. If the second
        // and third both exist, only the second is marked.
        if (inUse.empty() && os.fileExists(place)) {
            inUse = place;
            text += "  (in use)";
        }
        text += "\n";
    }
    std::string own = ownSettingsDirectory(os);
    // The hint is left out when no settings file was found or when the one in use already lies in
    // the user's own directory. The paths are compared as text, so both functions must spell that
    // directory alike.
    if (!inUse.empty() && !own.empty() && !inUse.starts_with(own))
        text += "For settings of your own, copy the one in use into " + own + "\n";
    text += "The keys and exit codes: man blurbwright\n";
    return text;
}

std::string versionText() {
    std::string text = "Blurbwright 1.1b\nBuilt with " + cursesVersion();
#ifdef OPENMPT_API_VERSION_STRING
    // The macro is a string literal that the compiler joins to the one before it, so this names
    // the headers of the build, not the library loaded at run time. Without the header the part is
    // left out.
    text += ", libopenmpt " OPENMPT_API_VERSION_STRING;
#endif
#ifdef SND_LIB_VERSION_STR
    text += ", ALSA " SND_LIB_VERSION_STR;
#endif
    // The libraries loaded when needed, loaded here to say which are there.
    return text + "\nLoaded when needed: " + openmptLibraryText() + ", " + archiveLibraryText() +
           ", " + alsaLibraryText() + "\n";
}

} // namespace bw
