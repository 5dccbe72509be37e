#include "tools/tasks.h"

#include <algorithm>
#include <chrono>
#include <thread>

size_t TaskGraph::add(std::function<void()> work, std::vector<size_t> after)
{
    auto task = std::make_unique<Task>();
    task->Work = std::move(work);
    task->After = std::move(after);
    tasks_.push_back(std::move(task));
    return tasks_.size() - 1;
}

size_t TaskGraph::workerCount(size_t workers)
{
    if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
    return std::min<size_t>(workers, 16);
}

size_t TaskGraph::take()
{
    std::lock_guard<std::mutex> hold(lock_);
    for (size_t i = 0; i < tasks_.size(); ++i) {
        Task& t = *tasks_[i];
        if (t.Started.load()) continue;
        const bool ready = std::all_of(t.After.begin(), t.After.end(),
                                       [this, i](size_t a) { return a < i && tasks_[a]->Finished.load(); });
        if (!ready) continue;
        t.Started.store(true);
        startedCount_.fetch_add(1);
        return i;
    }
    return tasks_.size();
}

void TaskGraph::work()
{
    // A worker takes tasks until every task has started; while the tasks
    // that could start wait for others, it looks again every millisecond.
    while (startedCount_.load() < tasks_.size()) {
        const size_t i = take();
        if (i == tasks_.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        Task& t = *tasks_[i];
        try {
            t.Work();
        } catch (...) {
            // The task's own routine reports its failures; a task that
            // still throws ends without a result.
        }
        t.Finished.store(true);
        finishedCount_.fetch_add(1);
    }
}

void TaskGraph::run(size_t workers, const std::function<void()>& watch)
{
    const size_t count = std::min(workerCount(workers), std::max<size_t>(tasks_.size(), 1));
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        try {
            threads.emplace_back([this] { work(); });
        } catch (...) {
            break;  // fewer threads than asked for: those there do the work
        }
    }
    if (threads.empty()) work();  // no thread could be started
    while (finishedCount_.load() < tasks_.size()) {
        if (watch) watch();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (watch) watch();
    for (std::thread& t : threads) t.join();
}
