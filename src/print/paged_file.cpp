#include "print/paged_file.h"

#include "dosfs/dosfs.h"
#include "print/job.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>

namespace {

constexpr std::size_t read_size = 64 * 1024;
// Resume points are kept every `stride` bytes of input, at most this many: past it every
// other one goes and the stride doubles, so a file of any size keeps a few hundred KiB.
constexpr std::size_t max_resume_points = 4096;
// A point whose line is held back longer than this is skipped (a line with no margin).
constexpr std::size_t max_held_line = 4096;

// Where the formatted stream stands: the page (from 1), the rows of it ended so far, and
// whether the bytes given so far end a row.
struct StreamPlace {
    uint32_t page = 1;
    uint64_t row = 0;
    bool at_row_start = true;

    void take(std::span<const uint8_t> bytes) {
        if (bytes.empty()) return;
        row += uint64_t(std::count(bytes.begin(), bytes.end(), uint8_t('\n')));
        at_row_start = bytes.back() == '\n';
    }
    void next_page() {
        ++page;
        row = 0;
        at_row_start = true;
    }
};

// The scout's sink: it only counts.
class CountingSink final : public PrintSink {
  public:
    StreamPlace place;
    AbortStatus text(std::span<const uint8_t> bytes) override {
        place.take(bytes);
        return AbortStatus::none;
    }
    void codes(std::span<const uint8_t> bytes) override { place.take(bytes); }
    void page_ended(bool) override { place.next_page(); }
};

// Keeps rows [top, top + count) of one page; stops the formatter once it has them.
class RowSink final : public PrintSink {
  public:
    StreamPlace place;
    uint32_t page = 1;
    uint64_t top = 0;
    uint64_t count = 0;
    std::string kept;
    bool done = false;
    bool by_form_feed = false;

    AbortStatus text(std::span<const uint8_t> bytes) override {
        take(bytes);
        return done ? AbortStatus::this_file : AbortStatus::none;
    }
    void codes(std::span<const uint8_t> bytes) override { take(bytes); }
    void page_ended(bool form_feed) override {
        if (place.page == page) {
            by_form_feed = form_feed;
            done = true;
        }
        place.next_page();
    }

  private:
    void take(std::span<const uint8_t> bytes) {
        std::size_t i = 0;
        while (i < bytes.size() && !done) {
            if (place.page > page) {
                done = true;
                break;
            }
            auto from = bytes.begin() + std::ptrdiff_t(i);
            auto line_feed = std::find(from, bytes.end(), uint8_t('\n'));
            std::size_t next =
                line_feed == bytes.end() ? bytes.size() : i + std::size_t(line_feed - from) + 1;
            bool wanted = place.page == page && place.row >= top && place.row - top < count;
            if (wanted)
                kept.append(bytes.begin() + std::ptrdiff_t(i),
                            bytes.begin() + std::ptrdiff_t(next));
            place.take(bytes.subspan(i, next - i));
            if (line_feed != bytes.end() && place.page == page && place.row >= top + count)
                done = true;
            i = next;
        }
    }
};

struct ResumeAt {
    uint64_t offset = 0; // input bytes consumed
    StreamPlace place;
    FormatterResumePoint point;
};

} // namespace

struct PagedFileParts {
    DosFile file;
    CopyFormat format;
    CountingSink scout_sink;
    PageFormatter scout{scout_sink, {}};
    uint64_t scout_offset = 0;
    bool at_end = false;
    bool failed = false;
    uint32_t page_count = 0; // once at_end
    // The copy as it stands before its first byte, its header given: every look at a page
    // starts from a fresh copy, not from what the formatter carries from one to the next.
    FormatterResumePoint start;
    std::vector<ResumeAt> points;
    uint64_t stride = read_size;
    uint64_t last_point_offset = 0;
    RowSink row_sink;
    PageFormatter renderer{row_sink, {}};
    std::vector<uint8_t> buffer = std::vector<uint8_t>(read_size);

    // The next piece of the file at `offset`; empty at its end, or when the read failed.
    std::span<const uint8_t> read_at(uint64_t offset) {
        uint64_t position = 0;
        std::size_t got = 0;
        if (dos_seek(file.handle, int64_t(offset), DosSeek::start, position) != DosError::ok ||
            dos_read(file.handle, buffer, got) != DosError::ok) {
            failed = true;
            return {};
        }
        return {buffer.data(), got};
    }

    void keep_point() {
        if (!scout_sink.place.at_row_start) return;
        if (scout_offset - last_point_offset < stride && !points.empty()) return;
        FormatterResumePoint point = scout.resume_point();
        if (point.held_line.size() > max_held_line) return;
        points.push_back({scout_offset, scout_sink.place, std::move(point)});
        last_point_offset = scout_offset;
        if (points.size() < max_resume_points) return;
        std::vector<ResumeAt> kept;
        for (std::size_t i = 0; i < points.size(); i += 2) kept.push_back(std::move(points[i]));
        points.swap(kept);
        stride *= 2;
    }

    // One piece of the file through the scout; false at the end of the file.
    bool scout_step() {
        if (at_end) return false;
        std::span<const uint8_t> piece = read_at(scout_offset);
        if (piece.empty()) {
            scout.end_copy();
            at_end = true;
            page_count = scout.pages_with_text();
            return false;
        }
        scout_offset += scout.feed(piece);
        keep_point();
        return true;
    }

    // Whether the scout has gone far enough to know that `page` prints.
    bool knows(uint32_t page) const {
        if (at_end) return true;
        const StreamPlace& place = scout_sink.place;
        return place.page > page || (place.page == page && !scout.state().page_empty);
    }

    // The last point from which rows [top, ...) of `page` can be formatted.
    const ResumeAt* point_before(uint32_t page, uint64_t top) const {
        auto after =
            std::upper_bound(points.begin(), points.end(), std::pair{page, top},
                             [](const std::pair<uint32_t, uint64_t>& at, const ResumeAt& p) {
                                 return at < std::pair{p.place.page, p.place.row};
                             });
        return after == points.begin() ? nullptr : &*(after - 1);
    }

    // Formats rows [top, top + count) of `page` into the row sink.
    void render(uint32_t page, uint64_t top, uint64_t count) {
        const ResumeAt* from = point_before(page, top);
        row_sink = RowSink{};
        row_sink.page = page;
        row_sink.top = top;
        row_sink.count = count;
        uint64_t offset = 0;
        if (from) {
            row_sink.place = from->place;
            renderer.resume(format.options, from->point);
            offset = from->offset;
        } else {
            row_sink.codes(format.header);
            renderer.resume(format.options, start);
        }
        while (!row_sink.done) {
            std::span<const uint8_t> piece = read_at(offset);
            if (piece.empty()) {
                renderer.end_copy();
                break;
            }
            offset += renderer.feed(piece);
            if (renderer.state().abort_status != AbortStatus::none) break;
        }
    }
};

PagedFile::PagedFile() = default;
PagedFile::~PagedFile() = default;

bool PagedFile::open(const FileRef& file) {
    auto parts = std::make_unique<PagedFileParts>();
    DosHandle h = dos_no_handle;
    if (dos_open(file.path, DosAccess::read, h) != DosError::ok) return false;
    parts->file.handle = h;
    if (!dos_is_plain_file(h)) return false;
    parts->format = redirect_copy_format(file, h);
    parts->format.options.report_page_ends = true;
    // The page view shows pages: what only ends the copy is not part of one.
    parts->format.options.final_return = false;
    parts->format.options.final_form_feed = false;
    parts->scout.begin_copy(parts->format.options, parts->format.header);
    parts->start = parts->scout.resume_point();
    parts_ = std::move(parts);
    return find(1, [] { return true; });
}

const FormatterOptions& PagedFile::options() const {
    return parts_->format.options;
}

uint32_t PagedFile::pages_found() const {
    if (parts_->at_end) return parts_->page_count;
    const StreamPlace& place = parts_->scout_sink.place;
    return parts_->scout.state().page_empty ? place.page - 1 : place.page;
}

bool PagedFile::all_found() const {
    return parts_->at_end;
}

bool PagedFile::read_failed() const {
    return parts_->failed;
}

bool PagedFile::find(uint32_t page, const GoOn& go_on) {
    while (!parts_->knows(page)) {
        if (!go_on()) return false;
        parts_->scout_step();
    }
    return page >= 1 && page <= pages_found();
}

bool PagedFile::find_all(const GoOn& go_on) {
    while (!parts_->at_end) {
        if (!go_on()) return false;
        parts_->scout_step();
    }
    return true;
}

namespace {

// The form feed code at the end of a page that it ended is not part of the page.
void drop_form_feed_code(std::string& bytes, const FormatterOptions& o) {
    std::size_t n = std::min<std::size_t>(o.form_feed_length, bytes.size());
    bytes.resize(bytes.size() - n);
}

} // namespace

std::vector<std::string> PagedFile::rows(uint32_t page, uint64_t top, std::size_t count) {
    std::vector<std::string> result;
    if (count == 0) return result;
    parts_->render(page, top, count);
    std::string& kept = parts_->row_sink.kept;
    bool page_end_kept = parts_->row_sink.by_form_feed && parts_->row_sink.place.page > page;
    if (page_end_kept) drop_form_feed_code(kept, options());
    std::size_t at = 0;
    while (at < kept.size() && result.size() < count) {
        std::size_t line_feed = kept.find('\n', at);
        std::size_t end = line_feed == std::string::npos ? kept.size() : line_feed;
        std::size_t text_end =
            end > at && line_feed != std::string::npos && kept[end - 1] == '\r' ? end - 1 : end;
        result.push_back(kept.substr(at, text_end - at));
        at = line_feed == std::string::npos ? kept.size() : line_feed + 1;
    }
    return result;
}

PagedFile::PageText PagedFile::page_text(uint32_t page) {
    parts_->render(page, 0, std::numeric_limits<uint64_t>::max());
    PageText text{std::move(parts_->row_sink.kept), parts_->row_sink.by_form_feed};
    if (text.by_form_feed) drop_form_feed_code(text.bytes, options());
    return text;
}
