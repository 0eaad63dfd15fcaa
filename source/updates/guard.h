// The structural pass over a manifest's parse events: refuses, as soon as it is seen, anything
// deeper, wider, longer or of another kind than a manifest may be, and repeated member names.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "updates/manifest_limits.h"

namespace orvex::updates {

struct GuardFrame {
    bool isObject = false;
    uint64_t count = 0;  // members or elements seen so far
    std::set<std::string> keys;
};

class Guard : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override;
    bool boolean(bool value) override;
    bool number_integer(number_integer_t value) override;
    bool number_unsigned(number_unsigned_t value) override;
    bool number_float(number_float_t value, const string_t& text) override;
    bool string(string_t& value) override;
    bool binary(binary_t& value) override;
    bool start_object(std::size_t elements) override;
    bool key(string_t& name) override;
    bool end_object() override;
    bool start_array(std::size_t elements) override;
    bool end_array() override;
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override;

private:
    bool scalar();
    bool open(bool isObject);
    bool close(bool isObject);
    GuardFrame& top() { return frames_[depth_ - 1]; }

    std::array<GuardFrame, kMaxDepth> frames_;
    size_t depth_ = 0;
};

}  // namespace orvex::updates
