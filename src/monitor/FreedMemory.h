#pragma once

namespace kevrola {

// Hands the memory a poll freed back to the system. The C library keeps freed
// blocks for reuse, and after a poll of a million names that is tens of
// megabytes the program holds, unused, until the next one. Costs about a
// millisecond; does nothing where the library gives memory back by itself.
void ReturnFreedMemory();

} // namespace kevrola
