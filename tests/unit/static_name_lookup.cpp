// The name lookup of a static test program of a cross build, left out.
//
// GoogleTest can stream results to a socket, which needs getaddrinfo, and
// glibc warns that a static program cannot really have it. These programs
// never stream results: the linker sends GoogleTest's call here
// (-Wl,--wrap=getaddrinfo), and the lookup fails as if no name were known.
#include <netdb.h>

extern "C" int __wrap_getaddrinfo(const char*, const char*, const addrinfo*, addrinfo**) { return EAI_FAIL; }
