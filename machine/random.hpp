#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolvane {

// The one random source of the program (engine ties, analyser choices). Seeded from the
// system at start; tests may reseed it. Thread-safe: one lock, docs/threads.md.
void seed_random(std::uint64_t seed);
// Uniform index in [0, n); n must be positive.
std::size_t random_index(std::size_t n);

template <class T>
const T& random_choice(const std::vector<T>& items) {
    return items[random_index(items.size())];
}

}  // namespace tolvane
