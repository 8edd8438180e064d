#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <utility>

// Keeps a worker whose answer nobody wants any more until it ends: it was
// asked to stop, and the frame that dropped it never waits for it. What is
// still kept at exit is waited for then.
void keep_until_done(std::future<void> worker);

// A call that waits on the outside world (a web service, a helper program,
// a media stream), run on a worker thread of its own while the frame goes
// on. The frame looks once a frame whether the answer is in and never
// waits for it.
template <class T>
class worker_call {
 public:
  // Runs `job(cancel)` on a new thread; `cancel` reads true once the
  // caller has dropped the call. Throws std::system_error when no thread
  // can be had.
  template <class Job>
  explicit worker_call(Job job) {
    std::promise<T> promise;
    answer_ = promise.get_future();
    worker_ = std::async(std::launch::async,
                         [job = std::move(job), promise = std::move(promise), cancel = cancel_]() mutable {
                           try {
                             promise.set_value(job(*cancel));
                           } catch (...) {
                             promise.set_exception(std::current_exception());
                           }
                         });
  }
  worker_call(const worker_call&) = delete;
  worker_call& operator=(const worker_call&) = delete;
  ~worker_call() {
    *cancel_ = true;
    if (worker_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) keep_until_done(std::move(worker_));
  }

  bool ready() const { return answer_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  // The answer, or what the job threw; once, and only when ready().
  T take() { return answer_.get(); }

 private:
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  std::future<T> answer_;
  std::future<void> worker_;
};
