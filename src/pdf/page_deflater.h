// Deflating a PDF document's pages on a second thread while the next ones are drawn.
#pragma once

#include "pdf/pdf_libraries.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Deflates into `packed` (resized to fit); the compressed length.
std::size_t deflate_into(libdeflate_compressor* compressor, std::string_view data,
                         std::vector<uint8_t>& packed);

// Finished pages on their way out together: their contents end to end and, once deflated,
// their streams. A content too short to gain from deflating goes out as it is.
struct PageBatch {
    static constexpr std::size_t shortest_deflated = 256;
    struct Page {
        uint32_t stream_object = 0;
        uint32_t page_object = 0;
        std::size_t content_end = 0;
        std::size_t packed_end = 0; // where its deflated stream ends in `packed`
        bool deflated = false;
    };
    std::vector<Page> pages;
    std::string content;
    std::vector<uint8_t> packed;
    bool ready = false;

    void add(uint32_t stream_object, uint32_t page_object, std::string_view page_content,
             std::string_view prefix = {});
    // The stream of page i as it is written, and whether it is deflated.
    [[nodiscard]] std::span<const uint8_t> stream(std::size_t i, bool& deflated) const;
    // Deflates the streams; `ready` is the caller's to set.
    void deflate(libdeflate_compressor* compressor);
    void clear();
};

// Deflates batches of finished pages on a second thread while the next ones are drawn, and
// hands them back in order. At most `depth` batches wait, so memory stays bounded. Without
// the thread (it could not start) a batch is deflated when it is handed in.
class PageDeflater {
  public:
    static constexpr std::size_t depth = 8;

    PageDeflater() = default;
    PageDeflater(const PageDeflater&) = delete;
    PageDeflater& operator=(const PageDeflater&) = delete;
    ~PageDeflater();

    // False when no compressor could be made.
    [[nodiscard]] bool start(int level);
    // Takes the batch.
    void hand_in(PageBatch batch);
    // The oldest batch when it is deflated (waiting for it when `wait`, or when `depth`
    // batches wait); false when there is none to take.
    bool take_back(PageBatch& batch, bool wait);

  private:
    libdeflate_compressor* compressor = nullptr;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable work_waiting;
    std::condition_variable batch_ready;
    std::deque<PageBatch> batches; // in page order; the ready ones lead
    std::size_t ready_count = 0;
    bool stopping = false;

    void run();
};
