#pragma once

namespace kevrola {

// Where every status server keeps its status file: the monitor asks for it
// there and the demo server serves it there.
inline constexpr const char* StatusPath = "/status/server.dat";

} // namespace kevrola
