#pragma once
// A small set of tasks, some of which need the results of others, run on
// a few worker threads of its own. The commands that build many
// independent results (the compression benchmark) use it to keep every
// core busy.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TaskGraph {
public:
    // Adds a task that may start once every task numbered in after has
    // finished, and returns its number (0, 1, 2, ... in the order of
    // adding). Tasks may only name tasks added before them.
    size_t add(std::function<void()> work, std::vector<size_t> after = {});

    // Runs every task on up to workers threads (0: one per core, at most
    // 16). Of the tasks that may start, the one added first starts first.
    // The calling thread does none of the work: it calls watch about every
    // 10 ms while tasks run (for progress; it may read started and
    // finished) and returns when every task has finished. A task that
    // throws counts as finished; the exception goes no further. run is
    // called at most once.
    void run(size_t workers, const std::function<void()>& watch = {});

    size_t size() const { return tasks_.size(); }
    bool started(size_t task) const { return tasks_[task]->Started.load(); }
    bool finished(size_t task) const { return tasks_[task]->Finished.load(); }

    // The number of worker threads run uses for a request of workers.
    static size_t workerCount(size_t workers);

private:
    struct Task {
        std::function<void()> Work;
        std::vector<size_t> After;
        std::atomic<bool> Started{false};
        std::atomic<bool> Finished{false};
    };
    // The next task that may start, marked started; size() when none may
    // start now.
    size_t take();
    void work();

    std::vector<std::unique_ptr<Task>> tasks_;
    std::mutex lock_;  // guards the choice of the next task
    std::atomic<size_t> finishedCount_{0};
    std::atomic<size_t> startedCount_{0};
};
