// DOS file handles on a host: small numbers, as DOS gives them.  0 to 4 are
// the standard handles (0 to 2 reach the process's standard streams, 3 and
// 4 stand for devices a host does not have); files get the first free one
// from 5 on, of the 20 that DOS gives a process unless it asks for more.
// Each backend keeps in a slot what its OS needs for the handle.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/platform.h"

namespace panelset::native {

constexpr int HandleCount = 20;
constexpr int FirstFileHandle = 5;

// `Slot` is what a backend keeps for a handle: a default one is free, and
// InUse() tells an open one.
template <class Slot>
struct HandleTable {
    std::array<Slot, HandleCount> Slots{};

    // The slot of an open handle; nullptr for a handle that is not open.
    Slot* Find(uint16_t handle) {
        if (handle >= HandleCount || !Slots[handle].InUse()) return nullptr;
        return &Slots[handle];
    }

    // Gives `slot` the first free file handle: DosSuccess, or
    // DosTooManyOpenFiles when all are taken (the caller then lets go of
    // what it opened).
    uint16_t Store(Slot slot, uint16_t* handle) {
        for (int number = FirstFileHandle; number < HandleCount; ++number) {
            if (Slots[number].InUse()) continue;
            Slots[number] = std::move(slot);
            *handle = static_cast<uint16_t>(number);
            return DosSuccess;
        }
        return DosTooManyOpenFiles;
    }

    // Frees the handle and gives back what its slot held.
    Slot Release(uint16_t handle) {
        Slot held = std::move(Slots[handle]);
        Slots[handle] = Slot{};
        return held;
    }
};

}  // namespace panelset::native
