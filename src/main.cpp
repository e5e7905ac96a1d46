// Entry point of the overtake binary.
#include <cstdio>
int main() { return 0; }
