#include "core/output_choice.h"

#include "core/settings.h"

namespace {

std::string named_device() {
    const auto& field = settings.output_device_name;
    std::string name;
    for (std::size_t i = 0; i < field.size() && uint8_t(field[i]) >= 32; ++i) name += field[i];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

} // namespace

std::string output_device_name() {
    switch (settings.output_device_kind) {
    case 0:
        return "Lpt1";
    case 1:
        return "Lpt2";
    default:
        return named_device();
    }
}

void select_next_device() {
    // Only the name follows the kind: opening the device here could hang on a print
    // server, or tell a FIFO's reader that its writer is gone.
    settings.output_device_kind = uint8_t((settings.output_device_kind + 1) % 3);
}
