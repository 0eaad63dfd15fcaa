// lumeo-render: renders an audio file through the built Orvex Lumeo plug-in module.
#include <iostream>
#include <string>
#include <vector>

#include "render_cli.h"

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lumeokit::render::renderMain(args, std::cout, std::cerr, isatty(fileno(stderr)) != 0);
}
