// The station's entry point. The window and the command line come with the
// user-interface layer; until then the executable only reports its version.
#include <cstdio>

int main() {
  std::puts("Lumivane Station");
  return 0;
}
