#pragma once
// Bytes from the kernel's secure random source. A failure is reported, never papered
// over with a weaker source: pairing codes and tokens are only made from filled bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrune::platform {

// Fills the first `count` bytes of `buffer`. Returns 0 on success, otherwise the
// errno of the failure; on failure the buffer is zeroed so no partly filled bytes
// can be mistaken for random ones.
int fillRandomBytes(std::uint8_t* buffer, std::size_t count);

// `count` secure random bytes, or nothing when the source failed.
std::optional<std::vector<std::uint8_t>> randomBytes(std::size_t count);

// Replaces the kernel source, so tests can make it fail; nullptr restores it.
using RandomSource = int (*)(std::uint8_t* buffer, std::size_t count);
void setRandomSourceForTesting(RandomSource source);

}  // namespace kestrune::platform
