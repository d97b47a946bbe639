// The bounded keyboard buffer (see key_queue.h).
#include "host/input/key_queue.h"

bool KeyQueue::push(std::span<const uint8_t> codes) {
    // count_ never exceeds capacity, so this subtraction cannot wrap.
    if (codes.size() > capacity - count_) {
        return false;
    }
    for (const uint8_t code : codes) {
        // With first_ 14 and count_ 3, the code lands in slot 1.
        codes_[(first_ + count_) % capacity] = code;
        ++count_;
    }
    return true;
}

uint8_t KeyQueue::pop() {
    const uint8_t code = codes_[first_];
    first_ = (first_ + 1) % capacity;
    // Unsigned, so it would wrap if the queue were empty.
    --count_;
    return code;
}
