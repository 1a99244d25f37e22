/*
 * Keeps a tag and a copy count by entry number, in a vector that grows on writing. Reading past
 * its end answers as a fresh mark would: untagged, one copy.
 */
#include "model/selection.h"

void Selection::reset(std::size_t entries) {
    marks_.assign(entries, Mark{});
}

Selection::Mark& Selection::mark(std::size_t entry) {
    // Growing may move the marks, so earlier references must not be kept.
    if (entry >= marks_.size()) marks_.resize(entry + 1);
    return marks_[entry];
}

bool Selection::tagged(std::size_t entry) const {
    return entry < marks_.size() && marks_[entry].tagged;
}

bool Selection::toggle(std::size_t entry) {
    Mark& m = mark(entry);
    m.tagged = !m.tagged;
    m.copies = 1;
    return m.tagged;
}

void Selection::clear_tags() {
    for (Mark& m : marks_) m.tagged = false;
}

uint8_t Selection::copies(std::size_t entry) const {
    return entry < marks_.size() ? marks_[entry].copies : 1;
}

void Selection::set_copies(std::size_t entry, uint8_t count) {
    mark(entry).copies = count;
}
