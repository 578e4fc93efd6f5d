#include "platform/name_walk.h"

#include <cerrno>
#include <system_error>

#include "platform/system_calls.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The system's own bound on links met while one name is resolved.
constexpr int kMaxLinksOnTheWay = 40;

// The parts of `name` after its root, the last one first (so that the next part to
// resolve is at the back).
void pushParts(const fs::path& name, std::vector<std::string>& rest) {
  std::vector<std::string> parts;
  for (const auto& part : name.relative_path()) {
    if (!part.empty() && part != ".") parts.push_back(part.string());
  }
  rest.insert(rest.end(), parts.rbegin(), parts.rend());
}

}  // namespace

NameWalk walkName(const fs::path& name, const std::function<std::string(const NameStep&)>& judge) {
  NameWalk walk;
  std::error_code ec;
  const fs::path whole = fs::absolute(name, ec).lexically_normal();
  if (ec) {
    walk.error = name.string() + ": " + ec.message();
    return walk;
  }
  std::vector<std::string> rest;
  pushParts(whole, rest);
  fs::path at = "/";
  int links = 0;
  while (!rest.empty()) {
    std::string part = std::move(rest.back());
    rest.pop_back();
    if (part == "..") {
      at = at.parent_path();
      continue;
    }
    fs::path next = at / part;
    struct stat st {};
    if (::lstat(next.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        walk.error = next.string() + ": " + errnoText(errno);
        return walk;
      }
      walk.reached = at;
      walk.missing.push_back(std::move(part));
      while (!rest.empty()) {
        if (rest.back() != "..") walk.missing.push_back(rest.back());
        else if (!walk.missing.empty()) walk.missing.pop_back();
        rest.pop_back();
      }
      return walk;
    }
    walk.refusal = judge(NameStep{next, st, rest.empty()});
    if (!walk.refusal.empty()) return walk;
    if (!S_ISLNK(st.st_mode)) {
      at = std::move(next);
      continue;
    }
    if (++links > kMaxLinksOnTheWay) {
      walk.error = whole.string() + ": " + errnoText(ELOOP);
      return walk;
    }
    const fs::path target = fs::read_symlink(next, ec);
    if (ec) {
      walk.error = next.string() + ": " + ec.message();
      return walk;
    }
    if (target.is_absolute()) at = "/";
    pushParts(target, rest);
  }
  walk.reached = at;
  return walk;
}

}  // namespace platform
