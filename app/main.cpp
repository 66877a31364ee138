// The `cradle` executable; everything it does is in the app/*.cpp files.
#include "app/commands.h"
#include "engine/platform/early_leak_check.h"

int main(int argc, char** argv) {
    const int result = cradle::Main(argc, argv);
    engine::CheckLeaksBeforeExit();
    return result;
}
