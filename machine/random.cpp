/*
 * Serves every draw and reseed from one generator shared by all threads, each call holding its
 * mutex while it changes the engine's state.
 */
#include "random.hpp"

#include <mutex>
#include <random>

namespace tolvane {
namespace {

struct Source {
    std::mutex mutex;
    std::mt19937_64 engine{std::random_device{}()};
};

Source& source() {
    static Source* s = new Source();  // never destroyed: detached threads may still draw
    return *s;
}

}  // namespace

void seed_random(std::uint64_t seed) {
    auto& s = source();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.engine.seed(seed);
}

std::size_t random_index(std::size_t n) {
    auto& s = source();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The upper bound is inclusive; n = 0 would wrap it to the largest size_t.
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(s.engine);
}

}  // namespace tolvane
