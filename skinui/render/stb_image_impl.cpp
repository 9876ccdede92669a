// stb_image's code, compiled into the toolkit: stb is a header library, and no desktop installs the shared
// build some distributions make of it.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
