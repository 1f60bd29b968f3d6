/*
 * Implements the dialog service: "message", "open" and "save" page calls become GTK message boxes
 * and native file choosers, and each call is answered later from the dialog's "response" signal.
 * Every shown dialog is recorded in the shared Open record so close_pending can end it. Callbacks
 * hold only a weak_ptr to that record, so a response arriving after the service is gone still
 * replies. Accepted paths are admitted to the FsScope through allow_chosen, and a save name with
 * no extension gets the first filter's first extension.
 */
#include "services/dialog_service.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "text/ascii.hpp"

namespace kestrane {

namespace {

using nlohmann::json;

// A missing or non-string member gives "", so an absent title later falls back to "Open" or
// "Save".
std::string string_member(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Text after the last slash, the whole input when there is none, and "" when the path ends in a
// slash.
std::string base_name(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// Anything malformed is skipped rather than rejected: non-object args or options give all
// defaults, and non-object filters and non-string extensions are dropped one by one.
FileDialogOptions parse_file_dialog_options(const json& args) {
    FileDialogOptions options;
    if (!args.is_object())
        return options;
    auto it = args.find("options");
    if (it == args.end() || !it->is_object())
        return options;
    const json& o = *it;
    options.title = string_member(o, "title");
    // An empty defaultPath counts as absent, so split_default_path never gets "" from here.
    if (auto p = o.find("defaultPath"); p != o.end() && p->is_string() && !p->empty()) {
        options.default_path = p->get<std::string>();
    }
    if (auto m = o.find("multiple"); m != o.end() && m->is_boolean())
        options.multiple = *m;
    if (auto d = o.find("directory"); d != o.end() && d->is_boolean())
        options.directory = *d;
    if (auto f = o.find("filters"); f != o.end() && f->is_array()) {
        for (const auto& entry : *f) {
            if (!entry.is_object())
                continue;
            FileFilter filter;
            filter.name = string_member(entry, "name");
            if (auto e = entry.find("extensions"); e != entry.end() && e->is_array()) {
                for (const auto& ext : *e) {
                    if (!ext.is_string())
                        continue;
                    // All leading dots are stripped, so ".tar.gz" becomes "tar.gz" and "."
                    // vanishes; a filter left with no extensions is still kept.
                    std::string text = ext.get<std::string>();
                    while (!text.empty() && text.front() == '.') text.erase(0, 1);
                    if (!text.empty())
                        filter.extensions.push_back(std::move(text));
                }
            }
            options.filters.push_back(std::move(filter));
        }
    }
    return options;
}

// A relative name keeps no folder, so the dialog stays in the home folder; its slashes become "_"
// so GTK does not read it as a path.
DefaultPath split_default_path(std::string_view path) {
    DefaultPath parts;
    if (path.empty() || path.front() != '/') {
        // A name alone, such as a project's ("Gearbox H7/k6"): no file name holds a slash.
        parts.name = std::string(path);
        std::replace(parts.name.begin(), parts.name.end(), '/', '_');
        return parts;
    }
    const auto slash = path.rfind('/');
    // "/a.txt" has its slash at 0, giving folder "/" and name "a.txt"; "/home/u/" gives an empty
    // name, which show_file_dialog leaves unset.
    parts.folder = std::string(path.substr(0, slash == 0 ? 1 : slash));
    parts.name = std::string(path.substr(slash + 1));
    return parts;
}

std::string with_default_extension(const std::string& path,
                                   const std::vector<FileFilter>& filters) {
    if (filters.empty() || filters.front().extensions.empty())
        return path;
    const std::string name = base_name(path);
    // A leading dot starts a hidden name, not an extension.
    const auto dot = name.find('.', 1);
    // "/d/report" becomes "/d/report.pdf" with a "pdf" filter; "/d/.bashrc" becomes
    // "/d/.bashrc.pdf"; "/d/report." becomes "/d/report.pdf" without a doubled dot; "/d/a.b" stays
    // as it is.
    if (name.empty() || (dot != std::string::npos && dot + 1 < name.size()))
        return path;
    std::string out = path;
    if (out.back() != '.')
        out += '.';
    return out + filters.front().extensions.front();
}

std::string extension_glob(std::string_view extension) {
    std::string glob = "*.";
    for (char c : extension) {
        // The cast to unsigned char keeps std::isalpha defined for bytes above 127.
        const unsigned char u = static_cast<unsigned char>(c);
        // "tar.gz" becomes "*.[tT][aA][rR].[gG][zZ]", so the filter matches in any letter case.
        if (std::isalpha(u)) {
            glob += '[';
            glob += ascii_lower(c);
            glob += ascii_upper(c);
            glob += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
            glob += '[';
            glob += c;
            glob += ']';
        } else {
            glob += c;
        }
    }
    return glob;
}

struct FileDialogRun;

// Raw FileDialogRun pointers here do not own their runs; each run is freed by its response handler
// or by close_pending, whichever runs first.
struct DialogService::Open {
    std::set<FileDialogRun*> file_dialogs;
    std::set<GtkWidget*> message_boxes;
};

// open_ is created once and shared so that dialog callbacks can hold weak references to it.
DialogService::DialogService(std::shared_ptr<FsScope> scope, ParentWindow parent,
                             std::string box_title)
    : scope_(std::move(scope)),
      parent_(std::move(parent)),
      box_title_(std::move(box_title)),
      open_(std::make_shared<Open>()) {}

// alert answers at once and swallows any failure of its call; confirm returns a promise of the
// call's result rather than a boolean. With no argument each sends "" instead of "undefined".
std::string DialogService::page_script() const {
    return R"js(
    window.alert = function (message) {
      const text = arguments.length === 0 ? "" : String(message);
      window.invoke("plugin:dialog|message", { message: text }).catch(() => {});
    };
    window.confirm = async function (message) {
      const text = arguments.length === 0 ? "" : String(message);
      return window.invoke("plugin:dialog|confirm", { message: text });
    };)js";
}

// Returning false leaves other commands to other handlers; returning true means this service has
// answered, or will answer, through reply.
bool DialogService::handle(const std::string& command, PageCall call, Reply reply) {
    if (command != "message" && command != "open" && command != "save")
        return false;
    if (call.body_kind != PageCall::BodyKind::json || !call.args.is_object()) {
        reply(call_error("invalid args for command `" + command +
                         "`: the IPC call used a bytes payload"));
        return true;
    }
    if (command == "message") {
        show_message(call.args, std::move(reply));
    } else {
        show_file_dialog(command == "save", parse_file_dialog_options(call.args), std::move(reply));
    }
    return true;
}

// A non-string message is shown as its JSON text, so 42 shows "42" and {"a":1} shows {"a":1}.
void DialogService::show_message(const json& args, Reply reply) {
    std::string text;
    if (auto it = args.find("message"); it != args.end()) {
        text = it->is_string() ? it->get<std::string>() : it->dump();
    }
    // Passing the text through "%s" keeps any "%" in the message from being read as a format
    // directive.
    GtkWidget* dialog =
        gtk_message_dialog_new(parent_ ? parent_() : nullptr, GTK_DIALOG_DESTROY_WITH_PARENT,
                               GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), box_title_.c_str());
    // GTK 3 no longer draws the type's icon by itself; the box shows the information icon.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG);
    gtk_widget_show(icon);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), icon);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);  // the page does not wait for the box
    // Held owns the reply until the handler is disconnected when the widget is destroyed; the
    // destroy-notify given to g_signal_connect_data then deletes it.
    struct Held {
        Reply reply;
        std::weak_ptr<Open> open;
    };
    auto* held = new Held{std::move(reply), open_};
    open_->message_boxes.insert(dialog);
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
            auto* h = static_cast<Held*>(data);
            // If the service is gone the lock fails, but the page call is still answered.
            if (auto open = h->open.lock())
                open->message_boxes.erase(GTK_WIDGET(d));
            // Every response, OK or closing the box, answers null. The reply must come before
            // destroying the widget, because destruction frees Held.
            h->reply(call_ok(nullptr));
            gtk_widget_destroy(GTK_WIDGET(d));
        }),
        held, [](gpointer data, GClosure*) { delete static_cast<Held*>(data); }, GConnectFlags(0));
    gtk_widget_show(dialog);
}

// State for one file dialog, allocated per call. It also keeps the reference to native, which is
// released when the run is freed.
struct FileDialogRun {
    GtkFileChooserNative* native = nullptr;
    bool save = false;
    FileDialogOptions options;
    std::shared_ptr<FsScope> scope;
    Reply reply;
    std::weak_ptr<DialogService::Open> open;
};

namespace {

// Asks before replacing a file that the appended extension now names.
bool confirm_replace(GtkWindow* parent, const std::string& path) {
    // A modal question run in a nested main loop. Only "Yes" replaces; closing the box counts as
    // "No".
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
        "A file named \"%s\" already exists. Do you want to replace it?", base_name(path).c_str());
    const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return answer == GTK_RESPONSE_YES;
}

void on_file_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // The handler takes ownership of the run, so the run and its native reference are released
    // once this returns.
    std::unique_ptr<FileDialogRun> run(static_cast<FileDialogRun*>(data));
    if (auto open = run->open.lock())
        open->file_dialogs.erase(run.get());
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // A cancel or any other response answers null.
    CallResult result = call_ok(nullptr);
    if (response == GTK_RESPONSE_ACCEPT) {
        std::vector<std::string> paths;
        GSList* files = gtk_file_chooser_get_filenames(chooser);
        for (GSList* it = files; it != nullptr; it = it->next) {
            paths.emplace_back(static_cast<const char*>(it->data));
        }
        g_slist_free_full(files, g_free);
        // GTK's overwrite confirmation saw only the name the user typed, so a name changed by the
        // appended extension is asked about again. If the user declines, the call answers null.
        if (run->save && !paths.empty()) {
            std::string chosen = with_default_extension(paths.front(), run->options.filters);
            if (chosen != paths.front() && g_file_test(chosen.c_str(), G_FILE_TEST_EXISTS) &&
                !confirm_replace(gtk_native_dialog_get_transient_for(dialog), chosen)) {
                paths.clear();
            } else {
                paths = {chosen};
            }
        }
        // Every answered path is admitted, including one with the appended extension.
        for (const auto& path : paths) {
            if (run->scope)
                run->scope->allow_chosen(path);
        }
        if (paths.empty()) {
            result = call_ok(nullptr);
        } else if (run->options.multiple && !run->save) {
            result = call_ok(json(paths));
        } else {
            result = call_ok(json(paths.front()));
        }
    }
    run->reply(std::move(result));
    // Drops the reference taken by gtk_file_chooser_native_new, after the reply has been sent.
    g_object_unref(run->native);
}

}  // namespace

void DialogService::show_file_dialog(bool save, const FileDialogOptions& options, Reply reply) {
    // A save wins over directory, so a directory flag on a save still gives a save dialog.
    GtkFileChooserAction action = save                ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                      : GTK_FILE_CHOOSER_ACTION_OPEN;
    const std::string title = options.title.empty() ? (save ? "Save" : "Open") : options.title;
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        title.c_str(), parent_ ? parent_() : nullptr, action, save ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    // Local-only keeps gtk_file_chooser_get_filenames returning local paths.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // Multiple selection applies only to open; a save always yields one path.
    gtk_file_chooser_set_select_multiple(chooser, !save && options.multiple);
    if (save)
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);

    for (const auto& filter : options.filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        std::string label = filter.name;
        for (const auto& ext : filter.extensions) {
            gtk_file_filter_add_pattern(gtk_filter, extension_glob(ext).c_str());
        }
        gtk_file_filter_set_name(gtk_filter, label.c_str());
        gtk_file_chooser_add_filter(chooser, gtk_filter);  // the chooser takes the reference
    }

    // Only an absolute default path names a folder. Without one the dialog opens in the home
    // folder, not wherever the process happened to start.
    const bool names_folder = options.default_path && options.default_path->starts_with('/');
    if (!names_folder)
        gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
    // Examples: an existing folder "/home/u/docs" opens there. A save of "/home/u/docs/r.pdf"
    // opens in /home/u/docs proposing "r.pdf". An existing file on open is preselected, and a
    // missing one opens its folder. A relative name is used only by save, as the proposed name in
    // the home folder.
    if (options.default_path) {
        const DefaultPath parts = split_default_path(*options.default_path);
        const bool folder_itself =
            names_folder && g_file_test(options.default_path->c_str(), G_FILE_TEST_IS_DIR);
        if (folder_itself) {
            gtk_file_chooser_set_current_folder(chooser, options.default_path->c_str());
        } else if (save) {
            if (!parts.folder.empty()) {
                gtk_file_chooser_set_current_folder(chooser, parts.folder.c_str());
            }
            if (!parts.name.empty())
                gtk_file_chooser_set_current_name(chooser, parts.name.c_str());
        } else if (!parts.folder.empty()) {
            if (g_file_test(options.default_path->c_str(), G_FILE_TEST_EXISTS)) {
                gtk_file_chooser_set_filename(chooser, options.default_path->c_str());
            } else {
                gtk_file_chooser_set_current_folder(chooser, parts.folder.c_str());
            }
        }
    }

    auto* run = new FileDialogRun{native, save, options, scope_, std::move(reply), open_};
    open_->file_dialogs.insert(run);
    // No destroy-notify is given, so the run stays owned by whichever of on_file_dialog_response
    // or close_pending reaches it first.
    g_signal_connect(native, "response", G_CALLBACK(&on_file_dialog_response), run);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void DialogService::close_pending() {
    // Hiding a native dialog aborts it without a response, so the call is answered here.
    const auto runs = std::exchange(open_->file_dialogs, {});
    for (FileDialogRun* run : runs) {
        std::unique_ptr<FileDialogRun> owned(run);
        // Disconnecting first keeps on_file_dialog_response from also freeing this run if a
        // response is emitted.
        g_signal_handlers_disconnect_by_data(run->native, run);
        gtk_native_dialog_hide(GTK_NATIVE_DIALOG(run->native));
        run->reply(call_ok(nullptr));
        g_object_unref(run->native);
    }
    const auto boxes = std::exchange(open_->message_boxes, {});
    // Emitting "response" runs each box's handler, which answers null and destroys the box.
    for (GtkWidget* box : boxes) gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CLOSE);
}

}  // namespace kestrane
