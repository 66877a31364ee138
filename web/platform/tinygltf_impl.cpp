// The glTF parser's implementation for the browser build (the desktop links
// Debian's shared library). The engine decodes images itself; stb_image and
// stb_image_write are compiled once, in the image decoder and the screenshots.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_EXTERNAL_IMAGE
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop
