// The whole lumeo-render program behind main(): returns the exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lumeokit::render {

// args excludes the program name; the help text goes to out, messages to err, and progress is drawn
// on err when showProgress.
int renderMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress);

}  // namespace lumeokit::render
