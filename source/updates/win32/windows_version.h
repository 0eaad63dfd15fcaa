// The true version of the running Windows, from ntdll (unaffected by compatibility shims).
#pragma once

#include "updates/platform.h"

namespace orvex::updates {

class WindowsVersion final : public OsInfo {
public:
    std::string_view osName() const override { return "windows"; }
    std::optional<VersionTriple> osVersion() const override;
};

}  // namespace orvex::updates
