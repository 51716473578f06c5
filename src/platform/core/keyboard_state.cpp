/*
 * Keeps one atomic byte per key, holding a down bit and a toggle bit, so that readers need no
 * lock. The setters load, change and store in separate steps, which relies on a single writing
 * thread to lose no update.
 */
#include "platform/core/keyboard_state.h"

#include <atomic>

namespace {

constexpr int key_count = 256;
constexpr unsigned char down_bit = 0x80;
constexpr unsigned char toggle_bit = 0x01;

// Read from any thread (GetKeyState), written by the user-interface thread.
std::atomic<unsigned char> keys[key_count];

bool valid(int vk) { return vk >= 0 && vk < key_count; }

}  // namespace

short GetKeyState(int vk)
{
    if (!valid(vk))
        return 0;
    unsigned char k = keys[vk].load(std::memory_order_relaxed);
    short result = (k & toggle_bit) ? 1 : 0;
    // 0x8000 is the sign bit of a short: a held key with its toggle on gives 0x8001, which is
    // -32767.
    if (k & down_bit)
        result = static_cast<short>(result | static_cast<short>(0x8000));
    return result;
}

namespace platform {

void set_key_state(int vk, bool down)
{
    if (!valid(vk))
        return;
    unsigned char k = keys[vk].load(std::memory_order_relaxed);
    bool was_down = (k & down_bit) != 0;
    // Repeated down events while the key is held leave the toggle alone; down, down, up flips it
    // once.
    if (down && !was_down)
        k = static_cast<unsigned char>(k ^ toggle_bit);
    k = static_cast<unsigned char>(down ? (k | down_bit) : (k & ~down_bit));
    keys[vk].store(k, std::memory_order_relaxed);
}

void set_key_toggle(int vk, bool on)
{
    if (!valid(vk))
        return;
    unsigned char k = keys[vk].load(std::memory_order_relaxed);
    k = static_cast<unsigned char>(on ? (k | toggle_bit) : (k & ~toggle_bit));
    keys[vk].store(k, std::memory_order_relaxed);
}

void clear_key_states()
{
    for (auto& k : keys)
        k.store(0, std::memory_order_relaxed);
}

}  // namespace platform
