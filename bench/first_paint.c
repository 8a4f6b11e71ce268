/* Launch to first painted frame, seen from outside: starts a program on the
 * X display of DISPLAY and prints the milliseconds until one of its windows
 * shows a pixel that is not black (the server runs with a black root and
 * no window manager, so an unpainted window is black). The program is then
 * ended with SIGTERM (and SIGKILL when it has not ended 3 s later, said on
 * stderr).
 *
 *   first_paint TIMEOUT_MS PROGRAM [ARGS...]
 *
 * With FIRST_PAINT_REGION=centre only the middle ninth of the window counts
 * (a dialog opens there; the menu bar along the top does not count).
 *
 * Prints "timeout" when nothing was painted in time; exit status 1 then. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static int centreOnly;

static int painted(Display* display, Window root, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) return 0;
  if (a.width < 32 || a.height < 32) return 0;
  XImage* image = XGetImage(display, root, a.x, a.y, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
  if (image == NULL) return 0;
  int found = 0;
  const int x0 = centreOnly ? a.width / 3 : 0, x1 = centreOnly ? 2 * a.width / 3 : a.width;
  const int y0 = centreOnly ? a.height / 3 : 0, y1 = centreOnly ? 2 * a.height / 3 : a.height;
  for (int y = y0; y < y1 && !found; y += 2) {
    for (int x = x0; x < x1; x += 2) {
      if ((XGetPixel(image, x, y) & 0xFFFFFFu) != 0) {
        found = 1;
        break;
      }
    }
  }
  XDestroyImage(image);
  return found;
}

static int anyPainted(Display* display, Window root) {
  Window rootBack, parent, *children = NULL;
  unsigned count = 0;
  if (!XQueryTree(display, root, &rootBack, &parent, &children, &count)) return 0;
  int found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = painted(display, root, children[i]);
  if (children != NULL) XFree(children);
  return found;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: first_paint TIMEOUT_MS PROGRAM [ARGS...]\n");
    return 2;
  }
  const double timeout = atof(argv[1]);
  const char* region = getenv("FIRST_PAINT_REGION");
  centreOnly = region != NULL && region[0] == 'c';
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "first_paint: cannot open the display\n");
    return 2;
  }
  Window root = DefaultRootWindow(display);
  const double start = nowMs();
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int result = 1;
  for (;;) {
    const double elapsed = nowMs() - start;
    if (anyPainted(display, root)) {
      printf("%.1f\n", elapsed);
      result = 0;
      break;
    }
    if (elapsed > timeout || waitpid(child, NULL, WNOHANG) == child) {
      printf("timeout\n");
      break;
    }
    usleep(1000);
  }
  kill(child, SIGTERM);
  const double asked = nowMs();
  while (waitpid(child, NULL, WNOHANG) == 0) {
    if (nowMs() - asked > 3000) {
      fprintf(stderr, "first_paint: %s did not end on SIGTERM\n", argv[2]);
      kill(child, SIGKILL);
      waitpid(child, NULL, 0);
      break;
    }
    usleep(10000);
  }
  XCloseDisplay(display);
  return result;
}
