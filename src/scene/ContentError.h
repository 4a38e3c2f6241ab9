#pragma once

#include <stdexcept>
#include <string>

namespace zoo {

// Bad scene content: the message names the file and the field, e.g.
// "content/animals.json: animals[3].model[2].color: expected a colour like #RRGGBB".
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace zoo
