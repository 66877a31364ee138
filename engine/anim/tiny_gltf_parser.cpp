// The glTF parser of Debian's libtinygltf-dev, compiled into the program rather
// than loaded as a shared library at start-up. Images stay encoded (the loader
// installs its own image callback), so it is built without an image codec (the
// build defines TINYGLTF_NO_STB_IMAGE and TINYGLTF_NO_STB_IMAGE_WRITE).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
