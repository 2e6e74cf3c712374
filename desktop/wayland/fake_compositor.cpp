/*
 * Drives a libwayland server on a thread of its own by turning the test's calls into jobs for that
 * thread. enqueue puts a job in the locked queue and writes to an eventfd that the server's event
 * loop watches; runJobs then takes the whole queue, runs it in order and counts each job in done_,
 * which onServer waits for. The same loop dispatches the client's requests, so jobs and request
 * handlers never overlap and the server's state needs no lock.
 */
#include "wayland/fake_compositor.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-server.h>

#include <chrono>
#include <memory>

#include "viewporter-server-protocol.h"
#include "wayland/fake_compositor_server.h"
#include "wlr-layer-shell-unstable-v1-server-protocol.h"
#include "xdg-shell-server-protocol.h"

namespace wayland {

using namespace std::chrono_literals;

FakeCompositor::FakeCompositor(QSize mode, int scale) : server_(new Server) {
  server_->offerGlobals(mode, scale);
  int ends[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  // Small, so that a test fills them with a few commits.
  const int small = 4096;
  // Only the direction the requests travel is made small: the client's sending end and the
  // server's receiving end.
  setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  clientFd_ = ends[0];
  // The client owns ends[1] from here and closes it when it is destroyed.
  server_->client = wl_client_create(server_->display, ends[1]);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  wakeSource_ = wl_event_loop_add_fd(wl_display_get_event_loop(server_->display), wake_,
                                     WL_EVENT_READABLE, &FakeCompositor::runJobs, this);
  // Started last, so that the server, the client and the wake source are set up before a second
  // thread uses them.
  thread_ = std::thread([this] { serve(); });
}

FakeCompositor::~FakeCompositor() {
  {
    const desktop::MutexLock held(lock_);
    stopping_ = true;
    // Lets a job left waiting by stopReading end, which the join below would otherwise sit out.
    reading_ = true;
  }
  changed_.notify_all();
  const std::uint64_t one = 1;
  (void)!write(wake_, &one, sizeof one);
  thread_.join();
  if (clientFd_ >= 0) ::close(clientFd_);
  // The clients first: their buffers' ends are told to the listeners kept.
  wl_display_destroy_clients(server_->display);
  server_->buffers.clear();
  wl_event_source_remove(wakeSource_);
  wl_display_destroy(server_->display);
  ::close(wake_);
  // Last, because the resources' destroy handlers still reach the surface states and outputs it
  // owns.
  delete server_;
}

int FakeCompositor::takeClientFd() {
  return std::exchange(clientFd_, -1);
}

void FakeCompositor::serve() {
  wl_event_loop* loop = wl_display_get_event_loop(server_->display);
  for (;;) {
    {
      const desktop::MutexLock held(lock_);
      if (stopping_) return;
    }
    // The dispatch waits without a limit and does not flush, so events still queued are sent
    // first.
    wl_display_flush_clients(server_->display);
    wl_event_loop_dispatch(loop, -1);
  }
}

int FakeCompositor::runJobs(int fd, std::uint32_t, void* data) {
  auto& self = *static_cast<FakeCompositor*>(data);
  // Resets the eventfd before the queue is taken. The other way round, a job queued between the
  // two steps would lose its wake-up and wait for the next one.
  std::uint64_t count;
  (void)!read(fd, &count, sizeof count);
  std::vector<std::function<void()>> jobs;
  self.lock_.lock();
  jobs.swap(self.jobs_);
  // Unlocked before the jobs run, since stopReading's job takes the lock itself and the test may
  // queue more meanwhile.
  self.lock_.unlock();
  for (const auto& job : jobs) {
    job();
    wl_display_flush_clients(self.server_->display);
    const desktop::MutexLock held(self.lock_);
    // Jobs run in the order of their numbers, so done_ reaching 4 means that job 4 and those
    // before it have run.
    ++self.done_;
  }
  self.changed_.notify_all();
  return 0;
}

std::uint64_t FakeCompositor::enqueue(std::function<void()> work) {
  std::uint64_t number;
  {
    const desktop::MutexLock held(lock_);
    jobs_.push_back(std::move(work));
    number = ++queued_;
  }
  const std::uint64_t one = 1;
  (void)!write(wake_, &one, sizeof one);
  return number;
}

// Must not be called on the compositor's thread, which would then wait for itself. A timeout marks
// the test as failed but still returns to the caller.
void FakeCompositor::onServer(std::function<void()> work) {
  const std::uint64_t mine = enqueue(std::move(work));
  const auto until = std::chrono::steady_clock::now() + 5s;
  const desktop::MutexLock held(lock_);
  while (done_ < mine && std::chrono::steady_clock::now() < until) lock_.waitUntil(changed_, until);
  if (done_ < mine) ADD_FAILURE() << "the fake compositor did not answer within 5 s";
}

std::vector<FakeCompositor::Surface> FakeCompositor::surfaces() {
  std::vector<Surface> copy;
  onServer([&] { copy = server_->records; });
  return copy;
}

std::set<std::uint32_t> FakeCompositor::liveBuffers() {
  std::set<std::uint32_t> live;
  onServer([&] {
    for (const auto& [id, kept] : server_->buffers) {
      // A destroyed buffer keeps its entry, marked gone, until another buffer with its id is kept.
      if (!kept.gone->gone) live.insert(id);
    }
  });
  return live;
}

QImage FakeCompositor::pixelsOf(std::uint32_t buffer) {
  QImage pixels;
  onServer([&] {
    const auto found = server_->buffers.find(buffer);
    if (found != server_->buffers.end() && !found->second.gone->gone)
      pixels = Server::read(found->second.resource);
  });
  return pixels;
}

void FakeCompositor::configure(std::size_t surface, QSize size) {
  onServer([&] { server_->layers.at(surface)->configure(size); });
}

void FakeCompositor::close(std::size_t surface) {
  onServer([&] {
    SurfaceState& s = *server_->layers.at(surface);
    if (s.toplevel != nullptr) {
      xdg_toplevel_send_close(s.toplevel);
    } else {
      zwlr_layer_surface_v1_send_closed(s.layer);
    }
  });
}

void FakeCompositor::setToplevelSize(QSize size) {
  onServer([&] { server_->toplevelSize = size; });
}

void FakeCompositor::release(std::uint32_t buffer) {
  // The ASSERTs leave only this job: the failure is recorded and the test goes on.
  onServer([&] {
    const auto found = server_->buffers.find(buffer);
    ASSERT_NE(found, server_->buffers.end()) << "no buffer " << buffer << " was attached";
    ASSERT_FALSE(found->second.gone->gone) << "buffer " << buffer << " is gone";
    wl_buffer_send_release(found->second.resource);
  });
}

void FakeCompositor::setAutoConfigure(bool on) {
  onServer([&] { server_->autoConfigure = on; });
}

void FakeCompositor::setAutoRelease(bool on) {
  onServer([&] { server_->autoRelease = on; });
}

void FakeCompositor::stopReading() {
  {
    const desktop::MutexLock held(lock_);
    // Cleared before the job is queued, or the job could find it still true and end at once.
    reading_ = false;
  }
  // The compositor's thread waits in a job of its own, reading nothing.
  enqueue([this] {
    const auto until = std::chrono::steady_clock::now() + 10s;
    const desktop::MutexLock held(lock_);
    while (!reading_ && std::chrono::steady_clock::now() < until) lock_.waitUntil(changed_, until);
  });
}

void FakeCompositor::resumeReading() {
  {
    const desktop::MutexLock held(lock_);
    reading_ = true;
  }
  changed_.notify_all();
}

void FakeCompositor::addOutput(QSize mode, const std::string& name) {
  onServer([&] { server_->addOutput(mode, 1, name); });
}

// The output keeps its place in the list, so the indices of the others do not shift.
void FakeCompositor::removeOutput(std::size_t index) {
  onServer([&] {
    Output& gone = *server_->outputs.at(index);
    for (SurfaceState* s : server_->layers) {
      if (s->output == &gone && s->layer != nullptr) zwlr_layer_surface_v1_send_closed(s->layer);
    }
    // Removed, not destroyed: a client that binds it before it hears of the
    // removal is not cut off (the display destroys it at the end).
    wl_global_remove(gone.global);
    gone.global = nullptr;
  });
}

void FakeCompositor::setMode(std::size_t index, QSize mode) {
  onServer([&] {
    Output& o = *server_->outputs.at(index);
    o.mode = mode;
    for (wl_resource* r : o.bound) o.tell(r);
  });
}

void FakeCompositor::hangUp() {
  onServer([&] {
    wl_client_destroy(server_->client);
    server_->client = nullptr;
  });
}

}  // namespace wayland
