// The dialog service ("dialog"): message boxes and the open and save file dialogs, owned by the
// window `main`. Answers exactly message, open and save. Every path chosen in a file dialog is
// admitted to the file-system scope for the rest of the run.
//
// The dialogs run on the main loop (GTK dialogs are not thread-safe); every call still answers
// asynchronously, when the user closes the dialog.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/service.hpp"
#include "services/fs_scope.hpp"

typedef struct _GtkWindow GtkWindow;

namespace kestrane {

struct FileFilter {
    std::string name;
    std::vector<std::string>
        extensions;  // without the leading dot; may hold dots ("kestrane.json")
};

struct FileDialogOptions {
    std::string title;
    std::vector<FileFilter> filters;
    std::optional<std::string> default_path;
    bool multiple = false;
    bool directory = false;
};

// Reads the `options` member of an open or save call (missing members keep their defaults).
FileDialogOptions parse_file_dialog_options(const nlohmann::json& args);

// A default path split into the folder the dialog opens in and the name it proposes: an
// absolute path gives both; any other is a file name alone, its slashes replaced by "_".
struct DefaultPath {
    std::string folder;
    std::string name;
};
DefaultPath split_default_path(std::string_view path);

// `path` with ".<first extension of the first filter>" appended when its file name has no
// extension; unchanged otherwise (and when there is no filter).
std::string with_default_extension(const std::string& path, const std::vector<FileFilter>& filters);

// A glob that matches "*.<extension>" in any letter case ("*.[pP][dD][fF]").
std::string extension_glob(std::string_view extension);

class DialogService : public Service {
  public:
    using ParentWindow = std::function<GtkWindow*()>;

    DialogService(std::shared_ptr<FsScope> scope, ParentWindow parent, std::string box_title);

    std::string_view name() const override { return "dialog"; }
    std::string page_script() const override;
    bool handle(const std::string& command, PageCall call, Reply reply) override;
    // Cancels every open file dialog (its call answers null, as when the user cancels) and
    // closes the message boxes.
    void close_pending() override;

    // The dialogs shown and not yet answered (opaque to callers).
    struct Open;

  private:
    void show_message(const nlohmann::json& args, Reply reply);
    void show_file_dialog(bool save, const FileDialogOptions& options, Reply reply);

    std::shared_ptr<FsScope> scope_;
    ParentWindow parent_;
    std::string box_title_;
    std::shared_ptr<Open> open_;
};

}  // namespace kestrane
