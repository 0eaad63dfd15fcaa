// The bits of a value read as another type of the same size, as std::bit_cast does; the C++ library
// of Debian 11, which the released Linux module is built with, has no std::bit_cast yet.
#pragma once

#include <cstring>
#include <type_traits>

namespace lumeokit {

template <class To, class From>
To bitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace lumeokit
