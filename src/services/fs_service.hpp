// The file-system service ("fs"): reads and writes the files the page names, within FsScope.
//
// Commands answered: read_text_file (argument `path`; answers the file's bytes), stat (argument
// `path`; answers what the file is and its size, following links as the scope does, so that a
// file can be refused for its size before it is read), write_text_file and write_file (raw body;
// headers `path`, the URI-component-encoded path, and `options`, the JSON write options or
// "undefined"). Every other command is left unanswered (handle returns false). File work runs on a
// worker thread; the answer goes through the Reply from there. A write replaces the file
// atomically: a crash or a full disk never leaves it half written.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/service.hpp"
#include "services/fs_scope.hpp"

namespace kestrane {

// The blocking work of the calls, run on a worker by the service.
CallResult read_text_file(const FsScope& scope, const std::string& path);
// Answers {"isFile", "isDirectory", "isSymlink", "size"}, the size in bytes.
CallResult stat_file(const FsScope& scope, const std::string& path);
CallResult write_file(const FsScope& scope, PageCall& call);

class FsService : public Service {
  public:
    explicit FsService(std::shared_ptr<FsScope> scope);

    std::string_view name() const override { return "fs"; }
    bool handle(const std::string& command, PageCall call, Reply reply) override;

    const std::shared_ptr<FsScope>& scope() const { return scope_; }

  private:
    std::shared_ptr<FsScope> scope_;
};

}  // namespace kestrane
