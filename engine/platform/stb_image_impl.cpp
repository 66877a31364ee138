// stb_image's implementation, for the renderer's own sprites and for tests that
// read rendered PNGs back. Images from outside the game (downloaded banners and
// their cache files) never come here: they go through DecodeImage.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>
