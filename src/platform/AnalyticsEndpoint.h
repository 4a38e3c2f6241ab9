#pragma once

#include <string>
#include <string_view>

namespace platform {

// Why an upload address cannot be used, empty when it can: only http:// or https:// with a host name
// or address, an optional port from 1 to 65535, and no spaces or control characters.
std::string AnalyticsEndpointProblem(std::string_view address);

} // namespace platform
