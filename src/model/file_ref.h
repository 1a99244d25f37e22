// The file a command acts on: taken from the list, or typed by the user.
#pragma once

#include "model/listing.h"

#include <cstddef>
#include <string>

struct FileRef {
    std::string name;  // the real name, or the name as typed ("" for none)
    std::string path;  // what the file services are given: the exact real name of a listed
                       // entry in the current directory, else the name as typed
    std::string alias; // the 8.3 name the list shows; "" for a typed name

    bool empty() const { return name.empty(); }
};

FileRef typed_file(std::string name);
FileRef listed_file(const Listing& listing, std::size_t entry);
