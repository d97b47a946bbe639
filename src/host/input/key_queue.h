// The keyboard buffer: byte codes in the order the keys came, bounded like a PC's; keys that do not fit
// are dropped, and a key of two codes (0, scan code) goes in whole or not at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class KeyQueue {
  public:
    static constexpr std::size_t capacity = 16;

    // Adds the codes of one key; false (nothing added) when they do not all fit.
    bool push(std::span<const uint8_t> codes);
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    // The oldest code; the caller checks empty() first.
    uint8_t pop();
    void clear() { count_ = 0; }

  private:
    std::array<uint8_t, capacity> codes_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};
