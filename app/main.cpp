// The `cradle` executable; everything it does is in the app/*.cpp files.
#include "app/commands.h"

int main(int argc, char** argv) { return cradle::Main(argc, argv); }
