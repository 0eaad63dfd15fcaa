// The header lines of the final response, collected from libcurl's header callback, which hands over
// every line of every response on the way: a proxy's answer to CONNECT and informational (1xx)
// answers come before the final one, each from its status line to its empty line, and the trailers
// after a chunked body are no header lines of it. What libcurl before 7.84 cannot look up itself.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "updates/platform.h"

namespace orvex::updates {

class ResponseHeaders {
public:
    // One line as libcurl hands it over, its line end included.
    void take(std::string_view line);

    // The value without the blanks around it; Failed when the response has more than one line of the
    // header, or continues its line on the next (the obsolete folding).
    HeaderLookup lookup(HeaderField field) const;

private:
    struct Lines {
        int count = 0;  // 2: more than one
        bool folded = false;
        std::string value;
    };

    std::array<Lines, 4> fields_{};
    std::optional<size_t> previous_;  // the field of the line before, when it is one of these
    bool inHeaders_ = false;
};

}  // namespace orvex::updates
