/*
 * Collects four header fields line by line and answers lookups on them afterwards. take() expects
 * the lines in order of arrival: a status line starts over, an empty line ends the headers, and
 * between them previous_ remembers which field a continuation line would belong to. lookup()
 * relies on the counts and folding marks that take() left.
 */
#include "updates/linux/curl_response_headers.h"

#include <algorithm>
#include <iterator>

namespace orvex::updates {

namespace {

// In the order of HeaderField.
constexpr std::string_view kFieldNames[] = {"Content-Type", "Content-Encoding", "Content-Length", "Transfer-Encoding"};

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

std::optional<size_t> fieldNamed(std::string_view name) {
    for (size_t i = 0; i < std::size(kFieldNames); ++i) {
        if (equalsIgnoringCase(name, kFieldNames[i])) return i;
    }
    return std::nullopt;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// As libcurl trims a value: blanks before it, any white space after it.
std::string_view trimmed(std::string_view value) {
    while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
    // The range from \n to \r also covers vertical tab and form feed.
    while (!value.empty() && (isBlank(value.back()) || (value.back() >= '\n' && value.back() <= '\r'))) {
        value.remove_suffix(1);
    }
    return value;
}

std::string_view withoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

void ResponseHeaders::take(std::string_view line) {
    // Dropping all state here leaves only the last response's fields, say after a proxy's own
    // answer.
    if (line.substr(0, 5) == "HTTP/") {
        *this = {};
        inHeaders_ = true;
        return;
    }
    // Lines after the empty line, such as trailers, are ignored until another status line.
    if (!inHeaders_) return;
    const std::string_view text = withoutLineEnd(line);
    if (text.empty()) {
        inHeaders_ = false;
        return;
    }
    if (isBlank(text.front())) {
        if (previous_) fields_[*previous_].folded = true;
        return;
    }
    const size_t colon = text.find(':');
    // An unknown field resets previous_ too, so that its continuation is not charged to the field
    // before it.
    previous_ = colon == std::string_view::npos ? std::nullopt : fieldNamed(text.substr(0, colon));
    if (!previous_) return;
    Lines& lines = fields_[*previous_];
    if (lines.count == 0) lines.value = trimmed(text.substr(colon + 1));
    // Stops at 2, which is all lookup() needs to refuse the field.
    lines.count = std::min(lines.count + 1, 2);
}

HeaderLookup ResponseHeaders::lookup(HeaderField field) const {
    const Lines& lines = fields_[static_cast<size_t>(field)];
    if (lines.count == 0) return {HeaderLookup::Outcome::Absent, {}};
    // A second line of a header the rules read could say the opposite of the first.
    if (lines.count > 1 || lines.folded) return {};
    return {HeaderLookup::Outcome::Found, lines.value};
}

}  // namespace orvex::updates
