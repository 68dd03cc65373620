/*
 * Turns an argument list into run settings and an output sink, then prints the version or runs one
 * conversion. The arguments are read strictly from left to right, so an option can affect only the
 * ones after it: debug echoes need an earlier -d, and they go to whichever sink is current at that
 * moment. A run that has to stop early throws ProgramEnd from anywhere below run_tabcmd, which
 * turns it into the return value. Checks that depend on several options wait until the last
 * argument has been read.
 */
#include "command_line.h"

#include <cctype>

#include "engine/profile.h"
#include "engine/run.h"
#include "engine/text_format.h"
#include "long_options.h"

namespace fretloom::cli {

namespace {

// Goes to the current sink: "-d -n out" puts the debug line on standard output, "-n out -d" puts
// it in the file.
void echo(CommandLine& line, const std::string& text) {
    line.output_file->write(text.data(), text.size());
}

}  // namespace

// A null or empty message prints nothing but still ends the program with 255; the usage paths rely
// on this, having already printed their text.
void ConsoleFrontend::end_error(const char* message) {
    if (message && *message) {
        std::fprintf(out_, "ERROR: %s\n", message);
        // When standard output itself is what failed (a full disk), the message would be
        // lost there too: say it on standard error as well.
        if (std::fflush(out_) != 0 || std::ferror(out_))
            std::fprintf(stderr, "ERROR: %s\n", message);
    }
    std::fflush(out_);
    // Throwing rather than calling exit lets run_tabcmd return normally, so its locals, the output
    // sink among them, are destroyed.
    throw ProgramEnd{255};
}

// Flushes first so that pending output is visible before the program blocks. It reads through the
// newline, so extra characters typed on the line do not answer the next wait, and end of input
// also ends the wait.
void ConsoleFrontend::wait_for_line() {
    std::fflush(out_);
    for (int c = std::fgetc(in_); c != EOF && c != '\n'; c = std::fgetc(in_)) {
    }
}

// Reports no errors: it stops at the first character that is not a digit, so "12x" gives 12 and
// "x" gives 0. Callers check the range themselves.
int16_t parse_number(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Unsigned 16-bit arithmetic makes a long number wrap instead of overflowing a signed type:
    // 40000 comes back as -25536.
    uint16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
    // Negates within 16 bits: for "-5", 0 - 5 becomes 65531, which reads as -5 once signed.
    if (negative) value = static_cast<uint16_t>(0u - value);
    return static_cast<int16_t>(value);
}

void wait_for_return(ConsoleFrontend& console) {
    std::fputs("\n Press return to continue: ", console.out());
    // The prompt ends without a newline, so a line-buffered stream would hold it back while the
    // program waits.
    std::fflush(console.out());
    std::fgetc(console.in());
    std::fputs("\n", console.out());
}

namespace {

// The documented usage text; --help gives it without the pause, followed by the long options.
void write_usage(ConsoleFrontend& console, const char* program_name, bool pause) {
    std::FILE* out = console.out();
    std::fprintf(out, "\nUsage: %s with flags:\n", program_name);
    static const char* const before_pause[] = {
        "     -p -a -d -f -o -s -l -h -r -v \n",
        "     -n <file> -c <#> -t <#> -g <#> <MIDI file>\n",
        "\nWhere:\n\n",
        "-p        Suppress tab printing, used with a,d options\n",
        "-w        Wait for RETURN before printing next line of TAB\n",
        "-a        Suggest appropriate '-t' values by analyzing music\n",
        "-d        Turn debug on\n",
        "-f        Force fit notes onto the fretboard\n",
        "-o        Override some errors detected\n",
        "-s        Show special parameters line\n",
        "-l        Show channel line\n",
        "-h        Show chords line\n",
        "-r        Show raw track only, no track header information\n",
        "-v        Show program version information\n",
        "-n <file> redirect output to <file>\n",
        "-c <#>    Adjust <#> of TAB notes per line\n",
        "-t <#>    Transpose notes by <#> frets\n",
    };
    for (const char* text : before_pause) std::fputs(text, out);
    // The list is split in two so that the pause falls just before the tunings.
    if (pause) wait_for_return(console);
    static const char* const after_pause[] = {
        "-g <#>    Alternate guitar tunings (low to high):\n",
        "           0. E A D G B E (Standard)\n",
        "           1. D A D G B E (Drop D)\n",
        "           2. D G D G B D (Open G)\n",
        "           3. D A D G A D (D Modal)\n",
    };
    for (const char* text : after_pause) std::fputs(text, out);
}

// --help and --version end the program at once, with status 0.
[[noreturn]] void end_with_answer(ConsoleFrontend& console, const char* program_name,
                                  LongOption::Outcome outcome) {
    if (outcome == LongOption::Outcome::help) {
        write_usage(console, program_name, false);
        std::fputs(long_options_help(), console.out());
    } else {
        std::fputs("tabcmd (FRETLOOM) " FRETLOOM_VERSION "\n", console.out());
    }
    std::fflush(console.out());
    // Arguments after --help or --version are never looked at, while an error in an earlier one
    // has already ended the program.
    throw ProgramEnd{0};
}

}  // namespace

void print_usage(ConsoleFrontend& console, const char* program_name) {
    write_usage(console, program_name, true);
}

// A return value means success, since failures leave by exception. A flag is judged by its first
// letter alone, so "-af" is just -a, and a value must be the next argument. If several file names
// are given, the last one counts.
int16_t parse_options(int argc, char** argv, CommandLine& line, ConsoleFrontend& console) {
    const char* program_name = argc > 0 && argv[0] ? argv[0] : "tabcmd";
    // Does not return, because end_error throws; the code after its calls depends on that, as in
    // the check for a missing value.
    auto usage_and_end = [&](const char* message) {
        print_usage(console, program_name);
        console.end_error(message);
    };
    if (argc < 2) usage_and_end("");

    RunSettings& s = line.settings;
    std::vector<std::string> long_options_given;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') {
            line.midi_filename = arg;
            line.provided_file = 1;
            continue;
        }
        // Must come before the short flags, which would take the second dash for an unknown
        // letter.
        if (arg[1] == '-') {
            LongOption option = apply_long_option(arg, s);
            long_options_given.push_back(option.name);
            switch (option.outcome) {
            case LongOption::Outcome::applied: break;
            case LongOption::Outcome::help:
            case LongOption::Outcome::version:
                end_with_answer(console, program_name, option.outcome);
            case LongOption::Outcome::unknown: usage_and_end(""); break;
            case LongOption::Outcome::bad: console.end_error(option.error.c_str()); break;
            }
            continue;
        }
        char flag = arg[1];
        if (flag >= 'A' && flag <= 'Z') flag = static_cast<char>(flag - 'A' + 'a');
        const bool takes_value = flag == 'c' || flag == 'g' || flag == 'n' || flag == 't';
        const char* value = nullptr;
        if (takes_value) {
            if (i + 1 >= argc) usage_and_end("");
            // Taken whatever it looks like, so "-t -5" transposes down by 5 instead of reading -5
            // as a flag.
            value = argv[++i];
        }
        switch (flag) {
        case 'a': s.adjust = 1; break;
        case 'c':
            s.tab_line_count = parse_number(value);
            // Echoed before the range checks, so debug output also shows a value that is then
            // refused.
            if (s.debug) echo(line, format_message("tab_line_count: %d\n", s.tab_line_count));
            if (s.tab_line_count < 10) console.end_error("Mininum TAB/line count must be >= 10.");
            if (s.tab_line_count > 49) console.end_error("Maximum TAB/line count must be <= 49.");
            break;
        case 'd':
            s.debug = 1;
            echo(line, "DEBUG: on.\n");
            break;
        case 'f': s.fit_fret = 1; break;
        case 'g': {
            int16_t tuning = parse_number(value);
            if (tuning < 0 || tuning > 3)
                console.end_error(format_message("Unknown tuning '%d'.", tuning).c_str());
            s.tuning = tuning;
            break;
        }
        case 'h': s.show_chord = 1; break;
        case 'l': s.show_channel = 1; break;
        case 'n': {
            auto file = FileSink::create(value);
            if (!file)
                console.end_error(
                    format_message("Can't write output midi file to '%s'.", value).c_str());
            // Pushes out what was echoed so far before the sink is replaced. The new file has been
            // opened by now, so a failure is still reported with the old sink in place.
            line.output_file->flush();
            line.output_file = std::move(file);
            break;
        }
        case 'o': s.override = 1; break;
        case 'p': s.doprint = 0; break;
        case 'r': s.raw = 1; break;
        case 's': s.show_special = 1; break;
        case 't':
            s.transpose = parse_number(value);
            if (s.debug) echo(line, format_message("Transpose value: %d\n", s.transpose));
            if (s.transpose < -40 || s.transpose > 40)
                console.end_error("Transpose value must be between -40 and 40.");
            break;
        case 'v': s.version = 1; break;
        case 'w': s.wait_line = 1; break;
        default: usage_and_end(""); break;
        }
    }
    // Tested after the loop because -v, which makes the file unnecessary, may stand anywhere.
    if (!line.provided_file && !s.version) usage_and_end("Need to provide a source MIDI filename.");
    if (std::string problem = check_long_options(s); !problem.empty())
        console.end_error(problem.c_str());
    // Warnings go to standard error, so they do not mix with tablature on standard output, and the
    // run continues.
    for (const std::string& warning : long_option_warnings(s, long_options_given))
        std::fprintf(stderr, "WARNING: %s\n", warning.c_str());
    return 1;
}

int run_tabcmd(int argc, char** argv, std::FILE* out, std::FILE* in) {
    ConsoleFrontend console(out, in);
    CommandLine line;
    // Set before parsing, since echo and -n both use the sink that is already there.
    line.output_file = std::make_unique<FileSink>(out, false);
    try {
        parse_options(argc, argv, line, console);
        if (line.settings.version) {
            const std::string text = version_line(profile_of(Program::tabcmd));
            // The version line follows -n like other output. Checking close as well as write
            // catches data that fails only when buffers are emptied.
            if (!line.output_file->write(text.data(), text.size()) || !line.output_file->close())
                console.end_error("Can't write tabulature output.");
            return 0;
        }
        return build_output(Program::tabcmd, line.settings, line.midi_filename, console,
                            *line.output_file);
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

}  // namespace fretloom::cli
