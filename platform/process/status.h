// The one shape of a failure across the platform: a kind for the program to
// act on and a "context: reason" message for the user, where the context is
// the file or stream and the reason is as strerror gives it.
#ifndef PLATFORM_STATUS_H_
#define PLATFORM_STATUS_H_

#include <string>
#include <utility>

namespace platform {

class Status {
 public:
  enum class Kind { OK, NOT_FOUND, NOT_A_FILE, DENIED, OTHER };

  // Success.
  Status() = default;
  Status(Kind kind, std::string context, std::string reason)
      : kind_(kind), context_(std::move(context)), reason_(std::move(reason)) {}
  // The failure errno error means for context: its kind (ENOENT, ENOTDIR and
  // ENAMETOOLONG not found, EISDIR not a file, EACCES and EPERM denied) and
  // strerror's reason.
  static Status from_errno(std::string context, int error);

  bool ok() const { return kind_ == Kind::OK; }
  Kind kind() const { return kind_; }
  const std::string& context() const { return context_; }
  const std::string& reason() const { return reason_; }
  // "context: reason"; empty on success.
  std::string message() const { return ok() ? std::string() : context_ + ": " + reason_; }

 private:
  Kind kind_ = Kind::OK;
  std::string context_;
  std::string reason_;
};

}  // namespace platform

#endif  // PLATFORM_STATUS_H_
