// The key queue's way in and out: one key event appended and taken out
// again through the queue module's functions (the record is copied into
// the current record and returned as a copy, under the queue's lock), beside
// the same step on a plain std::deque under a std::mutex that copies the
// record into a current record only. Both move a key event whose
// Description is one UTF-8 character, as a key press has.
//
//   build/kp_bench --benchmark_filter='KeyQueue' --benchmark_repetitions=9
//       --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>
#include <optional>

#include "events/queues.h"

namespace {

t_Event keyEvent()
{
    t_Event e;
    e.Kind = t_KeyEventKind;
    e.Description = "\xC3\xA4";  // "ä"
    e.Value = 0xE4;
    e.Window = 1;
    return e;
}

void KeyQueueAppendTakeOut(benchmark::State& state)
{
    t_QueueReset(t_EventQueue);
    const t_Event e = keyEvent();
    for (auto _ : state) {
        t_QueueAppend(t_EventQueue, e);
        std::optional<t_Event> taken = t_QueueTakeOut(t_EventQueue);
        benchmark::DoNotOptimize(taken);
    }
    t_QueueReset(t_EventQueue);
}
BENCHMARK(KeyQueueAppendTakeOut);

void KeyQueuePeerPlainDeque(benchmark::State& state)
{
    std::mutex m;
    std::deque<t_Event> q;
    t_Event current;
    const t_Event e = keyEvent();
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(m);
            q.push_back(e);
        }
        {
            std::lock_guard<std::mutex> lock(m);
            current = q.front();
            q.pop_front();
        }
        benchmark::DoNotOptimize(current);
    }
}
BENCHMARK(KeyQueuePeerPlainDeque);

}  // namespace
