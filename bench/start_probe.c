/* Starts a program and times it from outside, without polling:
 *
 *   start_probe [--title TEXT] [--hold SECONDS] [--settle SECONDS] [--timeout SECONDS] [--keep]
 *               -- program [args…]
 *   start_probe --watch WINDOW --title PREFIX [--timeout SECONDS] -- command [args…]
 *   start_probe --appear TITLE [--timeout SECONDS] -- command [args…]
 *
 * Before the program is started the probe selects SubstructureNotify on the root window, so it
 * hears of every top-level window the program creates, and PropertyChange on each of them; it
 * then blocks in poll() on the X connection until a window's name (WM_NAME or _NET_WM_NAME)
 * becomes TEXT. The milliseconds from just before exec to that event are the start-to-title
 * time; the processor time the program and its descendants have used by then (user and system,
 * all threads) is printed beside it. With --hold the probe then waits until SECONDS after the
 * start (or --settle SECONDS after the title, when that is later: on a busy machine the page
 * may not have painted after 5 s) and sums the proportional set size
 * (/proc/<pid>/smaps_rollup) over the program and all of its descendants, split into the host
 * itself, WebKit's network process, its web processes and anything else, and the private
 * memory of them all (which, unlike the proportional size, other programs mapping the same
 * libraries do not shift).
 * Finally the program and every descendant still there are ended, unless --keep leaves it
 * running (its window and process id are then printed as well).
 *
 * One line on standard output:
 *   paint_ms=<ms|timeout> cpu_ms=<ms> [window=<id> pid=<pid>] pss_at_ms=<ms> pss_host=<KiB>
 *   pss_network=<KiB> pss_web=<KiB> pss_other=<KiB> pss_total=<KiB> private=<KiB> processes=<n>
 *
 * With --watch the probe listens to an existing window, runs the command (xdotool pressing a
 * key, say) and prints the first name the window takes that starts with PREFIX, or "timeout".
 *
 *   start_probe --memory PID [--interval MS] [--timeout SECONDS]
 *
 * With --memory the probe samples the proportional set size of WebKit's web processes below PID
 * every MS milliseconds (default 100) until SECONDS have passed (default 60), PID has ended or
 * the probe is sent SIGTERM or SIGINT, and then prints one line:
 *   web_peak=<KiB> web_peak_at_ms=<ms> web_last=<KiB> samples=<n>
 *
 * With --appear the probe runs the command (a click, say) and waits until a top-level window
 * named TITLE is mapped (a dialog the click opens); it prints "appear_ms=<ms> window=<id>", the
 * milliseconds from just before exec of the command, or "appear_ms=timeout".
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* The next event of the display, waiting for it in poll() (200 ms at a time) until the clock
 * passes `deadline_ms`; 0 when it did first. */
static int next_event(Display* display, double deadline_ms, XEvent* event) {
    while (!XPending(display)) {
        if (now_ms() >= deadline_ms) return 0;
        struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 200);
    }
    XNextEvent(display, event);
    return 1;
}

static Atom net_wm_name, utf8_string;

static int prefix_only;   /* --watch compares the start of the name only */
static char last_name[4096];

static int same_name(const char* name, size_t length, const char* title) {
    size_t wanted = strlen(title);
    if (prefix_only ? length < wanted : length != wanted) return 0;
    if (memcmp(name, title, wanted) != 0) return 0;
    snprintf(last_name, sizeof last_name, "%.*s", (int)length, name);
    return 1;
}

/* Non-zero when the window's name is `title`; X errors (a window gone meanwhile) count as no. */
/* Whether the window's name matches; `changed` is the name property an event reported (its
 * value is the new one, while the other may still hold the old name), or None for either. */
static int name_is(Display* display, Window window, const char* title, Atom changed) {
    int found = 0;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    if (changed != XA_WM_NAME &&
        XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8_string, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        found = same_name((const char*)data, strlen((const char*)data), title);
        XFree(data);
        if (found) return 1;
    }
    XTextProperty text;
    if (changed != net_wm_name && XGetWMName(display, window, &text) && text.value) {
        found = same_name((const char*)text.value, text.nitems, title);
        XFree(text.value);
    }
    return found;
}

static int ignore_errors(Display* display, XErrorEvent* event) {
    (void)display;
    (void)event;
    return 0;
}

/* --- the process tree -------------------------------------------------------------------- */

#define MAX_PROCS 4096
static int tree[MAX_PROCS];
static int tree_size;

static int parent_of(int pid) {
    char path[64], text[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* file = fopen(path, "r");
    if (!file) return -1;
    size_t n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[n] = 0;
    char* end = strrchr(text, ')'); /* the command name may hold blanks and brackets */
    int ppid = -1;
    if (end) sscanf(end + 1, " %*c %d", &ppid);
    return ppid;
}

/* Collects `root` and all of its descendants (any depth) into `tree`. */
static void collect_tree(int root) {
    tree_size = 0;
    tree[tree_size++] = root;
    for (int grew = 1; grew;) {
        grew = 0;
        DIR* proc = opendir("/proc");
        if (!proc) return;
        for (struct dirent* entry; (entry = readdir(proc));) {
            int pid = atoi(entry->d_name);
            if (pid <= 0) continue;
            int known = 0;
            for (int i = 0; i < tree_size && !known; i++) known = tree[i] == pid;
            if (known) continue;
            int ppid = parent_of(pid);
            for (int i = 0; i < tree_size; i++) {
                if (tree[i] == ppid && tree_size < MAX_PROCS) {
                    tree[tree_size++] = pid;
                    grew = 1;
                    break;
                }
            }
        }
        closedir(proc);
    }
}

/* User and system time of a process (all its threads and its waited-for children), in ms. */
static double cpu_ms_of(int pid) {
    char path[64], text[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* file = fopen(path, "r");
    if (!file) return 0;
    size_t n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[n] = 0;
    char* end = strrchr(text, ')');
    unsigned long utime = 0, stime = 0;
    long cutime = 0, cstime = 0;
    if (!end || sscanf(end + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu %ld %ld",
                       &utime, &stime, &cutime, &cstime) != 4)
        return 0;
    return (utime + stime + cutime + cstime) * 1e3 / sysconf(_SC_CLK_TCK);
}

static double tree_cpu_ms(int root) {
    collect_tree(root);
    double total = 0;
    for (int i = 0; i < tree_size; i++) total += cpu_ms_of(tree[i]);
    return total;
}

/* The proportional set size of a process and its private part (pages no other process maps),
 * in KiB. The private part does not move when other programs on the machine map the same
 * libraries, which the proportional size does. */
static long pss_of(int pid, long* private_kib) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", pid);
    FILE* file = fopen(path, "r");
    if (!file) return 0;
    long kib = 0, value = 0;
    while (fgets(line, sizeof line, file)) {
        if (sscanf(line, "Pss: %ld kB", &value) == 1) kib = value;
        else if (sscanf(line, "Private_Clean: %ld kB", &value) == 1) *private_kib += value;
        else if (sscanf(line, "Private_Dirty: %ld kB", &value) == 1) *private_kib += value;
    }
    fclose(file);
    return kib;
}

static void comm_of(int pid, char* out, size_t size) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/comm", pid);
    out[0] = 0;
    FILE* file = fopen(path, "r");
    if (!file) return;
    if (fgets(out, (int)size, file)) out[strcspn(out, "\n")] = 0;
    fclose(file);
}

static void report_memory(int root) {
    long host = 0, network = 0, web = 0, other = 0, private_kib = 0;
    collect_tree(root);
    for (int i = 0; i < tree_size; i++) {
        char comm[64];
        comm_of(tree[i], comm, sizeof comm);
        long kib = pss_of(tree[i], &private_kib);
        if (tree[i] == root) host += kib;
        else if (strncmp(comm, "WebKitNetwork", 13) == 0) network += kib;
        else if (strncmp(comm, "WebKitWebProce", 14) == 0) web += kib;
        else other += kib;
    }
    printf(" pss_host=%ld pss_network=%ld pss_web=%ld pss_other=%ld pss_total=%ld private=%ld"
           " processes=%d",
           host, network, web, other, host + network + web + other, private_kib, tree_size);
}

static volatile sig_atomic_t sampling_stopped;
static void stop_sampling(int signal_number) {
    (void)signal_number;
    sampling_stopped = 1;
}

/* The web processes' proportional set size over time (--memory). */
static int sample_memory(int root, double interval_ms, double timeout_s) {
    struct sigaction action = {0};
    action.sa_handler = stop_sampling;
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGINT, &action, NULL);
    double start = now_ms(), peak_at = 0;
    long peak = 0, last = 0;
    int samples = 0;
    while (!sampling_stopped && now_ms() - start < timeout_s * 1e3 && kill(root, 0) == 0) {
        double at = now_ms();
        long web = 0, private_kib = 0;
        collect_tree(root);
        for (int i = 0; i < tree_size; i++) {
            char comm[64];
            comm_of(tree[i], comm, sizeof comm);
            if (strncmp(comm, "WebKitWebProce", 14) == 0) web += pss_of(tree[i], &private_kib);
        }
        samples++;
        last = web;
        if (web > peak) {
            peak = web;
            peak_at = at - start;
        }
        double left = at + interval_ms - now_ms();
        if (left > 0 && !sampling_stopped) usleep((useconds_t)(left * 1e3));
    }
    printf("web_peak=%ld web_peak_at_ms=%.0f web_last=%ld samples=%d\n", peak, peak_at, last,
           samples);
    return 0;
}

static void end_tree(int root) {
    collect_tree(root);
    for (int i = tree_size - 1; i >= 0; i--) kill(tree[i], SIGTERM);
    for (int waited = 0; waited < 300; waited++) { /* up to 3 s for the program itself */
        if (waitpid(root, NULL, WNOHANG) == root) break;
        usleep(10000);
    }
    for (int i = tree_size - 1; i >= 0; i--) kill(tree[i], SIGKILL);
    waitpid(root, NULL, WNOHANG);
}

int main(int argc, char** argv) {
    const char* title = NULL;
    double hold_s = 0, settle_s = 0, timeout_s = 60;
    Window watched = 0;
    const char* appear = NULL;
    int keep = 0, sampled = 0;
    double interval_ms = 100;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; i++) {
        if (strcmp(argv[i], "--keep") == 0) {
            keep = 1;
            continue;
        }
        if (i + 1 >= argc) return 2;
        if (strcmp(argv[i], "--watch") == 0) watched = (Window)strtoul(argv[++i], NULL, 0);
        else if (strcmp(argv[i], "--memory") == 0) sampled = atoi(argv[++i]);
        else if (strcmp(argv[i], "--interval") == 0) interval_ms = atof(argv[++i]);
        else if (strcmp(argv[i], "--appear") == 0) appear = argv[++i];
        else if (strcmp(argv[i], "--title") == 0) title = argv[++i];
        else if (strcmp(argv[i], "--hold") == 0) hold_s = atof(argv[++i]);
        else if (strcmp(argv[i], "--settle") == 0) settle_s = atof(argv[++i]);
        else if (strcmp(argv[i], "--timeout") == 0) timeout_s = atof(argv[++i]);
        else return 2;
    }
    if (sampled > 0) return sample_memory(sampled, interval_ms, timeout_s);
    if (i + 1 >= argc) {
        fprintf(stderr, "usage: start_probe [--title T] [--hold S] [--timeout S] -- program…\n");
        return 2;
    }
    char** command = argv + i + 1;

    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "start_probe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    utf8_string = XInternAtom(display, "UTF8_STRING", False);
    Window root = DefaultRootWindow(display);
    if (watched) {
        if (!title) return 2;
        prefix_only = 1;
        XSelectInput(display, watched, PropertyChangeMask);
    } else {
        XSelectInput(display, root, SubstructureNotifyMask);
    }
    XSync(display, False);
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);

    double start = now_ms();
    pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        execvp(command[0], command);
        _exit(127);
    }

    double painted = -1, cpu = 0;
    int alive = 1;
    Window painted_window = 0;
    if (appear) {
        XEvent event;
        while (painted < 0 && now_ms() < start + timeout_s * 1e3 &&
               next_event(display, start + timeout_s * 1e3, &event)) {
            Window window = 0;
            if (event.type == CreateNotify) {
                XSelectInput(display, event.xcreatewindow.window, PropertyChangeMask);
                XSync(display, False);
            } else if (event.type == MapNotify && !event.xmap.override_redirect) {
                window = event.xmap.window;
            } else if (event.type == PropertyNotify &&
                       (event.xproperty.atom == XA_WM_NAME || event.xproperty.atom == net_wm_name)) {
                /* A name given after the window was mapped counts once the window shows. */
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xproperty.window, &attributes) &&
                    attributes.map_state == IsViewable)
                    window = event.xproperty.window;
            }
            if (window && name_is(display, window, appear, None)) {
                painted = now_ms() - start;
                painted_window = window;
            }
        }
        waitpid(child, NULL, 0);
        if (painted >= 0) printf("appear_ms=%.0f window=0x%lx\n", painted, (unsigned long)painted_window);
        else printf("appear_ms=timeout\n");
        return painted >= 0 ? 0 : 1;
    }
    if (watched) {
        XEvent event;
        while (painted < 0 && now_ms() < start + timeout_s * 1e3 &&
               next_event(display, start + timeout_s * 1e3, &event)) {
            if (event.type == PropertyNotify &&
                (event.xproperty.atom == XA_WM_NAME || event.xproperty.atom == net_wm_name) &&
                name_is(display, watched, title, event.xproperty.atom))
                painted = now_ms() - start;
        }
        waitpid(child, NULL, 0);
        printf("%s\n", painted >= 0 ? last_name : "timeout");
        return painted >= 0 ? 0 : 1;
    }
    while (title && painted < 0 && alive) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            Window window = 0;
            if (event.type == CreateNotify) {
                window = event.xcreatewindow.window;
                XSelectInput(display, window, PropertyChangeMask);
                XSync(display, False);
            } else if (event.type == PropertyNotify &&
                       (event.xproperty.atom == XA_WM_NAME || event.xproperty.atom == net_wm_name)) {
                window = event.xproperty.window;
            }
            /* A name set before the selection took effect is caught by reading it once here. */
            if (window && name_is(display, window, title, None)) {
                painted = now_ms() - start;
                painted_window = window;
                cpu = tree_cpu_ms(child);
                break;
            }
        }
        if (painted >= 0) break;
        double left = start + timeout_s * 1e3 - now_ms();
        if (left <= 0) break;
        struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, left > 200 ? 200 : (int)left + 1); /* wakes only to see whether the program died */
        alive = waitpid(child, NULL, WNOHANG) == 0;
    }

    if (!title) printf("paint_ms=-");
    else if (painted >= 0) printf("paint_ms=%.0f cpu_ms=%.0f", painted, cpu);
    else printf("paint_ms=%s", alive ? "timeout" : "exited");
    if (keep) {
        printf(" window=0x%lx pid=%d\n", (unsigned long)painted_window, (int)child);
        return painted >= 0 ? 0 : 1;
    }
    if (hold_s > 0 && alive) {
        double at = start + hold_s * 1e3;
        if (painted >= 0 && start + painted + settle_s * 1e3 > at) at = start + painted + settle_s * 1e3;
        double left = at - now_ms();
        if (left > 0) usleep((useconds_t)(left * 1e3));
        printf(" pss_at_ms=%.0f", now_ms() - start);
        report_memory(child);
    }
    printf("\n");
    fflush(stdout);
    end_tree(child);
    XCloseDisplay(display);
    return painted >= 0 || !title ? 0 : 1;
}
