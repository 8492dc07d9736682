#include <cstdio>
int main() { std::puts("trovanix"); return 0; }
