/*
 * Vets JSON while it is parsed: a handler that returns false makes the parser stop. Strings and
 * unsigned integers go through scalar(), objects and arrays through open() and close(), which use
 * frames_ as a stack of the containers still open. Null, booleans, negative integers, fractions
 * and binary data are refused outright.
 */
#include "updates/guard.h"

namespace orvex::updates {

namespace {
bool isAcceptableText(const std::string& text) {
    return text.size() <= kMaxTextBytes && text.find('\0') == std::string::npos;
}
}  // namespace

bool Guard::null() { return false; }
bool Guard::boolean(bool) { return false; }
bool Guard::number_integer(number_integer_t) { return false; }
bool Guard::number_unsigned(number_unsigned_t) { return scalar(); }
bool Guard::number_float(number_float_t, const string_t&) { return false; }
bool Guard::string(string_t& value) { return isAcceptableText(value) && scalar(); }
bool Guard::binary(binary_t&) { return false; }
bool Guard::start_object(std::size_t) { return open(true); }
bool Guard::end_object() { return close(true); }
bool Guard::start_array(std::size_t) { return open(false); }
bool Guard::end_array() { return close(false); }
bool Guard::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

bool Guard::key(string_t& name) {
    // The depth test comes first because top() at depth 0 would index before the array.
    if (depth_ == 0 || !top().isObject || !isAcceptableText(name)) return false;
    GuardFrame& frame = top();
    if (++frame.count > kMaxMembers) return false;
    return frame.keys.insert(name).second;
}

// A member's value was already counted at its name; array elements count here.
bool Guard::scalar() {
    if (depth_ == 0 || top().isObject) return true;
    return ++top().count <= kMaxElements;
}

bool Guard::open(bool isObject) {
    if (depth_ > 0) {
        GuardFrame& parent = top();
        if (!parent.isObject) ++parent.count;
        // At kMaxDepth every frame is in use, so this must return before frames_[depth_++] is
        // reached.
        if (depth_ == kMaxDepth || (!parent.isObject && parent.count > kMaxElements)) return false;
    }
    GuardFrame& frame = frames_[depth_++];
    frame.isObject = isObject;
    frame.count = 0;
    // Frames are reused: without the clear, the second object in [{"a":1},{"a":2}] would be
    // refused for repeating a name.
    frame.keys.clear();
    return true;
}

bool Guard::close(bool isObject) {
    if (depth_ == 0 || top().isObject != isObject) return false;
    --depth_;
    return true;
}

}  // namespace orvex::updates
