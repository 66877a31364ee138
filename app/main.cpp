#include <cstdio>

int main() {
    std::puts("cradle");
    return 0;
}
