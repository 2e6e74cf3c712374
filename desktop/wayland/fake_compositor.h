// A Wayland compositor in this process, for the unit tests of the native
// backend's stateful units: libwayland-server on a thread of its own,
// speaking the real protocol to the program's CompositorConnection over a socket
// pair, so that the tests see what a compositor sees. It offers what the
// backend binds (compositor, shared memory, one output, the layer shell,
// viewporter, xdg-shell's toplevels), records each surface's commits with the pixels of the
// buffer attached as it read them then, and plays what a test asks of a
// compositor: configure, close, release a buffer, stop reading the socket,
// hang up. No display server runs.
//
// Threads: every Wayland object lives on the compositor's thread; the
// test's calls hand it their work and wait for it, up to 5 s (a test that
// waits longer fails). None may be made between stopReading() and
// resumeReading().
#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "desktop/mutex.h"

struct wl_client;
struct wl_display;
struct wl_event_loop;
struct wl_event_source;
struct wl_resource;

namespace wayland {

class FakeCompositor {
 public:
  // A layer surface's state as of a commit: double-buffered, as the
  // protocol has it.
  struct LayerState {
    QSize size;  // asked; 0 for the output's
    int top = 0, left = 0;
    std::uint32_t anchor = 0;
    QSize viewport{-1, -1};  // the viewport's destination, -1 -1 for none
    bool operator==(const LayerState&) const = default;
  };
  struct Commit {
    std::uint32_t buffer = 0;  // the wl_buffer attached with it; 0 for none
    bool unmapped = false;     // a null buffer attached
    QImage pixels;             // the buffer's, as read at the commit
    int bufferScale = 1;
    LayerState layer;
    QRegion damage;  // buffer pixels, as damage_buffer told
  };
  struct Surface {
    std::string name;    // the layer-shell namespace, or a toplevel's title
    std::string output;  // the name of the output it was put on
    std::uint32_t layer = 0;
    std::vector<Commit> commits;
    std::vector<std::uint32_t> acked;  // configure serials acknowledged
    int marginRequests = 0;            // set_margin requests heard
    bool toplevel = false;             // an xdg-shell toplevel
    std::string appId;                 // a toplevel's
    QSize minSize;                     // a toplevel's
  };

  // One output of `mode` pixels at `scale`, named FAKE-1.
  explicit FakeCompositor(QSize mode = {1024, 768}, int scale = 1);
  ~FakeCompositor();
  FakeCompositor(const FakeCompositor&) = delete;
  FakeCompositor& operator=(const FakeCompositor&) = delete;

  // The program's end of the socket, for CompositorConnection::openOn (once). Both
  // ends take little before they are full: a few commits fill them.
  int takeClientFd();

  // What the compositor has heard so far (a copy). Layer surfaces in the
  // order they were made.
  std::vector<Surface> surfaces() EXCLUDES(lock_);
  // The wl_buffers attached at some commit and not destroyed since.
  std::set<std::uint32_t> liveBuffers() EXCLUDES(lock_);
  // A buffer's pixels now; null if it is gone.
  QImage pixelsOf(std::uint32_t buffer) EXCLUDES(lock_);

  // The compositor's part, each sent at once. Surfaces are the layer
  // surfaces and toplevels, in the order they were made; a toplevel is
  // configured at its first commit at the size setToplevelSize gave (0 0,
  // the client's choice, at the start).
  void configure(std::size_t surface, QSize size) EXCLUDES(lock_);
  void close(std::size_t surface) EXCLUDES(lock_);
  void setToplevelSize(QSize size) EXCLUDES(lock_);
  void release(std::uint32_t buffer) EXCLUDES(lock_);
  // Whether each layer surface is configured at its first commit, at the
  // size asked (the output's logical size where 0), as compositors do; on
  // at the start.
  void setAutoConfigure(bool on) EXCLUDES(lock_);
  // Whether the buffer a commit replaces is released at once, as a
  // compositor that has shown the new one does; off at the start.
  void setAutoRelease(bool on) EXCLUDES(lock_);
  // The socket is not read until resumeReading(): what the program sends
  // fills it.
  void stopReading() EXCLUDES(lock_);
  void resumeReading() EXCLUDES(lock_);
  // Ends the program's connection, as a compositor that quits.
  void hangUp() EXCLUDES(lock_);
  // Outputs plugged in and out: a new one named `name`, at scale 1; the
  // output at `index` (in the order they came) gone, its layer surfaces
  // closed first; an output's mode changed. A surface given no output is
  // put on the first output there is.
  void addOutput(QSize mode, const std::string& name) EXCLUDES(lock_);
  void removeOutput(std::size_t index) EXCLUDES(lock_);
  void setMode(std::size_t index, QSize mode) EXCLUDES(lock_);

  // The compositor's own state, on its thread alone. Public for the
  // protocol's request handlers (fake_compositor.cpp).
  struct SurfaceState;
  struct Server;
  struct Output;

 private:
  // Hands `work` to the compositor's thread; its number among the jobs.
  std::uint64_t enqueue(std::function<void()> work) EXCLUDES(lock_);
  // Runs `work` on the compositor's thread and waits for it.
  void onServer(std::function<void()> work) EXCLUDES(lock_);
  void serve();
  static int runJobs(int fd, std::uint32_t mask, void* data);

  desktop::Mutex lock_;
  std::condition_variable changed_;
  std::vector<std::function<void()>> jobs_ GUARDED_BY(lock_);
  std::uint64_t queued_ GUARDED_BY(lock_) = 0, done_ GUARDED_BY(lock_) = 0;
  bool reading_ GUARDED_BY(lock_) = true;
  bool stopping_ GUARDED_BY(lock_) = false;

  int wake_ = -1;  // an eventfd: jobs are queued
  wl_event_source* wakeSource_ = nullptr;
  int clientFd_ = -1;  // until taken
  Server* server_;     // the compositor's thread's alone
  std::thread thread_;
};

}  // namespace wayland
