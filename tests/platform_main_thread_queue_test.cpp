/*
 * Checks the queue that hands callbacks from other threads to the thread that runs the frames. Any
 * thread may post, and runPending runs what is waiting on its caller's thread and returns how many
 * callbacks it ran.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/main_thread_queue.h"

namespace pimbo::platform {
namespace {

TEST(MainThreadQueue, RunsWorkFromOtherThreadsOnTheFrameThreadInPostOrder) {
    MainThreadQueue queue;
    constexpr int kThreads = 4, kEach = 2000;
    struct Ran {
        int thread, seq;
        std::thread::id on;
    };
    std::vector<Ran> ran;  // touched only by callbacks, hence only by this thread
    // Holds every poster back until all four have started, so that their posts really overlap.
    std::atomic<int> started{0};

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            started++;
            while (started < kThreads) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i)
                queue.post([&ran, t, i] { ran.push_back({t, i, std::this_thread::get_id()}); });
        });

    size_t total = 0;
    int frames = 0;
    while (total < size_t{kThreads} * kEach) {
        total += queue.runPending();
        ++frames;
        ASSERT_LT(frames, 10'000'000);
    }
    for (auto& p : posters) p.join();
    // All posters have been joined, so nothing new can arrive and a count above 0 would mean
    // surplus work.
    EXPECT_EQ(queue.runPending(), 0u);

    ASSERT_EQ(ran.size(), size_t{kThreads} * kEach);
    // Order is promised only within one thread. Callbacks of different threads may mix freely, so
    // each thread has its own expected number.
    std::vector<int> next(kThreads, 0);
    for (const Ran& r : ran) {
        EXPECT_EQ(r.on, std::this_thread::get_id());
        ASSERT_EQ(r.seq, next[r.thread]) << "thread " << r.thread << " out of order";
        next[r.thread]++;
    }
}

TEST(MainThreadQueue, WorkPostedWhileRunningWaitsForTheNextFrame) {
    MainThreadQueue queue;
    std::vector<int> order;
    // The inner post comes in while runPending is at work. The first call returns 2 and leaves one
    // waiting; otherwise a callback that posts itself again could keep a frame from ending.
    queue.post([&] {
        order.push_back(1);
        queue.post([&] { order.push_back(3); });
    });
    queue.post([&] { order.push_back(2); });

    EXPECT_EQ(queue.runPending(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.pendingCount(), 1u);
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.runPending(), 0u);
}

TEST(MainThreadQueue, AThrowingCallbackIsLoggedAndTheRestStillRun) {
    CaptureLogSink captured;
    ScopedLogSink scope(captured);
    MainThreadQueue queue;
    int after = 0;
    queue.post([] { throw std::runtime_error("no ad"); });
    queue.post([&] { after++; });
    // The callback that threw counts as run, so the result is 2.
    EXPECT_EQ(queue.runPending(), 2u);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(captured.lines(), std::vector<std::string>{"main thread callback failed: no ad"});
}

}  // namespace
}  // namespace pimbo::platform
