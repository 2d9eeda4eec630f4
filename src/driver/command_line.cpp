/*
 * Turns argv into a CommandLine in two stages: getopt_long first collects the options as flags,
 * then the flags together pick one action or an error, so their order does not matter. On an error
 * the action is still browse, so a caller has to look at the error first.
 */
#include "driver/command_line.h"

#include <getopt.h>

namespace bw {

namespace {

// Numbered from 256, past the range of a character, so these codes cannot clash with short options
// such as 'h'.
enum LongOnly { listOption = 256, jsonOption, forgetOption, dupesOption };

constexpr option longOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"list", no_argument, nullptr, listOption},
    {"json", no_argument, nullptr, jsonOption},
    {"forget", no_argument, nullptr, forgetOption},
    {"dupes", no_argument, nullptr, dupesOption},
    {"recursive", no_argument, nullptr, 'r'},
    {nullptr, 0, nullptr, 0},
};

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// getopt_long has stepped past a long option it refused; within a bundle of short ones only
// `optopt` tells which.
std::string refused(int code, int optopt, const char* arg) {
    std::string_view given = arg ? arg : "";
    // An unknown long option leaves optopt at 0, so the whole argument is quoted.
    if (code == '?' && optopt == 0) return "unknown option " + quoted(given);
    // A known one that was given a value: --list=x is reported as option '--list' takes no value.
    if (std::size_t eq = given.find('='); given.starts_with("--") && eq != std::string_view::npos)
        return "option " + quoted(given.substr(0, eq)) + " takes no value";
    std::string shortOption = std::string("-") + static_cast<char>(optopt);
    if (code == ':') return "option " + quoted(shortOption) + " needs a value";
    return "unknown option " + quoted(shortOption);
}

} // namespace

CommandLine parseCommandLine(int argc, char* const argv[]) {
    CommandLine line;
    bool help = false, version = false, list = false, json = false, forget = false,
         recursive = false, dupes = false;
    optind = 0; // a fresh scan, whatever an earlier one left
    // Silences getopt's own messages, since refused() words them.
    opterr = 0;
    for (;;) {
        // The leading colon makes a missing value come back as ':' instead of '?'.
        int code = getopt_long(argc, argv, ":hVr", longOptions, nullptr);
        if (code == -1) break;
        switch (code) {
        case 'h':
            help = true;
            break;
        case 'V':
            version = true;
            break;
        case listOption:
            list = true;
            break;
        case jsonOption:
            json = true;
            break;
        case forgetOption:
            forget = true;
            break;
        case dupesOption:
            dupes = true;
            break;
        case 'r':
            recursive = true;
            break;
        default:
            line.error = refused(code, optopt, optind > 0 ? argv[optind - 1] : nullptr);
            return line;
        }
    }
    // getopt_long has moved the operands behind the options, so the first is the directory and a
    // second is a fault.
    if (optind < argc) line.directory = argv[optind++];
    if (optind < argc) {
        line.error = "unexpected argument " + quoted(argv[optind]);
        return line;
    }
    // Help, then version, win over any clash: --help --forget --list shows the help. The clashes
    // are tested before the remaining actions.
    if (help)
        line.action = CommandLine::Action::help;
    else if (version)
        line.action = CommandLine::Action::version;
    else if (forget && (list || json))
        line.error = "--forget does not go with --list or --json";
    else if (forget && dupes)
        line.error = "--forget does not go with --dupes";
    else if (dupes && list)
        line.error = "--dupes does not go with --list";
    else if (recursive && !(list || json || dupes))
        line.error = "-r goes only with --list, --json or --dupes";
    else if (forget)
        line.action = CommandLine::Action::forget;
    else if (dupes)
        line.action = CommandLine::Action::dupes;
    else if (list || json)
        line.action = CommandLine::Action::list;
    // Set apart from the action, since --json shapes both a listing and --dupes; alone it means a
    // listing.
    if (json) line.form = ListForm::json;
    if (recursive) line.scope = ListScope::tree;
    return line;
}

} // namespace bw
