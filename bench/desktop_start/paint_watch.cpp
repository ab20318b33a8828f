// Starts a program and reports, in milliseconds since its start, when the screen pixel at X,Y
// first leaves the X root's black (a window drew there) and when it first shows COLOUR.
//   paint_watch X Y RRGGBB LIMIT_MS -- PROGRAM [ARG...]
// Prints "window MS" and "drawn MS" (or "drawn none" past LIMIT_MS), then stops the program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 7 || std::string(argv[5]) != "--") {
    std::fprintf(stderr, "usage: paint_watch X Y RRGGBB LIMIT_MS -- PROGRAM [ARG...]\n");
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const unsigned long colour = std::strtoul(argv[3], nullptr, 16);
  const long limitMs = std::atol(argv[4]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const Window root = DefaultRootWindow(display);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[6], argv + 6);
    _exit(127);
  }
  auto elapsed = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  bool window = false, drawn = false;
  while (elapsed() < limitMs) {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xffffff : 0;
    if (image) XDestroyImage(image);
    if (!window && pixel != 0) {
      window = true;
      std::printf("window %.0f\n", elapsed());
    }
    if (pixel == colour) {
      drawn = true;
      std::printf("drawn %.0f\n", elapsed());
      break;
    }
    usleep(1000);
  }
  if (!window) std::printf("window none\n");
  if (!drawn) std::printf("drawn none\n");
  std::fflush(stdout);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return drawn ? 0 : 1;
}
