/*
 * Compresses page contents into zlib streams, on a worker thread if one started. hand_in queues a
 * batch, run deflates the one at index ready_count with the mutex released, and take_back removes
 * ready ones from the front, which keeps the order. The mutex guards the queue, ready_count and
 * stopping. start must succeed before the first hand_in, because it makes the compressor.
 */
#include "pdf/page_deflater.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

std::size_t deflate_into(libdeflate_compressor* compressor, std::string_view data,
                         std::vector<uint8_t>& packed) {
    // The buffer only grows, so the returned length, not packed.size(), marks the end of the
    // stream.
    std::size_t bound = pdf_lib.zlib_compress_bound(compressor, data.size());
    if (packed.size() < bound) packed.resize(bound);
    return pdf_lib.zlib_compress(compressor, data.data(), data.size(), packed.data(),
                                 packed.size());
}

void PageBatch::add(uint32_t stream_object, uint32_t page_object, std::string_view page_content,
                    std::string_view prefix) {
    content += prefix;
    content += page_content;
    pages.push_back({stream_object, page_object, content.size(), 0, false});
}

std::span<const uint8_t> PageBatch::stream(std::size_t i, bool& deflated) const {
    const Page& page = pages[i];
    deflated = page.deflated;
    if (deflated) {
        std::size_t begin = i == 0 ? 0 : pages[i - 1].packed_end;
        return {packed.data() + begin, page.packed_end - begin};
    }
    std::size_t begin = i == 0 ? 0 : pages[i - 1].content_end;
    return {reinterpret_cast<const uint8_t*>(content.data()) + begin, page.content_end - begin};
}

void PageBatch::deflate(libdeflate_compressor* compressor) {
    std::size_t begin = 0, packed_end = 0;
    for (Page& page : pages) {
        std::size_t length = page.content_end - begin;
        page.deflated = length >= shortest_deflated;
        if (page.deflated) {
            std::size_t bound = pdf_lib.zlib_compress_bound(compressor, length);
            if (packed.size() < packed_end + bound) packed.resize(packed_end + bound);
            packed_end += pdf_lib.zlib_compress(compressor, content.data() + begin, length,
                                                packed.data() + packed_end, bound);
        }
        // Set for undeflated pages too, so stream() can take the previous page's end as the start.
        // If 300 bytes pack to 120 and a 100-byte page follows, both ends are 120.
        page.packed_end = packed_end;
        begin = page.content_end;
    }
}

// packed keeps its storage for the next use; deflate writes from its start again.
void PageBatch::clear() {
    pages.clear();
    content.clear();
    ready = false;
}

PageDeflater::~PageDeflater() {
    if (worker.joinable()) {
        {
            // Set under the lock, or the worker could test its condition, miss the change and
            // sleep on.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        work_waiting.notify_one();
        // The worker first finishes the batches still queued; the compressor it uses may be freed
        // only after that.
        worker.join();
    }
    if (compressor) pdf_lib.free_compressor(compressor);
}

bool PageDeflater::start(int level) {
    compressor = pdf_lib.alloc_compressor(level);
    if (!compressor) return false;
    // Signals stay with the program's own thread.
    sigset_t all, old;
    // A new thread inherits its creator's signal mask, so everything is blocked around the
    // creation and restored afterwards.
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    // On failure worker stays unjoinable, which hand_in takes as the sign to deflate by itself.
    try {
        worker = std::thread([this] { run(); });
    } catch (const std::system_error&) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return true;
}

void PageDeflater::hand_in(PageBatch batch) {
    std::unique_lock lock(mutex);
    if (!worker.joinable()) {
        batch.deflate(compressor);
        batch.ready = true;
        ++ready_count;
    }
    batches.push_back(std::move(batch));
    lock.unlock();
    work_waiting.notify_one();
}

bool PageDeflater::take_back(PageBatch& batch, bool wait) {
    std::unique_lock lock(mutex);
    if (batches.empty()) return false;
    if (!batches.front().ready) {
        // The depth limit acts here, not in hand_in: with 8 batches queued, even a call that does
        // not want to wait does so.
        if (!wait && batches.size() < depth) return false;
        batch_ready.wait(lock, [this] { return batches.front().ready; });
    }
    batch = std::move(batches.front());
    batches.pop_front();
    --ready_count;
    return true;
}

void PageDeflater::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        work_waiting.wait(lock, [this] { return stopping || ready_count < batches.size(); });
        if (ready_count == batches.size()) return;
        // A deque's elements stay where they are while others come and go at its ends.
        PageBatch& batch = batches[ready_count];
        // take_back may remove ready batches meanwhile. It lowers ready_count with each one, so
        // the count still is this batch's index when the lock is taken again.
        lock.unlock();
        batch.deflate(compressor);
        lock.lock();
        batch.ready = true;
        ++ready_count;
        batch_ready.notify_one();
    }
}
