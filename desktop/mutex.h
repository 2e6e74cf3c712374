// The program's one lock, with clang's thread-safety attributes, so that the
// compiler checks who holds it: state it guards is GUARDED_BY it, functions
// that need it REQUIRES it, functions that take it EXCLUDES it. Under other
// compilers the attributes are empty. Not recursive.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define ZOPZAP_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ZOPZAP_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) ZOPZAP_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY ZOPZAP_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) ZOPZAP_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) ZOPZAP_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) ZOPZAP_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) ZOPZAP_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) ZOPZAP_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ZOPZAP_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) ZOPZAP_THREAD_ANNOTATION(assert_capability(x))
#define RETURN_CAPABILITY(x) ZOPZAP_THREAD_ANNOTATION(lock_returned(x))

namespace desktop {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  // For code the analysis cannot follow (a lock handed in that is this
  // one): states that it is held. Checks nothing at run time. Work run
  // with the lock held says so itself: a lambda REQUIRES it.
  void assertHeld() const ASSERT_CAPABILITY(this) {}

  // Gives the lock up until `changed` is notified or `until` has come, and
  // holds it again before returning.
  void waitUntil(std::condition_variable& changed, std::chrono::steady_clock::time_point until)
      REQUIRES(this) {
    std::unique_lock held(mutex_, std::adopt_lock);
    changed.wait_until(held, until);
    held.release();
  }

 private:
  std::mutex mutex_;
};

// Holds `mutex` for its lifetime.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace desktop
