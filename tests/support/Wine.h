#pragma once

namespace kevrola::test {

// Whether the test runs under Wine rather than on Windows itself: Wine differs from Windows in
// a few things a test meets, and such a test says so where it skips them.
bool UnderWine();

} // namespace kevrola::test
