// The file list as the main loop owns it: the listing, the selection and the page view,
// and what commands take from them.
#pragma once

#include "model/file_ref.h"
#include "model/list_view.h"
#include "model/listing.h"
#include "model/selection.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct ListModel {
    Listing listing;
    Selection selection;
    ListView view;
};

// The entry under the cursor; none on an empty cell.
std::optional<std::size_t> cursor_entry(const ListModel& list);
// The file under the cursor; empty on an empty cell.
FileRef cursor_file(const ListModel& list);
bool cursor_on_tagged(const ListModel& list);

// A tagged file of the page shown.
struct SelectedFile {
    std::size_t cell = 0;
    std::size_t entry = 0;
    FileRef file;
    uint8_t copies = 1;
};
// The tagged files of the page, in list order.
std::vector<SelectedFile> selected_files(const ListModel& list);
