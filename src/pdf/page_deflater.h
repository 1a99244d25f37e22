// Deflating a PDF document's pages on a second thread while the next ones are drawn.
#pragma once

#include "pdf/pdf_libraries.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Deflates into `packed` (resized to fit); the compressed length.
std::size_t deflate_into(libdeflate_compressor* compressor, std::string_view data,
                         std::vector<uint8_t>& packed);

// A finished page on its way out: its content and, once deflated, the packed bytes.
struct PageJob {
    uint32_t stream_object = 0;
    uint32_t page_object = 0;
    std::string content;
    std::vector<uint8_t> packed;
    std::size_t packed_length = 0;
    bool ready = false;
};

// Deflates finished pages on a second thread while the next ones are drawn, and hands them
// back in order. At most `depth` pages wait, so memory stays bounded. Without the thread
// (it could not start) a page is deflated when it is handed in.
class PageDeflater {
  public:
    static constexpr std::size_t depth = 8;

    PageDeflater() = default;
    PageDeflater(const PageDeflater&) = delete;
    PageDeflater& operator=(const PageDeflater&) = delete;
    ~PageDeflater();

    // False when no compressor could be made.
    [[nodiscard]] bool start(int level);
    // Takes the page.
    void hand_in(PageJob job);
    // The oldest page when it is deflated (waiting for it when `wait`, or when `depth`
    // pages wait); false when there is none to take.
    bool take_back(PageJob& job, bool wait);

  private:
    libdeflate_compressor* compressor = nullptr;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable work_waiting;
    std::condition_variable page_ready;
    std::deque<PageJob> jobs; // in page order; the ready ones lead
    std::size_t ready_count = 0;
    bool stopping = false;

    void run();
};
