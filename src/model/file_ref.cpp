#include "model/file_ref.h"

#include "dosfs/dosfs.h"

FileRef typed_file(std::string name) {
    std::string path = name;
    return {std::move(name), std::move(path), {}};
}

FileRef listed_file(const Listing& listing, std::size_t entry) {
    const FileEntry& e = listing.entries[entry];
    std::string name(listing.real_name(e));
    std::string path = dos_exact_path("", name);
    return {std::move(name), std::move(path), listing.alias(e)};
}
