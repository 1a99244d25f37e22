#include "pdf/page_deflater.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

std::size_t deflate_into(libdeflate_compressor* compressor, std::string_view data,
                         std::vector<uint8_t>& packed) {
    std::size_t bound = pdf_lib.zlib_compress_bound(compressor, data.size());
    if (packed.size() < bound) packed.resize(bound);
    return pdf_lib.zlib_compress(compressor, data.data(), data.size(), packed.data(),
                                 packed.size());
}

PageDeflater::~PageDeflater() {
    if (worker.joinable()) {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        work_waiting.notify_one();
        worker.join();
    }
    if (compressor) pdf_lib.free_compressor(compressor);
}

bool PageDeflater::start(int level) {
    compressor = pdf_lib.alloc_compressor(level);
    if (!compressor) return false;
    // Signals stay with the program's own thread.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
        worker = std::thread([this] { run(); });
    } catch (const std::system_error&) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return true;
}

void PageDeflater::hand_in(PageJob job) {
    std::unique_lock lock(mutex);
    if (!worker.joinable()) {
        job.packed_length = deflate_into(compressor, job.content, job.packed);
        job.ready = true;
        ++ready_count;
    }
    jobs.push_back(std::move(job));
    lock.unlock();
    work_waiting.notify_one();
}

bool PageDeflater::take_back(PageJob& job, bool wait) {
    std::unique_lock lock(mutex);
    if (jobs.empty()) return false;
    if (!jobs.front().ready) {
        if (!wait && jobs.size() < depth) return false;
        page_ready.wait(lock, [this] { return jobs.front().ready; });
    }
    job = std::move(jobs.front());
    jobs.pop_front();
    --ready_count;
    return true;
}

void PageDeflater::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        work_waiting.wait(lock, [this] { return stopping || ready_count < jobs.size(); });
        if (ready_count == jobs.size()) return;
        // A deque's elements stay where they are while others come and go at its ends.
        PageJob& job = jobs[ready_count];
        lock.unlock();
        job.packed_length = deflate_into(compressor, job.content, job.packed);
        lock.lock();
        job.ready = true;
        ++ready_count;
        page_ready.notify_one();
    }
}
