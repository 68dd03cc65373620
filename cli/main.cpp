/*
 * Hands the arguments and standard streams to run_tabcmd, whose result becomes the exit status.
 */
#include <cstdio>

#include "command_line.h"

int main(int argc, char** argv) { return fretloom::cli::run_tabcmd(argc, argv, stdout, stdin); }
