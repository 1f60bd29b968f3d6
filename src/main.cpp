// Process entry: the program reads no arguments of its own.
#include "lib.hpp"

int main() {
    kestrane::run_app();
}
