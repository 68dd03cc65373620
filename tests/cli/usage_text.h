// The documented usage text of tabcmd, as the tests expect it.
#pragma once

#include <string>

namespace fretloom::test {

// The text starts with the program's own path, so TABCMD_PATH has to be defined where this header
// is included, and it must be the same path the tests start tabcmd by: for /bin/tabcmd the second
// line reads "Usage: /bin/tabcmd with flags:". The adjacent literals after it are joined into one
// before the + is applied. Line ends are plain \n. The "Press return to continue" prompt belongs
// to the text and stands between -t and -g, so a comparison with the whole string needs output
// that went on past the prompt.
inline const std::string kUsage = std::string("\nUsage: ") + TABCMD_PATH +
                                  " with flags:\n"
                                  "     -p -a -d -f -o -s -l -h -r -v \n"
                                  "     -n <file> -c <#> -t <#> -g <#> <MIDI file>\n"
                                  "\nWhere:\n\n"
                                  "-p        Suppress tab printing, used with a,d options\n"
                                  "-w        Wait for RETURN before printing next line of TAB\n"
                                  "-a        Suggest appropriate '-t' values by analyzing music\n"
                                  "-d        Turn debug on\n"
                                  "-f        Force fit notes onto the fretboard\n"
                                  "-o        Override some errors detected\n"
                                  "-s        Show special parameters line\n"
                                  "-l        Show channel line\n"
                                  "-h        Show chords line\n"
                                  "-r        Show raw track only, no track header information\n"
                                  "-v        Show program version information\n"
                                  "-n <file> redirect output to <file>\n"
                                  "-c <#>    Adjust <#> of TAB notes per line\n"
                                  "-t <#>    Transpose notes by <#> frets\n"
                                  "\n Press return to continue: \n"
                                  "-g <#>    Alternate guitar tunings (low to high):\n"
                                  "           0. E A D G B E (Standard)\n"
                                  "           1. D A D G B E (Drop D)\n"
                                  "           2. D G D G B D (Open G)\n"
                                  "           3. D A D G A D (D Modal)\n";
}  // namespace fretloom::test
