// The pages a print makes of one file, for the page view: the formatter's own output, as
// a redirect of the file gets it, split where its pages end. Pages are found as they are
// first reached: one formatter goes through the file in order, only as far as it has been
// asked to, and leaves resume points along the way, from which the rows of any page found
// are formatted again when they are shown. So a page deep in a large file costs one pass
// to reach it, and every look at it afterwards a short stretch of formatting.
#pragma once

#include "model/file_ref.h"
#include "print/formatter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct PagedFileParts;

class PagedFile {
  public:
    PagedFile();
    ~PagedFile();
    PagedFile(const PagedFile&) = delete;
    PagedFile& operator=(const PagedFile&) = delete;

    // Opens a plain file and finds its first page; false when it cannot be opened or is not
    // a plain file (a device or a FIFO cannot be read twice).
    [[nodiscard]] bool open(const FileRef& file);
    [[nodiscard]] const FormatterOptions& options() const;

    // Pages known to print so far; all of them once the end of the file was reached.
    [[nodiscard]] uint32_t pages_found() const;
    [[nodiscard]] bool all_found() const;
    // A read of the file failed: the pages end where it did.
    [[nodiscard]] bool read_failed() const;

    // Reads on until page `page` is known to print or the file ends, asking `go_on` between
    // pieces of work (false stops); whether the page prints.
    using GoOn = std::function<bool()>;
    [[nodiscard]] bool find(uint32_t page, const GoOn& go_on);
    // Reads on to the end of the file; false when `go_on` stopped it first.
    [[nodiscard]] bool find_all(const GoOn& go_on);

    // The rows of a page found, from row `top`, at most `count`: each row's bytes without
    // its line end (a carriage return before the line feed is left out, any other kept).
    [[nodiscard]] std::vector<std::string> rows(uint32_t page, uint64_t top, std::size_t count);
    // The bytes of a page found as the formatter made them, the form feed code that ended
    // it left out; whether it ended with the form feed code.
    struct PageText {
        std::string bytes;
        bool by_form_feed = false;
    };
    [[nodiscard]] PageText page_text(uint32_t page);

  private:
    std::unique_ptr<PagedFileParts> parts_;
};
