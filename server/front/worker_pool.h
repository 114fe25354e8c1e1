// A fixed set of threads that run queued jobs; database work runs here, so
// each thread keeps its own database connections for its lifetime.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server::front {

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();  // drops what is queued, lets the running jobs end, joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> job);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace server::front
