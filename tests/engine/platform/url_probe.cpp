// Stands in for the desktop's address opener in tests: writes how many
// arguments it got and each one, a line apiece, to $ROADWING_URL_PROBE_OUT.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* out = std::getenv("ROADWING_URL_PROBE_OUT");
    if (!out)
        return 2;
    std::FILE* f = std::fopen(out, "w");
    if (!f)
        return 3;
    std::fprintf(f, "%d\n", argc - 1);
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return 0;
}
