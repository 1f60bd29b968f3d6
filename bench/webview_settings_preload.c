/* Sets the web view's rendering settings of a program that does not offer them itself, for the
 * start-up benchmark (bench/host_start.sh):
 *
 *   KESTRANE_BENCH_ACCELERATION=on-demand|always|never \
 *     LD_PRELOAD=<build>/bench/libwebview_settings_preload.so <program>
 *
 * It wraps webkit_web_view_load_uri: before a view loads its first address, its settings get
 * the hardware acceleration policy named in the environment. The policy then in effect is
 * written to standard error ("bench-settings: hardware-acceleration-policy=…"). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* policy_name(WebKitHardwareAccelerationPolicy policy) {
    switch (policy) {
    case WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND: return "on-demand";
    case WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS: return "always";
    case WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER: return "never";
    }
    return "unknown";
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    static void (*load)(WebKitWebView*, const gchar*);
    if (!load) load = (void (*)(WebKitWebView*, const gchar*))dlsym(RTLD_NEXT, "webkit_web_view_load_uri");
    const char* wanted = getenv("KESTRANE_BENCH_ACCELERATION");
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    if (wanted && *wanted) {
        WebKitHardwareAccelerationPolicy policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
        if (strcmp(wanted, "always") == 0) policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
        else if (strcmp(wanted, "never") == 0) policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
        webkit_settings_set_hardware_acceleration_policy(settings, policy);
    }
    /* The page's console on standard output, for diagnosing a run. */
    const char* console = getenv("KESTRANE_BENCH_CONSOLE");
    if (console && strcmp(console, "1") == 0)
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    fprintf(stderr, "bench-settings: hardware-acceleration-policy=%s\n",
            policy_name(webkit_settings_get_hardware_acceleration_policy(settings)));
    load(view, uri);
}
