/*
 * Turns the cursor's cell and the tags on the page shown into files for commands. The view maps
 * cells to entry numbers, which index both the listing and the selection, so all three must
 * describe the same scan.
 */
#include "model/list_model.h"

std::optional<std::size_t> cursor_entry(const ListModel& list) {
    if (!list.view.filled(list.view.cursor)) return std::nullopt;
    return list.view.entry_of(list.view.cursor);
}

FileRef cursor_file(const ListModel& list) {
    std::optional<std::size_t> entry = cursor_entry(list);
    return entry ? listed_file(list.listing, *entry) : FileRef{};
}

bool cursor_on_tagged(const ListModel& list) {
    std::optional<std::size_t> entry = cursor_entry(list);
    return entry && list.selection.tagged(*entry);
}

std::vector<SelectedFile> selected_files(const ListModel& list) {
    std::vector<SelectedFile> files;
    // Cells past page_count are not visited, so tags on entries of other pages stay out.
    for (std::size_t cell = 0; cell < list.view.page_count; ++cell) {
        std::size_t entry = list.view.entry_of(cell);
        if (!list.selection.tagged(entry)) continue;
        files.push_back(
            {cell, entry, listed_file(list.listing, entry), list.selection.copies(entry)});
    }
    return files;
}
