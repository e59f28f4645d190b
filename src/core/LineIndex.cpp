#include "core/LineIndex.h"

namespace kevrola {

void LineIndex::Add(std::uint64_t start) {
    if (count_ % BlockLines == 0)
        blocks_.emplace_back(new std::uint64_t[BlockLines]);
    blocks_[count_ / BlockLines][count_ % BlockLines] = start;
    ++count_;
}

void LineIndex::Clear() {
    blocks_.clear();
    count_ = 0;
    end_ = 0;
}

} // namespace kevrola
