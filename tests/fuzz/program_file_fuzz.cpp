// The plain program file as the station loads it into a test program. Whatever the
// station keeps of a file, saved and loaded again, must give the same program: the
// same items, written out the same way.
#include <sstream>
#include <string>

#include "engine/program/test_program.h"
#include "fuzz_support.h"

namespace {

std::string saved(const testprogram::TestProgram& program) {
  std::ostringstream out;
  fuzz::check(program.saveProgram(out), "a program could not be saved to memory");
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUpStation();
  testprogram::TestProgram first;
  std::istringstream in(std::string(fuzz::asText({data, size})));
  first.loadProgram(in);
  const std::string once = saved(first);

  testprogram::TestProgram second;
  std::istringstream again(once);
  fuzz::check(second.loadProgram(again), "a saved program does not load whole:\n" + once);
  fuzz::check(second.getItemCount() == first.getItemCount(),
              "a saved program loads another number of items:\n" + once);
  fuzz::check(second.getProgramName() == first.getProgramName(),
              "a saved program loads another name:\n" + once);
  fuzz::check(saved(second) == once, "a saved program saves differently once loaded:\n" + once);
  return 0;
}
