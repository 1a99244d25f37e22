// Which entries of the listing are tagged, and how many copies each prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Selection {
  public:
    // Nothing tagged and one copy each, for a listing of `entries`.
    void reset(std::size_t entries);
    [[nodiscard]] bool tagged(std::size_t entry) const;
    // Tags an untagged entry and untags a tagged one; either way it prints once again.
    // True when the entry is now tagged.
    bool toggle(std::size_t entry);
    // The tags go; the counts stay.
    void clear_tags();
    [[nodiscard]] uint8_t copies(std::size_t entry) const;
    void set_copies(std::size_t entry, uint8_t count);

  private:
    struct Mark {
        bool tagged = false;
        uint8_t copies = 1;
    };
    Mark& mark(std::size_t entry);
    std::vector<Mark> marks_;
};
