// The version of the running Linux kernel, from uname.
#pragma once

#include "updates/platform.h"

namespace orvex::updates {

class KernelVersion final : public OsInfo {
public:
    std::string_view osName() const override { return "linux"; }
    std::optional<VersionTriple> osVersion() const override;
};

}  // namespace orvex::updates
