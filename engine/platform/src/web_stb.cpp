// The web build has no shared stb library to link: its picture reader and writer are
// compiled here (the desktop links Debian's).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
