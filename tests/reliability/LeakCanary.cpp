// Leaks one block on purpose. Its test passes only when LeakSanitizer reports the leak: proof
// that the leak checker runs at the end of the programs of the sanitizer tree.

#include <cstdlib>

void* volatile leaked = nullptr;

int main() {
    leaked = std::malloc(64);
    leaked = nullptr;  // now nothing points at the block
    return 0;
}
