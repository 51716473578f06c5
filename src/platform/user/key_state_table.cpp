/*
 * Keeps held and toggled flags for key codes 0 to 255; higher codes are ignored on writing and
 * read as false.
 */
#include "platform/user/key_state_table.h"

#include <array>

namespace platform {

namespace {

struct key_table {
    std::array<bool, 256> down{};
    std::array<bool, 256> toggled{};
};

key_table& table()
{
    static key_table t;
    return t;
}

}  // namespace

void set_user_key_down(unsigned vk, bool down)
{
    if (vk > 255)
        return;
    key_table& t = table();
    // A repeated down leaves the toggle alone: down, down, up, down flips it twice.
    if (down && !t.down[vk])
        t.toggled[vk] = !t.toggled[vk];
    t.down[vk] = down;
}

bool user_key_down(unsigned vk) { return vk <= 255 && table().down[vk]; }
bool user_key_toggled(unsigned vk) { return vk <= 255 && table().toggled[vk]; }
void clear_user_key_state() { table() = key_table{}; }

}  // namespace platform
