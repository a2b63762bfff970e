#pragma once
// Whether a program name or a customer code is one of a list: the question that
// every table of site rules asks.

#include <initializer_list>

namespace quilvarte::engine {

template <typename T, typename U> bool isOneOf(const T& value, std::initializer_list<U> values) {
    for (const auto& v : values)
        if (value == v)
            return true;
    return false;
}

} // namespace quilvarte::engine
