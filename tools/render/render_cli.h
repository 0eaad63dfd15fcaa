// The whole lumeo-render program behind main(): returns the exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lumeorender {

inline constexpr double kMinRate = 22050.0;
inline constexpr double kMaxRate = 192000.0;

// args excludes the program name; messages go to err; progress is drawn there when showProgress.
int renderMain(const std::vector<std::string>& args, std::ostream& err, bool showProgress);

}  // namespace lumeorender
