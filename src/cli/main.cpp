/*
 * Passes the arguments after the program name to runCli, with the standard output and error
 * streams.
 */
#include "cli/Command.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    return quilvarte::cli::runCli(args, std::cout, std::cerr);
}
