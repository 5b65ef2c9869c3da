#pragma once

#include <any>
#include <stdexcept>
#include <string>

namespace norvelle {

// A route was opened without the argument its screen needs: a programming
// error of the navigating code. The router logs it and shows its not-found page.
class RouteArgumentError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The navigation's extra argument as a T; throws RouteArgumentError when it is
// missing or of another type. typeName names T in the message.
template <typename T>
const T& requireRouteArgument(const std::any& argument, const char* typeName)
{
    if (const T* value = std::any_cast<T>(&argument))
        return *value;
    throw RouteArgumentError(std::string(argument.has_value() ? "argument is not " : "no argument, expected a ") +
                             typeName);
}

} // namespace norvelle
