// stb_image's implementation, for tests that read rendered PNGs back with a
// decoder other than the game's own (DecodeImage), so a fault in one is not
// hidden by the same fault in the other.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>
