#include <cstdio>

int main()
{
    std::printf("fubopaint %s\n", FP_VERSION);
    return 0;
}
