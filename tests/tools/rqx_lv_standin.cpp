// A stand-in for the external image tool, for tests: takes "-v FILE" or "-r" as
// the real tool does, writes Log.txt in its working folder and exits, as the
// file standin.ini in that folder tells it:
//   log=pass | fail | fail-then-pass | pass-then-fail | none   (default pass)
//   exit=<code>                                               (default 0)
//   hang=1   (never ends)
//   child=1  (first starts a child of its own, whose id goes to
//            standin-child.txt; the child writes a passing Log.txt as soon as
//            the stand-in is gone, the way a helper a tool left behind would,
//            and ends after a few seconds at most)
// Each call is appended to standin-calls.txt, one line of arguments. A FILE of
// "-v" that cannot be opened fails the update, as the real tool fails it.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>

namespace {

std::map<std::string, std::string> settings() {
  std::map<std::string, std::string> values;
  std::ifstream in("standin.ini");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

const char* logText(const std::string& outcome) {
  if (outcome == "fail") return "RQX_LV stand-in\r\nwriting image\r\n>> FAIL <<\r\n";
  if (outcome == "fail-then-pass") return "x\r\n\r\n>> FAIL <<\r\n\r\n\r\n\r\n\r\n>> PASS <<\r\n";
  if (outcome == "pass-then-fail") return "x\r\n\r\n\r\n>> PASS <<\r\n\r\n>> FAIL <<\r\n";
  return "RQX_LV stand-in\r\nwriting image\r\n>> PASS <<\r\n";
}

// The child of child=1: outlives its parent only when nobody stops it with it.
[[noreturn]] void leftBehind(pid_t parent) {
  for (int i = 0; i < 2500; ++i) {
    if (::getppid() != parent) {
      std::ofstream("Log.txt", std::ios::binary) << logText("pass");
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  {
    std::ofstream calls("standin-calls.txt", std::ios::app);
    for (int i = 1; i < argc; ++i) calls << (i > 1 ? " " : "") << argv[i];
    calls << '\n';
  }
  const bool update = argc == 3 && std::string(argv[1]) == "-v";
  const bool reset = argc == 2 && std::string(argv[1]) == "-r";
  if (!update && !reset) {
    std::cerr << "usage: rqx_lv -v FILE | -r\n";
    return 2;
  }
  auto values = settings();
  std::cout << "RQX_LV stand-in " << argv[1] << '\n';
  if (values["child"] == "1") {
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) leftBehind(parent);
    std::ofstream("standin-child.txt") << child << '\n';
  }
  if (update && !std::ifstream(argv[2], std::ios::binary)) {
    std::cerr << "rqx_lv: cannot open " << argv[2] << '\n';
    std::ofstream("Log.txt", std::ios::binary) << logText("fail");
    return 4;
  }
  if (values["hang"] == "1") {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  const std::string outcome = values.count("log") ? values["log"] : "pass";
  if (outcome != "none") std::ofstream("Log.txt", std::ios::binary) << logText(outcome);
  return values.count("exit") ? std::stoi(values["exit"]) : 0;
}
