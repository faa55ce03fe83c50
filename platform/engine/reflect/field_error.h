// The one error of reading designer values from JSON: the field, argument or name
// that could not be read, and why.
#pragma once

#include <stdexcept>

namespace engine {

class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
