/* Times input from outside, as the user sees it: from an input event sent through the X server
 * to the moment the pixels of an area of the window change.
 *
 *   pixel_probe --window ID --area X,Y,W,H [--timeout MS] [--repeat N | --for MS] [--every MS]
 *               [--since NS] [--first STEP] [--damage] [--quiet] STEP…
 *   pixel_probe --window ID --area X,Y,W,H --blank LINES [--still MS] [--timeout MS] [--trace]
 *               STEP…
 *
 * Steps, in order (the list runs N times, default 1, or over and over until MS milliseconds
 * have passed with --for); coordinates are window pixels:
 *   key:NAME     press and release the key NAME (an X keysym name: 5, BackSpace, Tab), timed;
 *                shift+, ctrl+ or alt+ before the name hold that modifier (key:shift+Tab)
 *   move:X,Y     move the pointer there, timed
 *   click:X,Y    move there, then press and release the first button, timed from the press
 *   wheel:down   one click of the mouse wheel where the pointer is (wheel:up the other way), timed
 *   sleep:MS     wait, untimed
 *   free:STEP    send STEP untimed (free:key:Tab)
 *   save:FILE    write the area's pixels as they are now to FILE, untimed
 *   match:FILE   send nothing and wait until the area's pixels are those saved in FILE, timed
 *
 * A timed step grabs the area just before the event and then waits, blocked in poll() on the X
 * connection, for damage reported on the window (the DAMAGE extension) or 4 ms, whichever
 * comes first, and grabs the area again; the first grab that differs ends the step (for match,
 * the first that equals the saved pixels). A step whose area does not change within the timeout
 * (default 2000 ms) counts as a timeout. With --every a timed step starts no sooner than MS
 * after the one before it started, so that a probe paced at that rhythm keeps it while the
 * answers are quick. With --since the times are counted from that moment (nanoseconds since the
 * epoch, as `date +%s%N` prints it: the start of a program, say) instead of from the event.
 * With --first that step is sent once, untimed, before the others (a click that starts the
 * work they are timed during). SIGTERM or SIGINT ends the run early: the step under way then
 * counts with the wait it has had so far (marked "cut" in its line), and the summary is printed
 * as usual. With --damage each step's line also says what the window reported as damaged from
 * its event until the next timed step: "damage=<rectangles>:<box around them x,y,w,h>:<pixels,
 * the rectangles' areas summed>" (what the program repainted for the event and in the frames
 * after it). Events go through XTEST, as a real keyboard's and mouse's do: the server hands
 * them to the window like any other.
 *
 * Output: one line a timed step unless --quiet ("step=<n> <what> ms=<ms|timeout>[ cut] at=<ms>",
 * at being when the step started, from the probe's first step), then
 *   n=<timed steps> p50=<ms> p95=<ms> max=<ms> timeouts=<n>
 *
 * With --blank the steps (keys, moves, clicks, wheel clicks and sleeps) are sent once each,
 * untimed, by a process of their own, so that they keep their spacing however long a grab takes,
 * while the area is grabbed over and over (waiting at most 4 ms for damage between grabs) and
 * after the last step, until its pixels have stayed the same for MS (--still, default 1000) or
 * the timeout has passed since the last step. A grab is blank when LINES or more pixel lines in
 * a row each hold one colour across the area's width: a stretch of the area where nothing is
 * drawn (rows of a table not drawn yet, say). A blank stretch runs from the first blank grab to
 * the first grab after it that is not blank. Output, one line:
 *   events=<steps sent> grabs=<n> blank_ms=<longest blank stretch> blank_total_ms=<all of them>
 *   drawn_ms=<from the last step until the end of the last blank stretch, 0 when none lasted
 *   past it> settled_ms=<from the last step until the area's last change> blank_at_end=<0|1>
 * With --trace each step sent and each grab that differs from the one before are written
 * first, one line each ("wheel:down at=<ms>", "change at=<ms> blank_lines=<the most pixel lines
 * of one colour in a row>", ms from the first grab).
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum kind { KEY, MOVE, CLICK, WHEEL, SLEEP, SAVE, MATCH };
struct step {
    enum kind kind;
    int timed;
    KeyCode key;
    /* The modifiers held around the key (key:shift+Tab), none when 0. */
    KeyCode modifiers[3];
    /* The wheel's button: 4 a click up, 5 down. */
    int x, y, ms, button;
    const char *text;
};

static Display *dpy;
static Window window;
static int area_x, area_y, area_w, area_h;
static int damage_event;
static Damage damage;
/* With --damage: a second damage object that reports every rectangle, and what it reported
 * since the last timed step began. */
static Damage raw_damage;
static struct {
    int count, x0, y0, x1, y1;
    double pixels;
} damaged;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static double realtime_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* With --since, the monotonic time of that moment; else negative. */
static double since = -1;

/* Set by SIGTERM or SIGINT: the run ends with the step under way, which `cut` then marks. */
static volatile sig_atomic_t stopping;
static int cut;
static void stop(int signal_number) {
    (void)signal_number;
    stopping = 1;
}

/* The wait of a step that the stop ended, or -1 (a timeout) when nothing stopped it. */
static double cut_short(double start) {
    if (!stopping) return -1;
    cut = 1;
    return now_ms() - (since >= 0 ? since : start);
}

static void sleep_ms(int ms) {
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

/* The area's pixels, as the server holds them now (NULL when the window is gone). */
static XImage *grab(void) {
    return XGetImage(dpy, window, area_x, area_y, (unsigned)area_w, (unsigned)area_h, AllPlanes,
                     ZPixmap);
}

static int same(XImage *a, XImage *b) {
    if (!a || !b) return a == b;
    size_t bytes = (size_t)a->bytes_per_line * (size_t)a->height;
    return (size_t)b->bytes_per_line * (size_t)b->height == bytes &&
           memcmp(a->data, b->data, bytes) == 0;
}

static void to_root(int x, int y, int *rx, int *ry) {
    Window child;
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), x, y, rx, ry, &child);
}

static void send(const struct step *s) {
    int rx, ry;
    switch (s->kind) {
    case KEY:
        for (int i = 0; i < 3 && s->modifiers[i]; ++i)
            XTestFakeKeyEvent(dpy, s->modifiers[i], True, CurrentTime);
        XTestFakeKeyEvent(dpy, s->key, True, CurrentTime);
        XTestFakeKeyEvent(dpy, s->key, False, CurrentTime);
        for (int i = 2; i >= 0; --i)
            if (s->modifiers[i]) XTestFakeKeyEvent(dpy, s->modifiers[i], False, CurrentTime);
        break;
    case MOVE:
        to_root(s->x, s->y, &rx, &ry);
        XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
        break;
    case CLICK:
        to_root(s->x, s->y, &rx, &ry);
        XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
        XSync(dpy, False);
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        break;
    case WHEEL:
        XTestFakeButtonEvent(dpy, (unsigned)s->button, True, CurrentTime);
        XTestFakeButtonEvent(dpy, (unsigned)s->button, False, CurrentTime);
        break;
    case SLEEP:
    case SAVE:
    case MATCH:
        break;
    }
    XFlush(dpy);
}

/* The saved pixels of a match step: "pixel_probe W H BYTES\n" and the bytes of the grab. */
static int save_area(const char *file) {
    XImage *image = grab();
    FILE *out = fopen(file, "wb");
    int ok = image && out;
    if (ok) {
        size_t bytes = (size_t)image->bytes_per_line * (size_t)image->height;
        fprintf(out, "pixel_probe %d %d %zu\n", image->width, image->height, bytes);
        ok = fwrite(image->data, 1, bytes, out) == bytes;
    }
    if (out) ok = fclose(out) == 0 && ok;
    if (image) XDestroyImage(image);
    return ok;
}

static char *load_area(const char *file, size_t *bytes) {
    FILE *in = fopen(file, "rb");
    if (!in) return NULL;
    int w, h;
    char *data = NULL;
    if (fscanf(in, "pixel_probe %d %d %zu", &w, &h, bytes) == 3 && fgetc(in) == '\n' &&
        w == area_w && h == area_h) {
        data = malloc(*bytes);
        if (data && fread(data, 1, *bytes, in) != *bytes) {
            free(data);
            data = NULL;
        }
    }
    fclose(in);
    return data;
}

/* Reads the events that came; damage reported is acknowledged, so that the next damage is
 * reported again (a report-non-empty damage object reports once until it is emptied). */
static void drain(void) {
    int damaged_now = 0;
    while (XPending(dpy)) {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type != damage_event + XDamageNotify) continue;
        const XDamageNotifyEvent *notify = (const XDamageNotifyEvent *)&event;
        if (raw_damage && notify->damage == raw_damage) {
            const XRectangle *r = &notify->area;
            if (damaged.count == 0 || r->x < damaged.x0) damaged.x0 = r->x;
            if (damaged.count == 0 || r->y < damaged.y0) damaged.y0 = r->y;
            if (damaged.count == 0 || r->x + r->width > damaged.x1) damaged.x1 = r->x + r->width;
            if (damaged.count == 0 || r->y + r->height > damaged.y1) damaged.y1 = r->y + r->height;
            damaged.pixels += (double)r->width * r->height;
            ++damaged.count;
        } else {
            damaged_now = 1;
        }
    }
    if (damaged_now) {
        XDamageSubtract(dpy, damage, None, None);
        XFlush(dpy);
    }
}

/* Milliseconds from the event to the first changed grab, or -1 at the timeout. */
static double timed(const struct step *s, int timeout) {
    drain();
    if (s->kind == MATCH) {
        size_t bytes = 0;
        char *wanted = load_area(s->text + 6, &bytes);
        if (!wanted) {
            fprintf(stderr, "pixel_probe: %s holds no pixels of this area\n", s->text + 6);
            return -1;
        }
        double start = now_ms(), result = -1;
        struct pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
        while (now_ms() - start < timeout && !stopping) {
            XImage *now = grab();
            int equal = now && (size_t)now->bytes_per_line * (size_t)now->height == bytes &&
                        memcmp(now->data, wanted, bytes) == 0;
            if (now) XDestroyImage(now);
            if (equal) {
                result = now_ms() - (since >= 0 ? since : start);
                break;
            }
            poll(&fd, 1, 4);
            drain();
        }
        free(wanted);
        return result < 0 ? cut_short(start) : result;
    }
    XImage *before = grab();
    if (!before) return -1;
    if (s->kind == CLICK) {
        /* The move is part of the set-up, not of what is timed: a hover may repaint too. */
        struct step move = *s;
        move.kind = MOVE;
        send(&move);
        XSync(dpy, False);
        sleep_ms(30);
        XDestroyImage(before);
        drain();
        before = grab();
        if (!before) return -1;
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
    } else {
        send(s);
    }
    double start = now_ms(), result = -1;
    struct pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
    while (now_ms() - start < timeout && !stopping) {
        poll(&fd, 1, 4);
        drain();
        XImage *after = grab();
        int changed = !same(before, after);
        if (after) XDestroyImage(after);
        if (changed) {
            result = now_ms() - (since >= 0 ? since : start);
            break;
        }
    }
    XDestroyImage(before);
    return result < 0 ? cut_short(start) : result;
}

/* With --blank: what the grabs of the run have shown so far. */
static struct {
    int lines, grabs, trace;
    XImage *last;
    /* When the first step was sent. */
    double start;
    /* When the area last changed, when its blank stretch began (-1: not blank), when the last
     * one ended, and the longest and all of them, in ms. */
    double changed, blank_since, blank_ended, longest, total;
} watch = {.blank_since = -1, .blank_ended = -1};

/* The most pixel lines in a row that each hold one colour across the image. */
static int uniform_lines(const XImage *image) {
    int bytes = image->bits_per_pixel / 8, longest = 0, run = 0;
    for (int y = 0; y < image->height; ++y) {
        const char *line = image->data + (size_t)y * (size_t)image->bytes_per_line;
        int one = 1;
        for (int x = 1; one && x < image->width; ++x)
            one = memcmp(line, line + (size_t)x * (size_t)bytes, (size_t)bytes) == 0;
        run = one ? run + 1 : 0;
        if (run > longest) longest = run;
    }
    return longest;
}

static void end_blank(double at) {
    double stretch = at - watch.blank_since;
    if (stretch > watch.longest) watch.longest = stretch;
    watch.total += stretch;
    watch.blank_ended = at;
    watch.blank_since = -1;
}

static void watch_grab(void) {
    XImage *image = grab();
    double at = now_ms();
    if (!image) return;
    ++watch.grabs;
    int changed = !watch.last || !same(watch.last, image), lines = uniform_lines(image);
    int blank = lines >= watch.lines;
    if (changed) {
        watch.changed = at;
        if (watch.trace) printf("change at=%.1f blank_lines=%d\n", at - watch.start, lines);
    }
    if (blank && watch.blank_since < 0) watch.blank_since = at;
    if (!blank && watch.blank_since >= 0) end_blank(at);
    if (watch.last) XDestroyImage(watch.last);
    watch.last = image;
}

/* The sender of a --blank run, a process of its own with a connection of its own, so that the
 * steps keep their times however long a grab takes: sends each step when the sleeps before it
 * are over, counted from the first step (a late step does not put off the ones after it), and
 * writes the index and time (monotonic ms) of each one sent to `out`. */
static void send_steps(const struct step *steps, int count, int out) {
    dpy = XOpenDisplay(NULL);
    if (!dpy) _exit(1);
    struct timespec due;
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (int i = 0; i < count; ++i) {
        const struct step *s = &steps[i];
        if (s->kind == SLEEP) {
            long ns = due.tv_nsec + (long)s->ms * 1000000L;
            due.tv_sec += ns / 1000000000L;
            due.tv_nsec = ns % 1000000000L;
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, NULL);
            continue;
        }
        send(s);
        struct {
            int index;
            double at;
        } sent = {i, now_ms()};
        if (write(out, &sent, sizeof sent) != (ssize_t)sizeof sent) _exit(1);
    }
    XSync(dpy, False);
    _exit(0);
}

/* The --blank run: the steps sent once each, by a process of their own, while the area is
 * grabbed over and over, then the watch until the area has been still for `still` ms. */
static int watch_run(const struct step *steps, int count, int still, int timeout) {
    for (int i = 0; i < count; ++i) {
        if (steps[i].kind == SAVE || steps[i].kind == MATCH) {
            fprintf(stderr, "pixel_probe: --blank sends steps only, not %s\n", steps[i].text);
            return 2;
        }
    }
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return 1;
    XSync(dpy, False);
    drain();
    watch.start = now_ms();
    watch_grab();
    fflush(stdout);
    pid_t sender = fork();
    if (sender < 0) return 1;
    if (sender == 0) {
        close(pipe_fds[0]);
        send_steps(steps, count, pipe_fds[1]);
    }
    close(pipe_fds[1]);
    int events = 0, sending = 1;
    double last_event = watch.start;
    struct pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {pipe_fds[0], POLLIN, 0}};
    while (!stopping) {
        watch_grab();
        double at = now_ms();
        double quiet_since = watch.changed > last_event ? watch.changed : last_event;
        if (!sending && (at - quiet_since >= still || at - last_event >= timeout)) break;
        poll(fds, sending ? 2 : 1, 4);
        if (sending && fds[1].revents) {
            struct {
                int index;
                double at;
            } sent;
            ssize_t got = read(pipe_fds[0], &sent, sizeof sent);
            if (got == (ssize_t)sizeof sent) {
                ++events;
                last_event = sent.at;
                if (watch.trace)
                    printf("%s at=%.1f\n", steps[sent.index].text, sent.at - watch.start);
            } else {
                sending = 0;
            }
        }
        drain();
    }
    close(pipe_fds[0]);
    waitpid(sender, NULL, 0);
    int blank_at_end = watch.blank_since >= 0;
    if (blank_at_end) end_blank(now_ms());
    double drawn = watch.blank_ended > last_event ? watch.blank_ended - last_event : 0;
    double settled = watch.changed > last_event ? watch.changed - last_event : 0;
    printf("events=%d grabs=%d blank_ms=%.1f blank_total_ms=%.1f drawn_ms=%.1f settled_ms=%.1f "
           "blank_at_end=%d\n",
           events, watch.grabs, watch.longest, watch.total, drawn, settled, blank_at_end);
    return 0;
}

static int parse_step(const char *arg, struct step *s) {
    memset(s, 0, sizeof *s);
    s->timed = 1;
    s->text = arg;
    if (strncmp(arg, "free:", 5) == 0) {
        int ok = parse_step(arg + 5, s);
        s->timed = 0;
        s->text = arg;
        return ok;
    }
    if (strncmp(arg, "key:", 4) == 0) {
        static const struct {
            const char *prefix, *keysym;
        } held[] = {{"shift+", "Shift_L"}, {"ctrl+", "Control_L"}, {"alt+", "Alt_L"}};
        const char *name = arg + 4;
        for (int n = 0, found = 1; found && n < 3;) {
            found = 0;
            for (size_t i = 0; i < sizeof held / sizeof held[0]; ++i) {
                size_t length = strlen(held[i].prefix);
                if (strncmp(name, held[i].prefix, length) == 0) {
                    s->modifiers[n++] = XKeysymToKeycode(dpy, XStringToKeysym(held[i].keysym));
                    name += length;
                    found = 1;
                    break;
                }
            }
        }
        KeySym sym = XStringToKeysym(name);
        if (sym == NoSymbol) return 0;
        s->kind = KEY;
        s->key = XKeysymToKeycode(dpy, sym);
        return s->key != 0;
    }
    if (strncmp(arg, "move:", 5) == 0) {
        s->kind = MOVE;
        return sscanf(arg + 5, "%d,%d", &s->x, &s->y) == 2;
    }
    if (strncmp(arg, "click:", 6) == 0) {
        s->kind = CLICK;
        return sscanf(arg + 6, "%d,%d", &s->x, &s->y) == 2;
    }
    if (strncmp(arg, "wheel:", 6) == 0) {
        s->kind = WHEEL;
        s->button = strcmp(arg + 6, "up") == 0 ? 4 : strcmp(arg + 6, "down") == 0 ? 5 : 0;
        return s->button != 0;
    }
    if (strncmp(arg, "save:", 5) == 0) {
        s->kind = SAVE;
        s->timed = 0;
        return arg[5] != 0;
    }
    if (strncmp(arg, "match:", 6) == 0) {
        s->kind = MATCH;
        return arg[6] != 0;
    }
    if (strncmp(arg, "sleep:", 6) == 0) {
        s->kind = SLEEP;
        s->timed = 0;
        return sscanf(arg + 6, "%d", &s->ms) == 1;
    }
    return 0;
}

/* Ends the line of the step before (with --damage, with what was damaged since it began) and
 * starts counting the damage afresh. */
static int line_open;
static void end_line(void) {
    if (line_open) {
        if (raw_damage)
            printf(" damage=%d:%d,%d,%d,%d:%.0f", damaged.count, damaged.x0, damaged.y0,
                   damaged.x1 - damaged.x0, damaged.y1 - damaged.y0, damaged.pixels);
        printf("\n");
        fflush(stdout);
        line_open = 0;
    }
    memset(&damaged, 0, sizeof damaged);
}

static int by_value(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

int main(int argc, char **argv) {
    int timeout = 2000, repeat = 1, quiet = 0, first_step = argc, every = 0, for_ms = 0,
        report_damage = 0, blank_lines = 0, still = 1000;
    const char *window_text = NULL, *area_text = NULL, *first_text = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--window") == 0 && i + 1 < argc) window_text = argv[++i];
        else if (strcmp(argv[i], "--area") == 0 && i + 1 < argc) area_text = argv[++i];
        else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) timeout = atoi(argv[++i]);
        else if (strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) repeat = atoi(argv[++i]);
        else if (strcmp(argv[i], "--for") == 0 && i + 1 < argc) for_ms = atoi(argv[++i]);
        else if (strcmp(argv[i], "--every") == 0 && i + 1 < argc) every = atoi(argv[++i]);
        else if (strcmp(argv[i], "--since") == 0 && i + 1 < argc)
            since = atof(argv[++i]) / 1e6 - (realtime_ms() - now_ms());
        else if (strcmp(argv[i], "--first") == 0 && i + 1 < argc) first_text = argv[++i];
        else if (strcmp(argv[i], "--quiet") == 0) quiet = 1;
        else if (strcmp(argv[i], "--damage") == 0) report_damage = 1;
        else if (strcmp(argv[i], "--blank") == 0 && i + 1 < argc) blank_lines = atoi(argv[++i]);
        else if (strcmp(argv[i], "--still") == 0 && i + 1 < argc) still = atoi(argv[++i]);
        else if (strcmp(argv[i], "--trace") == 0) watch.trace = 1;
        else {
            first_step = i;
            break;
        }
    }
    if (!window_text || !area_text || first_step >= argc ||
        sscanf(area_text, "%d,%d,%d,%d", &area_x, &area_y, &area_w, &area_h) != 4 ||
        area_w <= 0 || area_h <= 0) {
        fprintf(stderr, "usage: pixel_probe --window ID --area X,Y,W,H [--timeout MS] "
                        "[--repeat N | --for MS] [--every MS] [--since NS] [--first STEP] "
                        "[--damage] [--quiet] STEP…\n"
                        "       pixel_probe --window ID --area X,Y,W,H --blank LINES "
                        "[--still MS] [--timeout MS] [--trace] STEP…\n");
        return 2;
    }
    dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "pixel_probe: no display\n");
        return 1;
    }
    window = (Window)strtoul(window_text, NULL, 0);
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(dpy, &event_base, &error_base, &major, &minor) ||
        !XDamageQueryExtension(dpy, &damage_event, &error_base)) {
        fprintf(stderr, "pixel_probe: the server lacks XTEST or DAMAGE\n");
        return 1;
    }
    damage = XDamageCreate(dpy, window, XDamageReportNonEmpty);
    if (report_damage && !quiet)
        raw_damage = XDamageCreate(dpy, window, XDamageReportRawRectangles);
    int count = argc - first_step;
    struct step *steps = calloc((size_t)count, sizeof *steps);
    for (int i = 0; i < count; ++i) {
        if (!parse_step(argv[first_step + i], &steps[i])) {
            fprintf(stderr, "pixel_probe: cannot read the step %s\n", argv[first_step + i]);
            return 2;
        }
    }
    if (blank_lines > 0) {
        watch.lines = blank_lines;
        return watch_run(steps, count, still, timeout);
    }
    struct step once;
    if (first_text && !parse_step(first_text, &once)) {
        fprintf(stderr, "pixel_probe: cannot read the step %s\n", first_text);
        return 2;
    }
    struct sigaction on_stop = {0};
    on_stop.sa_handler = stop;
    sigaction(SIGTERM, &on_stop, NULL);
    sigaction(SIGINT, &on_stop, NULL);
    /* With --for the list runs until the time is up: room for a step every millisecond. */
    size_t room = (size_t)count * (size_t)(repeat > 0 ? repeat : 1);
    if (for_ms > 0) room = (size_t)count * (size_t)for_ms + (size_t)count;
    double *times = calloc(room, sizeof *times);
    int timed_steps = 0, timeouts = 0, n = 0;
    double first = now_ms(), last_start = -1e9;
    if (first_text) {
        send(&once);
        XSync(dpy, False);
    }
    for (int round = 0; !stopping && (for_ms > 0 ? now_ms() - first < for_ms : round < repeat);
         ++round) {
        for (int i = 0; i < count && !stopping; ++i) {
            const struct step *s = &steps[i];
            if (s->kind == SLEEP) {
                sleep_ms(s->ms);
                continue;
            }
            if (s->kind == SAVE) {
                if (!save_area(s->text + 5))
                    fprintf(stderr, "pixel_probe: cannot write %s\n", s->text + 5);
                continue;
            }
            if (!s->timed) {
                send(s);
                XSync(dpy, False);
                continue;
            }
            if (for_ms > 0 && now_ms() - first >= for_ms) break;
            double wait = last_start + every - now_ms();
            if (wait > 0) sleep_ms((int)wait);
            if (stopping) break;
            last_start = now_ms();
            if (raw_damage) {
                XSync(dpy, False);
                drain();
            }
            end_line();
            double ms = timed(s, timeout);
            ++timed_steps;
            if (ms < 0) ++timeouts;
            else if ((size_t)n < room) times[n++] = ms;
            if (!quiet) {
                if (ms < 0) printf("step=%d %s ms=timeout", timed_steps, s->text);
                else printf("step=%d %s ms=%.1f%s", timed_steps, s->text, ms, cut ? " cut" : "");
                printf(" at=%.0f", last_start - first);
                line_open = 1;
                if (!raw_damage) end_line();
            }
        }
    }
    if (raw_damage) {
        XSync(dpy, False);
        drain();
    }
    end_line();
    qsort(times, (size_t)n, sizeof *times, by_value);
    if (n == 0) {
        printf("n=%d p50=n/a p95=n/a max=n/a timeouts=%d\n", timed_steps, timeouts);
    } else {
        printf("n=%d p50=%.1f p95=%.1f max=%.1f timeouts=%d\n", timed_steps, times[(n - 1) / 2],
               times[(int)((n - 1) * 0.95 + 0.5)], times[n - 1], timeouts);
    }
    XCloseDisplay(dpy);
    return 0;
}
